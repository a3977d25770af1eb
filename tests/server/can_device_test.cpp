/*
 * Runs TCanDevice against a scripted card and checks the frames sent, the result codes and the
 * waits. A request to node n goes out on identifier 0x406 + 8 * n, and its reply comes back on
 * 0x606 + 8 * n. The card calls onSend for a sent frame, and the handler queues the replies from
 * there. Time is virtual, so a missing reply costs no real waiting. The card is one instance
 * shared by the tests, so each test starts by resetting it, through the fixture or by itself.
 */
#include "server/can_device.h"

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tick_source.h"
#include "tests/server/scripted_card.h"

namespace dalu::server {
namespace {

using namespace devicelink;
using test::ScriptedBinder;
using test::ScriptedCard;
using test::SentFrame;
using Bytes = std::vector<std::uint8_t>;

// A CAN device on the scripted card, in virtual time: a reply that never
// comes times out at once.
class CanDeviceTest : public testing::Test {
protected:
  // The body runs after the members are built, so the reset follows the setup of the manager and
  // the device.
  CanDeviceTest() : ticks_(clock_) { ScriptedCard::Instance().Reset(); }

  // Replies to each request frame with what `answer` gives for it (nothing
  // for an empty list), on the node's reply identifier.
  void Answer(std::function<std::vector<Bytes>(const SentFrame&)> answer) {
    // answer is captured by copy because the handler is called long after Answer has returned. A
    // later Answer replaces the handler.
    card_.onSend = [this, answer](const SentFrame& frame) {
      // Reverses the request identifier: 0x42E - 0x406 is 40, so node 5, whose reply goes out on
      // 0x62E.
      const std::uint8_t node = (frame.identifier - 0x406) / 8;
      for (const Bytes& reply : answer(frame)) card_.Queue(frame.controller, 0x606 + 8 * node, reply);
    };
  }

  std::vector<Bytes> SentData() const {
    std::vector<Bytes> data;
    for (const SentFrame& frame : card_.sent) data.push_back(frame.data);
    return data;
  }

  // The order of the members matters. ticks_ needs clock_ and device_ needs manager_, and
  // destruction in reverse removes the device while its manager and the virtual time still exist.
  rtl::VirtualTickSource clock_;
  rtl::ScopedTickSource ticks_;
  ScriptedCard& card_ = ScriptedCard::Instance();
  TCanManager manager_{std::make_unique<ScriptedBinder>()};
  TCanDevice device_{manager_, 1};
};

// Addresses and values travel low byte first: 0x20ABCD is sent as CD AB 20, and the reply bytes 34
// 12 read as 0x1234. The value starts at the third byte of the reply.
TEST_F(CanDeviceTest, ReadValueFramesOnTheNodeIdentifiers) {
  Answer([](const SentFrame&) { return std::vector<Bytes>{{0x10, 0x00, 0x34, 0x12}}; });
  std::int32_t value = 0;
  EXPECT_EQ(device_.ReadValue(5, 0x0020ABCD, value), resOk);
  EXPECT_EQ(value, 0x1234);
  EXPECT_EQ(card_.sent, (std::vector<SentFrame>{{1, 0x42E, {0x10, 0xCD, 0xAB, 0x20}}}));
}

TEST_F(CanDeviceTest, RequestFramesAndTheirWaits) {
  struct Case {
    const char* name;
    std::function<std::uint8_t(TCanDevice&)> call;
    Bytes request;
  };
  const std::vector<Case> cases = {
      {"write", [](TCanDevice& d) { return d.WriteValue(1, 0x123456, 0xBEEF); },
       {0x11, 0x56, 0x34, 0x12, 0xEF, 0xBE}},
      {"flash", [](TCanDevice& d) { return d.WriteFlashValue(1, 0x086000, 0x0102); },
       {0x12, 0x00, 0x60, 0x08, 0x02, 0x01}},
      {"start", [](TCanDevice& d) { return d.StartProgram(1, 0x040000); }, {0x20, 0x00, 0x00, 0x04}},
      {"stop", [](TCanDevice& d) { return d.StopProgram(1); }, {0x21}},
      {"reset", [](TCanDevice& d) { return d.ResetDevice(1); }, {0x22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The card keeps adding to sent, so it is emptied for each case to leave exactly one request
    // to compare.
    card_.sent.clear();
    // Echoing the first byte is enough, since these requests accept a reply that carries their own
    // code.
    Answer([](const SentFrame& frame) { return std::vector<Bytes>{{frame.data[0]}}; });
    EXPECT_EQ(c.call(device_), resOk);
    EXPECT_EQ(SentData(), std::vector<Bytes>{c.request});
    // The same call again, now without a reply: it must wait and report a timeout, not take the
    // earlier reply as its own.
    Answer([](const SentFrame&) { return std::vector<Bytes>{}; });
    EXPECT_EQ(c.call(device_), resDeviceTimeout);
  }
}

TEST_F(CanDeviceTest, ReplyWithTheWrongCodeOrTooShortIsIgnored) {
  // One reply has the code of a write, the other has the right code but three of the four bytes
  // needed. Neither may end the wait, so it lasts at least 1000 ms, and value keeps its 77.
  Answer([](const SentFrame&) { return std::vector<Bytes>{{0x11, 0, 1, 2}, {0x10, 0, 1}}; });
  std::int32_t value = 77;
  const std::int64_t start = clock_.NowMs();
  EXPECT_EQ(device_.ReadValue(3, 0, value), resDeviceTimeout);
  EXPECT_EQ(value, 77);
  EXPECT_GE(clock_.NowMs() - start, 1000);
}

TEST_F(CanDeviceTest, BusyNodeIsRefusedWhileAnotherNodeProceeds) {
  // Starts at 0xFF so that a nested call that never ran does not pass for one that did.
  std::uint8_t sameNode = 0xFF;
  std::uint8_t otherNode = 0xFF;
  std::int32_t otherValue = 0;
  Answer([&](const SentFrame& frame) {
    if (frame.identifier == 0x42E) {  // node 5: while it waits, two nested requests
      std::int32_t ignored = 0;
      // Called from within the send of the outer request, while node 5 is still waiting. The
      // refusal must come before any frame goes out: another frame to node 5 would enter this
      // branch again without end.
      sameNode = device_.ReadValue(5, 0, ignored);
      // This request re-enters the handler with 0x436, gets the value 2, and must leave the outer
      // wait for node 5 intact.
      otherNode = device_.ReadValue(6, 0, otherValue);
      return std::vector<Bytes>{{0x10, 0, 1, 0}};
    }
    return std::vector<Bytes>{{0x10, 0, 2, 0}};
  });
  std::int32_t value = 0;
  EXPECT_EQ(device_.ReadValue(5, 0, value), resOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(sameNode, resDeviceBusy);
  EXPECT_EQ(otherNode, resOk);
  EXPECT_EQ(otherValue, 2);
}

// The second byte of a reply gives the state: 1 means still erasing and calls for another wait, 0
// means done, and other values come back as the result. So 1 then 0x42 gives 0x42, while a lone 1
// ends in a timeout.
TEST_F(CanDeviceTest, EraseWaitsForTheSecondReplyWhileErasing) {
  struct Case {
    std::vector<Bytes> replies;
    std::uint8_t result;
  };
  const std::vector<Case> cases = {
      {{{0x23, 1}, {0x23, 0}}, resOk},
      {{{0x23, 0}}, resOk},
      {{{0x23, 1}}, resDeviceTimeout},
      {{{0x23, 1}, {0x23, 0x42}}, 0x42},
      {{{0x23, 0x40}}, 0x40},
      {{}, resDeviceTimeout},
  };
  for (const Case& c : cases) {
    Answer([&](const SentFrame&) { return c.replies; });
    EXPECT_EQ(device_.EraseSector(2, 0x084000), c.result);
  }
  EXPECT_EQ(card_.sent.back().data, (Bytes{0x23, 0x00, 0x40, 0x08}));
}

// A node that takes streams in blocks of `blockLength` bytes.
std::function<std::vector<Bytes>(const SentFrame&)> StreamNode(std::uint8_t blockLength,
                                                              std::uint8_t status = 0) {
  // Captures by copy, as the function returned here outlives the parameters.
  return [=](const SentFrame& frame) {
    // 0x25 is the request that aborts a stream; its reply carries the code 0x22.
    if (frame.data[0] == 0x25) return std::vector<Bytes>{{0x22}};
    // Plain data frames get no reply, so a device that waited after one would time out. The other
    // stream frames are answered with a status and the block length.
    if (frame.data[1] == 2) return std::vector<Bytes>{};
    return std::vector<Bytes>{{0x32, status, blockLength}};
  };
}

// Builds the bytes that PutWords sends when first is 1: its word i is 0xA001 + i, low byte first.
Bytes Words(std::uint8_t first, int count) {
  Bytes bytes;
  for (int i = 0; i < count; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(first + i));
    bytes.push_back(0xA0);
  }
  return bytes;
}

// Type 1 carries an address, 2 data, 3 the last data of a block and 4 the last data of a run. Two
// header bytes leave room for six of payload in an eight-byte CAN frame.
Bytes Frame(std::uint8_t type, const Bytes& payload) {
  Bytes frame(2 + payload.size());
  frame[0] = 0x32;
  frame[1] = type;
  std::copy(payload.begin(), payload.end(), frame.begin() + 2);
  return frame;
}

void PutWords(TCanDevice& device, std::int32_t address, int count) {
  // Steps by two bytes a word, so the addresses form one unbroken run. A failed ASSERT leaves this
  // helper only; the calling test goes on.
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(device.PutStreamWord(7, address + 2 * i, 0xA000 + i + 1), resOk) << i;
  }
}

// Eight words are 16 bytes, sent as 6, 6 and 4. They also fill the block exactly, yet the last
// frame has type 4, not 3: the device holds the final bytes back until it knows whether more will
// follow.
TEST_F(CanDeviceTest, StreamSendsSixBytesAFrameAndEndsWithTheRest) {
  Answer(StreamNode(16));
  ASSERT_EQ(device_.BeginStream(7, true, 1), resOk);
  PutWords(device_, 0x086000, 8);
  ASSERT_EQ(device_.EndStream(7), resOk);
  const Bytes all = Words(1, 8);
  EXPECT_EQ(SentData(), (std::vector<Bytes>{Frame(1, {0x00, 0x60, 0x08}),
                                            Frame(2, Bytes(all.begin(), all.begin() + 6)),
                                            Frame(2, Bytes(all.begin() + 6, all.begin() + 12)),
                                            Frame(4, Bytes(all.begin() + 12, all.end()))}));
  EXPECT_EQ(card_.sent[0].identifier, 0x406u + 8 * 7);
}

// Seven words are 14 bytes against a block of 12. The seventh shows that the block is not the end,
// so its second frame goes out as type 3, and two bytes stay buffered until EndStream.
TEST_F(CanDeviceTest, FullBlockEndsWithABlockEndFrame) {
  Answer(StreamNode(12));
  ASSERT_EQ(device_.BeginStream(7, true, 1), resOk);
  PutWords(device_, 0x086000, 7);
  const Bytes all = Words(1, 7);
  EXPECT_EQ(SentData(), (std::vector<Bytes>{Frame(1, {0x00, 0x60, 0x08}),
                                            Frame(2, Bytes(all.begin(), all.begin() + 6)),
                                            Frame(3, Bytes(all.begin() + 6, all.begin() + 12))}));
  ASSERT_EQ(device_.EndStream(7), resOk);
  EXPECT_EQ(SentData().back(), Frame(4, Bytes(all.begin() + 12, all.end())));
}

// After 0x1000 the run would continue at 0x1002. The jump to 0x2000 closes it with a type 4 frame,
// but the stream stays open and goes on with a new address frame.
TEST_F(CanDeviceTest, AddressJumpEndsTheRunAndSendsANewAddress) {
  Answer(StreamNode(16));
  ASSERT_EQ(device_.BeginStream(7, true, 1), resOk);
  ASSERT_EQ(device_.PutStreamWord(7, 0x1000, 0xA001), resOk);
  ASSERT_EQ(device_.PutStreamWord(7, 0x2000, 0xA002), resOk);
  ASSERT_EQ(device_.EndStream(7), resOk);
  EXPECT_EQ(SentData(), (std::vector<Bytes>{Frame(1, {0x00, 0x10, 0x00}), Frame(4, {0x01, 0xA0}),
                                            Frame(1, {0x00, 0x20, 0x00}), Frame(4, {0x02, 0xA0})}));
}

// The first word already sends the address frame, so its status comes back from PutStreamWord. A
// status without a mapping, such as 0x99, becomes resProtocolError. BeginStream succeeds again in
// each round because the abort closed the stream before.
TEST_F(CanDeviceTest, StreamStatusesAbortTheStream) {
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> statuses = {
      {0x10, resDeviceError},        {0x11, resFlashProtected}, {0x12, resAddressParameterError},
      {0x13, resFlashNotEmpty},      {0x14, resFlashError},     {0x15, resDeviceBufferProblem},
      {0x16, resServiceNotSupported}, {0x99, resProtocolError}};
  for (const auto& [status, result] : statuses) {
    card_.sent.clear();
    Answer(StreamNode(16, status));
    ASSERT_EQ(device_.BeginStream(7, true, 1), resOk);
    EXPECT_EQ(device_.PutStreamWord(7, 0, 1), result) << int(status);
    EXPECT_EQ(SentData().back(), Bytes{0x25}) << "aborted";
    EXPECT_EQ(device_.EndStream(7), resDeviceStateError) << "closed by the abort";
  }
}

// The status is good here, so the length alone causes the abort: a block of 0 takes no data, and 5
// bytes cannot be filled with two-byte words.
TEST_F(CanDeviceTest, ZeroOrOddBlockLengthAbortsWithNotSupported) {
  for (std::uint8_t blockLength : {0, 5}) {
    Answer(StreamNode(blockLength));
    ASSERT_EQ(device_.BeginStream(7, true, 1), resOk);
    EXPECT_EQ(device_.PutStreamWord(7, 0, 1), resServiceNotSupported);
    EXPECT_EQ(SentData().back(), Bytes{0x25});
  }
}

TEST_F(CanDeviceTest, StreamStateErrors) {
  EXPECT_EQ(device_.EndStream(7), resDeviceStateError);
  EXPECT_EQ(device_.PutStreamWord(7, 0, 1), resDeviceStateError);
  ASSERT_EQ(device_.BeginStream(7, true, 1), resOk);
  EXPECT_EQ(device_.BeginStream(7, true, 1), resDeviceStateError);
  EXPECT_EQ(device_.EndStream(7), resOk) << "an opened stream without words ends quietly";
  // BeginStream sends nothing; the address frame waits for the first word, so an empty stream
  // leaves no trace on the bus.
  EXPECT_TRUE(card_.sent.empty());
  Answer([](const SentFrame&) { return std::vector<Bytes>{}; });
  ASSERT_EQ(device_.BeginStream(7, true, 1), resOk);
  EXPECT_EQ(device_.PutStreamWord(7, 0, 1), resDeviceTimeout);
}

TEST_F(CanDeviceTest, EveryNodeAnswersItsNameWithoutBusTraffic) {
  std::string name;
  for (std::uint8_t node = 0; node < 64; ++node) {
    EXPECT_EQ(device_.GetDeviceName(node, name, 255), resOk);
    EXPECT_EQ(name, "CAN1:" + std::to_string(node));
  }
  // The last argument limits the length of the name: "CAN1:63" cut to 4 gives "CAN1".
  EXPECT_EQ(device_.GetDeviceName(63, name, 4), resOk);
  EXPECT_EQ(name, "CAN1");
  EXPECT_TRUE(card_.sent.empty());
}

TEST(CanDeviceCreation, FailsWhenTheCardCannotBeInitialised) {
  ScriptedCard::Instance().Reset();
  bool available = false;
  // The flag is passed by address, so setting it later lets the same manager get past the binding.
  // A failed attempt must not keep the manager from trying again.
  TCanManager manager(std::make_unique<ScriptedBinder>(&available));
  EXPECT_THROW(TCanDevice(manager, 1), rtl::Exception);
  available = true;
  ScriptedCard::Instance().FailAt("CANPC_start_chip", 3);
  EXPECT_THROW(TCanDevice(manager, 1), rtl::Exception);
  // Clears the scripted failure, so the last device can start.
  ScriptedCard::Instance().FailAt("", 0);
  EXPECT_NO_THROW(TCanDevice(manager, 2));
}

// A filter left behind by the destroyed device would still match node 0's reply identifier 0x606
// and hand the frame to an object that no longer exists.
TEST(CanDeviceLifetime, AGoneDeviceTakesItsFilterWithIt) {
  rtl::VirtualTickSource clock;
  rtl::ScopedTickSource ticks(clock);
  ScriptedCard& card = ScriptedCard::Instance();
  card.Reset();
  TCanManager manager(std::make_unique<ScriptedBinder>());
  { TCanDevice gone(manager, 1); }
  TCanDevice device(manager, 1);
  card.onSend = [&](const SentFrame&) { card.Queue(1, 0x606, {0x21}); };
  EXPECT_EQ(device.StopProgram(0), resOk);
  // A frame nobody waits for; Poll must still find the live device's filter and report the
  // delivery.
  card.Queue(1, 0x606, {0x21});
  EXPECT_TRUE(manager.Poll()) << "delivered to the live device only";
}

}  // namespace
}  // namespace dalu::server
