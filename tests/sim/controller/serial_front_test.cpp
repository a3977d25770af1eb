/*
 * Feeds a SerialController with raw bytes and compares what it sends back, byte for byte, and what
 * reaches the model behind it. Answers arrive during Receive itself, so a test can collect them
 * right after it without waiting. Front gathers them in one buffer that Take empties, which keeps
 * the echo of a frame apart from the answer to its handshake. Delays are only noted, never waited
 * for.
 */
#include "tests/sim/controller/serial_front.h"

#include <gtest/gtest.h>


namespace dalu::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The controller with everything it sends collected.
struct Front {
  // The sender refers to members that are built after serial, which works because the
  // SerialController constructor only stores it. It also ties the callback to this object's
  // address, so a Front must not be moved.
  Front() : serial(model, [this](Bytes bytes, int delay) {
    sent.insert(sent.end(), bytes.begin(), bytes.end());
    delays.push_back(delay);
  }) {}
  Bytes Take() {
    Bytes taken;
    taken.swap(sent);
    return taken;
  }
  // Returns the echo and leaves the controller waiting for the handshake. A test may send "!", "U"
  // or simply another frame next.
  Bytes Frame(std::uint8_t command, std::uint32_t address, std::uint16_t data) {
    const Bytes frame{':', command, static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                      static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(data >> 8),
                      static_cast<std::uint8_t>(data)};
    serial.Receive(frame);
    return Take();
  }
  // A whole transaction: frame, "!", the answer.
  Bytes Transact(std::uint8_t command, std::uint32_t address, std::uint16_t data) {
    // The echo is taken and dropped here, so that only the answer is returned.
    Frame(command, address, data);
    const Bytes go{'!'};
    serial.Receive(go);
    return Take();
  }
  ControllerModel model;
  SerialController serial;
  Bytes sent;
  std::vector<int> delays;
};

TEST(SerialController, EchoesTheSumAndAnswersWithItsCheckByte) {
  Front front;
  front.model.PokeWord(0x1000, 0x1A2B);
  // The six bytes add up to 0x10, from the middle address byte alone. This frame is never
  // confirmed; the ":" of the next transaction replaces it.
  EXPECT_EQ(front.Frame(0x00, 0x1000, 0), Bytes{0x10});
  EXPECT_EQ(front.Transact(0x00, 0x1000, 0), (Bytes{0x1A, 0x2B, 0x45}));
}

TEST(SerialController, CommandsReachTheModel) {
  Front front;
  front.Frame(0x04, 0x2000, 0xBEEF);
  front.serial.Receive(Bytes{'!'});
  EXPECT_EQ(front.Take(), (Bytes{0, 0, 0}));
  EXPECT_EQ(front.model.ReadWord(0x2000), 0xBEEF);
  EXPECT_EQ(front.Transact(0x06, 0x84000, 0x1234), (Bytes{0, 0, 0}));
  // Programming does not overwrite: the second attempt fails even though the data is the same.
  EXPECT_EQ(front.Transact(0x06, 0x84000, 0x1234), (Bytes{0x80, 0x01, 0x81}));  // not empty
  front.model.ProtectSector(0, true);
  EXPECT_EQ(front.Transact(0x08, 0x80000, 0), (Bytes{0x80, 0x08, 0x88}));
  front.model.InjectFlashTimeouts(1);
  EXPECT_EQ(front.Transact(0x08, 0x84000, 0), (Bytes{0x80, 0x04, 0x84}));
  EXPECT_EQ(front.Transact(0x0C, 0x80000, 0), (Bytes{0, 0, 0}));
  EXPECT_FALSE(front.model.Stopped());
  front.Transact(0x09, 0, 0);
  EXPECT_TRUE(front.model.Stopped());
  front.Transact(0xFF, 0, 0);
  EXPECT_EQ(front.model.ResetCount(), 1);
}

// Neither write may reach the model: "U" drops the first and the ":" of the read replaces the
// second, so 0x2000 still reads 0.
TEST(SerialController, UDropsTheFrameAndAFrameStartsAfresh) {
  Front front;
  front.Frame(0x04, 0x2000, 0x1111);
  front.serial.Receive(Bytes{'U'});
  EXPECT_TRUE(front.Take().empty());
  EXPECT_EQ(front.model.ReadWord(0x2000), 0);
  EXPECT_EQ(front.serial.Seen().handshakesU, 1);
  front.Frame(0x04, 0x2000, 0x1111);
  EXPECT_EQ(front.Transact(0x00, 0x2000, 0), (Bytes{0, 0, 0}));  // the ":" restarted the frame
}

TEST(SerialController, FaultsOnTheTransaction) {
  Front front;
  front.serial.Faults().wrongEcho = 1;
  EXPECT_EQ(front.Frame(0x00, 0x1000, 0), Bytes{0x11});
  // A wrong echo leaves the controller waiting for the handshake like a right one, so the frame is
  // dropped by "U" as a host would do it.
  front.serial.Receive(Bytes{'U'});
  front.serial.Faults().silentEcho = 1;
  EXPECT_TRUE(front.Frame(0x00, 0x1000, 0).empty());
  front.serial.Faults().wrongAnswerSum = 1;
  EXPECT_EQ(front.Transact(0x00, 0x1000, 0), (Bytes{0, 0, 1}));
  front.serial.Faults().silentAnswer = 1;
  EXPECT_TRUE(front.Transact(0x00, 0x1000, 0).empty());
  front.serial.Faults().answerDelayMs = 1500;
  // Earlier sends have left their delays here. After clearing, the list shows the echo going out
  // at once and only the answer 1500 ms late.
  front.delays.clear();
  front.Transact(0x00, 0x1000, 0);
  EXPECT_EQ(front.delays, (std::vector<int>{0, 1500}));
}

TEST(SerialController, StreamOfBlocksWithResendAndEndOfRun) {
  Front front;
  EXPECT_EQ(front.Transact(0x16, 0x84000, 0), (Bytes{0x00, 0x40, 0x40}));  // block length 64
  Bytes block{'!', 4, 0x34, 0x12, 0x78, 0x56};
  front.serial.Receive(block);
  // The sum covers the four data bytes, not the "!" or the length: 0x114, cut to 0x14.
  EXPECT_EQ(front.Take(), (Bytes{0x00, static_cast<std::uint8_t>(0x34 + 0x12 + 0x78 + 0x56)}));
  EXPECT_EQ(front.model.ReadWord(0x84000), 0x1234);
  EXPECT_EQ(front.model.ReadWord(0x84002), 0x5678);
  // The word is programmed although the answer carries a wrong sum. The true sum is 0x178, cut to
  // 0x78, and the fault makes it 0x79. The resend then finds 0xABCD in place and reports 0, where
  // programming it again would give 0x81.
  front.serial.Faults().wrongBlockSum = 1;
  front.serial.Receive(Bytes{'!', 2, 0xCD, 0xAB});
  EXPECT_EQ(front.Take(), (Bytes{0x00, 0x79}));  // wrong sum
  front.serial.Receive(Bytes{'D', 2, 0xCD, 0xAB});
  EXPECT_EQ(front.Take(), (Bytes{0x00, 0x78}));  // the resend writes again at the same place
  EXPECT_EQ(front.model.ReadWord(0x84004), 0xABCD);
  front.serial.Receive(Bytes{0x99});
  EXPECT_EQ(front.Take(), Bytes{0x00});
  EXPECT_FALSE(front.serial.InStream());
  EXPECT_EQ(front.serial.Seen().blocks, 2);
  EXPECT_EQ(front.serial.Seen().resends, 1);
}

TEST(SerialController, BlockStatusesAndShortAnswers) {
  Front front;
  // Poking 0 makes the word count as not empty, so the stream's first block fails.
  front.model.PokeWord(0x84000, 0);
  front.Transact(0x16, 0x84000, 0);
  front.serial.Receive(Bytes{'!', 2, 1, 2});
  EXPECT_EQ(front.Take(), (Bytes{0x81, 3}));  // not empty
  front.serial.Receive(Bytes{0x99});
  // The end of the run repeats the error of the block before it.
  EXPECT_EQ(front.Take(), Bytes{0x81});
  front.model.ProtectSector(1, true);
  front.Transact(0x16, 0x84100, 0);
  front.serial.Faults().shortBlockAnswer = 1;
  front.serial.Receive(Bytes{'!', 2, 1, 2});
  EXPECT_EQ(front.Take(), Bytes{0x88});
  // 0x101 is more than a length byte can express, yet it is answered as it stands; the block of
  // two bytes below is accepted all the same.
  front.serial.Faults().blockLength = 0x101;
  EXPECT_EQ(front.Transact(0x14, 0x2000, 0), (Bytes{0x01, 0x01, 0x02}));
  front.serial.Receive(Bytes{'!', 2, 1, 2});
  front.Take();
  EXPECT_EQ(front.model.ReadWord(0x2000), 0x0201);  // a memory stream
}

TEST(SerialController, ARunOfUResynchronises) {
  Front front;
  front.Transact(0x16, 0x84000, 0);
  front.serial.Receive(Bytes{'!', 64, 1, 2, 3});  // a block cut short
  // The cut block still lacks 61 bytes, so the first 31 "U" go in as data without completing it.
  // The 32nd drops block and stream, and the other 223 are ignored, which leaves one resync in the
  // count.
  front.serial.Receive(Bytes(255, 'U'));
  front.Take();
  EXPECT_FALSE(front.serial.InStream());
  EXPECT_EQ(front.serial.Seen().resyncs, 1);
  front.model.PokeWord(0x1000, 0x0102);
  // A normal answer shows that the controller is back to waiting for a frame.
  EXPECT_EQ(front.Transact(0x00, 0x1000, 0), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace dalu::sim
