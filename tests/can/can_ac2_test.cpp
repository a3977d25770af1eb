/*
 * Drives the card's entry points against Qt's virtual CAN bus. The fixture writes a settings file
 * that maps the two channels to can0 and can1 and connects a peer device to each; frames then go
 * from card to peer or from peer to card, and the tests check channel, contents and result codes.
 * Qt delivers its events only while the message pump runs, so every wait pumps. The tests at the
 * end do without the fixture and cover calls that must fail.
 */
#include "platform/can/can_ac2.h"

#include <gtest/gtest.h>

#include <QCanBus>
#include <QCanBusDevice>

#include <cstring>
#include <memory>

#include "platform/forms/message_pump.h"
#include "tests/sim/can/can_bus.h"
#include "tests/support/test_env.h"

namespace {


// Reads `count` bytes, lowest first, by starting at the last one: 2E 06 00 00 gives 0x62E. `count`
// may be at most 4, the size of the result.
std::uint32_t GetLE(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// A card on a virtual bus, with a peer device on each channel that plays the
// drives.
class CanCardOnVirtualBus : public testing::Test {
protected:
  void SetUp() override {
    bus_ = dalu::sim::NewVirtualBus();
    dalu::test::WriteFile("can_ac2.ini", "[Card]\r\nPlugin=virtualcan\r\nChannel1=" +
                                             bus_ + "/can0" + "\r\nChannel2=" +
                                             bus_ + "/can1" + "\r\n");
    // Peer 0 shares can0 with the card's first channel, peer 1 shares can1 with its second.
    for (int i = 0; i < 2; ++i) peers_[i] = Connect(i == 0 ? "can0" : "can1");
  }
  // The entry points take no handle, so the card's state outlives a test unless the board is
  // reset.
  void TearDown() override { CANPC_reset_board(); }

  std::unique_ptr<QCanBusDevice> Connect(const char* channel) {
    QString error;
    std::unique_ptr<QCanBusDevice> device(QCanBus::instance()->createDevice(
        "virtualcan", QString::fromStdString(bus_ + "/" + channel), &error));
    EXPECT_NE(device, nullptr) << error.toStdString();
    EXPECT_TRUE(device->connectDevice());
    // connectDevice() only starts the connection; the connected state is reached while events are
    // pumped, within 5 seconds at most.
    dalu::forms::PumpFor([&] { return device->state() == QCanBusDevice::ConnectedState; }, 5000);
    return device;
  }

  // Brings the card up in order: board, resets, then timing, acceptance, mode and output for each
  // channel, and one start at the end. The second channel has its own entry points, ending in 2.
  // An ASSERT that fails here leaves only this helper, not the calling test.
  void InitializeCard() {
    ASSERT_EQ(INIPC_initialize_board(1), 0);
    ASSERT_EQ(CANPC_reset_board(), 0);
    ASSERT_EQ(CANPC_reset_chip(), 0);
    ASSERT_EQ(CANPC_initialize_chip(1, 1, 8, 7, 0), 0);
    ASSERT_EQ(CANPC_initialize_chip2(1, 1, 8, 7, 0), 0);
    ASSERT_EQ(CANPC_set_acceptance(0, 0, 0, 0), 0);
    ASSERT_EQ(CANPC_set_acceptance2(0, 0, 0, 0), 0);
    ASSERT_EQ(CANPC_set_mode(0, 0), 0);
    ASSERT_EQ(CANPC_set_mode2(0, 0), 0);
    ASSERT_EQ(CANPC_set_output_control(0), 0);
    ASSERT_EQ(CANPC_set_output_control2(0), 0);
    ASSERT_EQ(CANPC_start_chip(), 0);
  }

  // The peer sends its frame until the card has one (the virtual bus takes a
  // moment to subscribe a channel that has just connected), pumping events
  // between polls of the card.
  std::int16_t ReadFromPeer(int peer, const QCanBusFrame& frame, std::uint8_t* record) {
    std::int16_t result = 0;
    // 50 attempts of 100 ms each limit the wait to about 5 seconds. The frame may go out more than
    // once, so callers must not count on a single copy.
    for (int attempt = 0; attempt < 50 && result == 0; ++attempt) {
      peers_[peer]->writeFrame(frame);
      // The predicate also stores the result: the poll that finds a frame has already taken it
      // from the card, so its value must be kept.
      dalu::forms::PumpFor([&] { return (result = CANPC_read_ac(record)) != 0; }, 100);
    }
    return result;
  }

  std::string bus_;
  std::unique_ptr<QCanBusDevice> peers_[2];
};

TEST_F(CanCardOnVirtualBus, SendsOnTheChannelOfItsEntryPoint) {
  InitializeCard();
  const std::uint8_t request[] = {0x10, 0x34, 0x12, 0x20};
  ASSERT_EQ(CANPC_send_data2(0x42E, 0, 4, request), 0);
  ASSERT_TRUE(dalu::forms::PumpFor([&] { return peers_[1]->framesAvailable() > 0; }, 5000));
  const QCanBusFrame frame = peers_[1]->readFrame();
  EXPECT_EQ(frame.frameId(), 0x42Eu);
  EXPECT_EQ(frame.payload(), QByteArray("\x10\x34\x12\x20", 4));
  // The other channel must stay silent, or the entry point would not decide where the frame goes.
  EXPECT_EQ(peers_[0]->framesAvailable(), 0);
}

TEST_F(CanCardOnVirtualBus, ReceiveRecordHasTheFieldsAtTheirOffsets) {
  InitializeCard();
  std::uint8_t record[kCanRecordSize + 2];
  // Filled with a value that the expected fields do not leave behind, and two bytes longer than a
  // record, so that a write past the end shows up in the check of the byte after it.
  std::memset(record, 0xEE, sizeof record);
  ASSERT_EQ(ReadFromPeer(0, QCanBusFrame(0x62E, QByteArray("\x10\x00\xCD\xAB\x01", 5)), record),
            1);
  EXPECT_EQ(GetLE(record + kCanRecordIdentifier, 4), 0x62Eu);
  EXPECT_EQ(GetLE(record + kCanRecordLength, 2), 5u);
  EXPECT_EQ(std::memcmp(record + kCanRecordData, "\x10\x00\xCD\xAB\x01", 5), 0);
  EXPECT_EQ(GetLE(record + kCanRecordController, 2), 1u);
  EXPECT_EQ(record[kCanRecordSize], 0xEE) << "the record is 22 bytes, no more";
}

// Controllers are numbered from 1, peers from 0: peer 1 is reported as controller 2.
TEST_F(CanCardOnVirtualBus, FrameOnTheSecondChannelNamesControllerTwo) {
  InitializeCard();
  std::uint8_t record[kCanRecordSize];
  ASSERT_EQ(ReadFromPeer(1, QCanBusFrame(0x606, QByteArray("\x22", 1)), record), 1);
  EXPECT_EQ(GetLE(record + kCanRecordController, 2), 2u);
}

// A data frame makes the read return 1, a remote frame 2.
TEST_F(CanCardOnVirtualBus, RemoteFrameCountsAsActivityWithoutData) {
  InitializeCard();
  QCanBusFrame remote(0x606, QByteArray());
  remote.setFrameType(QCanBusFrame::RemoteRequestFrame);
  std::uint8_t record[kCanRecordSize];
  EXPECT_EQ(ReadFromPeer(0, remote, record), 2);
}

// Reading before initialisation returns 0, the same as when no frame waits, while the other calls
// report a failure.
TEST(CanCard, EntryPointsBeforeBoardInitialisationFail) {
  const std::uint8_t byte = 0x25;
  std::uint8_t record[kCanRecordSize];
  EXPECT_NE(CANPC_initialize_chip(1, 1, 8, 7, 0), 0);
  EXPECT_NE(CANPC_send_data(0x406, 0, 1, &byte), 0);
  EXPECT_EQ(CANPC_read_ac(record), 0);
}

// The plugin is needed only when a channel is initialised, so the board call still succeeds;
// starting the chip afterwards fails as well.
TEST(CanCard, UnknownPluginFailsTheChannelInitialisation) {
  dalu::test::WriteFile("CAN_AC2.INI", "[Card]\nPlugin=nosuchplugin\nChannel1=x\nChannel2=y\n");
  ASSERT_EQ(INIPC_initialize_board(1), 0);
  EXPECT_NE(CANPC_initialize_chip(1, 1, 8, 7, 0), 0);
  EXPECT_NE(CANPC_start_chip(), 0);
}

// The address comes from a range reserved for documentation, where no bus server is to be
// expected.
TEST(CanCard, UnreachableVirtualBusFailsTheChannelInitialisation) {
  dalu::test::WriteFile("CAN_AC2.INI",
                        "[Card]\nPlugin=virtualcan\nChannel1=tcp://192.0.2.1:1/can0\n");
  ASSERT_EQ(INIPC_initialize_board(1), 0);
  EXPECT_NE(CANPC_initialize_chip(1, 1, 8, 7, 0), 0);
}

// A classic CAN frame carries 0 to 8 bytes; 9 and -1 are the nearest lengths outside that range.
TEST(CanCard, OversizedFrameIsRefused) {
  const std::uint8_t data[9] = {};
  EXPECT_NE(CANPC_send_data(0x406, 0, 9, data), 0);
  EXPECT_NE(CANPC_send_data(0x406, 0, -1, data), 0);
}

}  // namespace
