// TCommDevice in this process against a simulated controller on a
// pseudo-terminal: the repaired faults, the waits and the trace lines.
#include "server/comm_device.h"

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "platform/rtl/tick_source.h"
#include "tests/server/shifted_tick_source.h"
#include "tests/sim/controller/simulated_controller.h"
#include "tests/support/test_env.h"

namespace dalu::server {
namespace {

using namespace devicelink;

using test::ShiftedTickSource;

// The port file must be written before the device is made, because the constructor of TCommDevice
// already opens the port. The simulator is declared first, so its terminal exists by then and
// outlasts the device.
class CommDeviceTest : public ::testing::Test {
protected:
  CommDeviceTest() {
    dalu::test::WriteFile("COMPORTS.INI", "[Ports]\nCOM1=" + sim_.SlavePath() + "\n");
    device_ = std::make_unique<TCommDevice>(1);
  }

  sim::SimulatedController sim_;
  std::unique_ptr<TCommDevice> device_;
};

// This test does without the fixture, whose port file names a working COM1. The message gives the
// port and not the path behind it.
TEST(TCommDevice, APortThatCannotBeOpenedRaises) {
  dalu::test::WriteFile("COMPORTS.INI", "[Ports]\nCOM3=/nonexistent/tty\n");
  try {
    TCommDevice device(3);
    FAIL() << "no exception";
  } catch (const EDeviceError& error) {
    EXPECT_STREQ(error.what(), "can not open COM3");
  }
}

TEST_F(CommDeviceTest, TracesEveryReadAndWrite) {
  std::vector<std::string> lines;
  device_->SetTrace([&](const std::string& line) { lines.push_back(line); });
  sim_.Model().PokeWord(0x1000, 0x1A2B);
  std::int32_t value = 0;
  ASSERT_EQ(device_->ReadValue(0, 0x1000, value), resOk);
  EXPECT_EQ(value, 0x1A2B);
  // One read takes two exchanges: the request is acknowledged with 10, and 21 then brings the
  // answer. The word comes high byte first, and the last byte equals the sum of the two before it:
  // 1A + 2B = 45.
  EXPECT_EQ(lines, (std::vector<std::string>{"Outgoing_RS_Event(0): 3A 00 00 10 00 00 00", "Incoming_RS_Event(0): 10",
                                             "Outgoing_RS_Event(0): 21", "Incoming_RS_Event(0): 1A 2B 45"}));
}

TEST_F(CommDeviceTest, BlockReadAndWriteGoWordByWord) {
  const std::uint8_t data[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(device_->WriteBlock(0, 0x2000, data), resOk);
  // Bytes 3 and 4 of the block form the second word, low byte first, hence 0403.
  EXPECT_EQ(sim_.Model().ReadWord(0x2002), 0x0403);
  std::uint8_t back[6] = {};
  ASSERT_EQ(device_->ReadBlock(0, 0x2000, back), resOk);
  EXPECT_EQ(std::vector<std::uint8_t>(back, back + 6), std::vector<std::uint8_t>(data, data + 6));
  // Six bytes are three words, so three writes and three reads make 6 frames.
  EXPECT_EQ(sim_.Serial().Seen().frames, 6);
}

TEST_F(CommDeviceTest, SilenceTimesOut) {
  ShiftedTickSource clock;
  rtl::ScopedTickSource installed(clock);
  std::int32_t value = 0;
  sim_.Faults().silentEcho = 1;
  // The shift is arranged beforehand because the read blocks this thread. It goes one millisecond
  // past the limit, so the test need not sit through the wait.
  clock.ShiftSoon(TCommDevice::kEchoWaitMs + 1);
  EXPECT_EQ(device_->ReadValue(0, 0x1000, value), resDeviceTimeout);
  sim_.Faults().silentAnswer = 1;
  clock.ShiftSoon(9001);
  EXPECT_EQ(device_->EraseSector(0, 0x84000), resDeviceTimeout);  // its answer has 9000 ms
  // Both faults are used up, and the two timeouts have left the port usable.
  EXPECT_EQ(device_->ReadValue(0, 0x1000, value), resOk);
}

TEST_F(CommDeviceTest, ALateAnswerWithinTheWaitIsTaken) {
  sim_.Faults().answerDelayMs = 300;
  // The 7 must be overwritten, so the 0 below is known to come from the answer.
  std::int32_t value = 7;
  EXPECT_EQ(device_->ReadValue(0, 0x1000, value), resOk);
  EXPECT_EQ(value, 0);
}

TEST_F(CommDeviceTest, BusyWhileAStreamRunsAndStreamTypes) {
  // This clock runs on as the device waits, so the whole busy wait passes without a second thread
  // or real delay.
  rtl::VirtualTickSource clock(rtl::TickNow());
  rtl::ScopedTickSource installed(clock);
  ASSERT_EQ(device_->BeginStream(0, true, 1), resOk);
  const std::int64_t before = clock.NowMs();
  std::int32_t value = 0;
  EXPECT_EQ(device_->ReadValue(0, 0x1000, value), resDeviceBusy);
  EXPECT_GT(clock.NowMs() - before, TCommDevice::kBusyWaitMs);
  EXPECT_EQ(device_->EndStream(0), resOk);  // state 1: nothing to flush
  EXPECT_FALSE(device_->Busy());
  // The error does not close the stream, so the caller still has to end it to free the port.
  EXPECT_EQ(device_->BeginStream(0, true, 9), resStreamTypeError);  // opened nonetheless
  EXPECT_EQ(device_->StreamState(), 1);
  EXPECT_EQ(device_->EndStream(0), resOk);
}

// Lengths that the buffer could never fill exactly, or that a length byte
// cannot carry, are refused like 256 and more.
TEST_F(CommDeviceTest, BlockLengthsOfZeroOddOr256AndMoreAnswer34) {
  for (int length : {0, 7, 256, 0x1FF}) {
    // BeginStream still succeeds with a bad length; the refusal comes with the first word. That
    // also closes the stream, so the next pass can begin one without calling EndStream.
    sim_.Faults().blockLength = length;
    ASSERT_EQ(device_->BeginStream(0, true, 1), resOk);
    EXPECT_EQ(device_->PutStreamWord(0, 0x84000, 1), resServiceNotSupported) << length;
    EXPECT_EQ(device_->StreamState(), 0);
    EXPECT_FALSE(device_->Busy());
  }
  // Each of the four refused lengths costs one resync.
  EXPECT_EQ(sim_.Serial().Seen().resyncs, 4);
  // 254 is the largest even length that fits in one byte, and it is accepted.
  sim_.Faults().blockLength = 254;
  ASSERT_EQ(device_->BeginStream(0, true, 1), resOk);
  EXPECT_EQ(device_->PutStreamWord(0, 0x84000, 1), resOk);
  EXPECT_EQ(device_->EndStream(0), resOk);
}

TEST_F(CommDeviceTest, AOneByteBlockAnswerEndsTheWaitWith22) {
  ASSERT_EQ(device_->BeginStream(0, true, 1), resOk);
  ASSERT_EQ(device_->PutStreamWord(0, 0x84000, 1), resOk);
  // The fault is set after the word was accepted, so it strikes the answer to the block. One word
  // does not fill a block, which leaves EndStream to send it.
  sim_.Faults().shortBlockAnswer = 1;
  ShiftedTickSource clock;
  rtl::ScopedTickSource installed(clock);
  // The block answer comes as one byte at once; the wait ends at its
  // deadline instead of never.
  clock.ShiftSoon(TCommDevice::kBlockAnswerWaitMs + 1);
  EXPECT_EQ(device_->EndStream(0), resProtocolFrameSizeError);
  // The stream is closed although EndStream reported an error, so the caller need not end it
  // again.
  EXPECT_EQ(device_->StreamState(), 0);
  EXPECT_EQ(sim_.Serial().Seen().resyncs, 1);
}

TEST_F(CommDeviceTest, AStreamLeftIdleForTenSecondsIsClosedByTheNextRequest) {
  ShiftedTickSource clock;
  rtl::ScopedTickSource installed(clock);
  ASSERT_EQ(device_->BeginStream(0, true, 1), resOk);
  ASSERT_EQ(device_->PutStreamWord(0, 0x84000, 0x1234), resOk);
  // No call is waiting now, so the clock can be moved at once. One millisecond over the limit
  // makes the stream count as idle.
  clock.Shift(TCommDevice::kStreamIdleMs + 1);
  std::int32_t value = 0;
  // The read closes the idle stream itself and goes ahead, where a stream still in use would make
  // it answer resDeviceBusy.
  EXPECT_EQ(device_->ReadValue(0, 0x84000, value), resOk);
  EXPECT_EQ(value, 0xFFFF);  // the open block was dropped, not written
  EXPECT_EQ(device_->StreamState(), 0);
  EXPECT_EQ(sim_.Serial().Seen().resyncs, 1);
}

TEST_F(CommDeviceTest, AbortStreamDropsTheStreamAndFreesThePort) {
  ASSERT_EQ(device_->BeginStream(0, true, 1), resOk);
  ASSERT_EQ(device_->PutStreamWord(0, 0x84000, 0x1234), resOk);
  device_->AbortStream(0);
  EXPECT_FALSE(device_->Busy());
  // The port is free but no stream is open, so a further word is refused instead of starting one.
  EXPECT_EQ(device_->PutStreamWord(0, 0x84002, 1), resDeviceStateError);
  device_->AbortStream(0);  // nothing open: nothing happens
  // Two aborts make one resync, so the second sent nothing to the controller.
  EXPECT_EQ(sim_.Serial().Seen().resyncs, 1);
}

}  // namespace
}  // namespace dalu::server
