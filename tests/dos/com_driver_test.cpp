/*
 * Runs ComDriver on a fake serial line and a virtual clock, without a real port. The driver
 * obtains its line from the LineOpener it was given, which makes a FakeLine when the port is
 * opened. FakeLine works on a LineState owned by the test, so the test can feed bytes, limit
 * transmission and still look at the result after the driver has dropped the line.
 */
#include "platform/dos/com_driver.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/tick_source.h"

namespace dalu::dos {
namespace {

// What the fake line has seen and will give, shared with the test.
struct LineState {
  int openedPort = 0;
  LineSettings openedWith;
  std::deque<std::uint8_t> incoming;
  std::vector<std::uint8_t> transmitted;
  // Shrinks as bytes are transmitted. With 0 the bytes stay in the driver's send ring until a test
  // raises it.
  std::size_t room = std::numeric_limits<std::size_t>::max();  // bytes the line still takes
  bool closed = false;
};

class FakeLine : public SerialLine {
public:
  explicit FakeLine(LineState& state) : state_(state) {}
  std::size_t Receive(std::span<std::uint8_t> into) override {
    std::size_t count = 0;
    for (; count < into.size() && !state_.incoming.empty(); ++count) {
      into[count] = state_.incoming.front();
      state_.incoming.pop_front();
    }
    return count;
  }
  // Takes as many bytes as there is room for and returns that number; the driver has to keep the
  // rest and offer it again.
  std::size_t Transmit(std::span<const std::uint8_t> bytes) override {
    const std::size_t taken = std::min(bytes.size(), state_.room);
    state_.transmitted.insert(state_.transmitted.end(), bytes.begin(), bytes.begin() + taken);
    state_.room -= taken;
    return taken;
  }
  // Returns at once; it neither moves bytes nor advances the clock.
  void Wait(bool, std::int64_t) override {}
  void Close() override { state_.closed = true; }

private:
  LineState& state_;
};

class ComDriverTest : public testing::Test {
protected:
  LineOpener Opener() {
    return [this](int port, const LineSettings& settings) {
      line_.openedPort = port;
      line_.openedWith = settings;
      return std::make_unique<FakeLine>(line_);
    };
  }

  rtl::VirtualTickSource clock_;
  rtl::ScopedTickSource installed_{clock_};
  LineState line_;
  // Declared last so that it is destroyed first: its destructor closes an open port, which writes
  // to line_.
  ComDriver driver_{Opener()};
};

TEST_F(ComDriverTest, OpensTheSelectedPortWithItsLineSettings) {
  EXPECT_EQ(driver_.Settings().BaudRate(), 2400u);
  driver_.SelectComPort(2);
  driver_.SelectComPort(5);  // not a port: changes nothing
  driver_.ConfigureComLine(9600, 8, 1, 'N');
  driver_.ComOpen();
  EXPECT_EQ(line_.openedPort, 2);
  // The divisor is the UART base rate of 115200 divided by the baud rate: 115200 / 9600 = 12. The
  // line control value 3 stands for 8 data bits, 1 stop bit and no parity.
  EXPECT_EQ(line_.openedWith.Divisor(), 12);
  EXPECT_EQ(line_.openedWith.lineControl, 3);
  EXPECT_FALSE(driver_.LineError());
  driver_.ComClose();
  EXPECT_TRUE(line_.closed);
  EXPECT_FALSE(driver_.IsOpen());
}

TEST_F(ComDriverTest, Writing4096BytesWithoutTransmissionKeeps4095) {
  line_.room = 0;
  driver_.ComOpen();
  for (int i = 0; i < 4096; ++i) driver_.ComWriteByte(static_cast<std::uint8_t>(i));
  EXPECT_EQ(driver_.SendRoom(), 0);
  EXPECT_TRUE(driver_.Overflow());
  line_.room = 10000;
  Timer timer;
  TimerStart(2000, timer);
  // Waiting for room also transmits: no other call stands between raising the line's room and
  // finding all 4095 bytes sent. The 4096th byte was dropped, so the last one sent is 4094, cut to
  // 0xFE.
  EXPECT_TRUE(driver_.WaitForRoom(timer));
  ASSERT_EQ(line_.transmitted.size(), 4095u);
  EXPECT_EQ(line_.transmitted.back(), static_cast<std::uint8_t>(4094));
}

TEST_F(ComDriverTest, BytesGoOutAsFastAsTheLineTakesThem) {
  line_.room = 3;
  driver_.ComOpen();
  for (std::uint8_t byte : {1, 2, 3, 4, 5}) driver_.ComWriteByte(byte);
  EXPECT_EQ(line_.transmitted, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(driver_.SendRoom(), ComRing::kCapacity - 2);
  line_.room = 10;
  // Asking for received bytes also sends pending ones, so a caller that merely polls still empties
  // the send ring.
  driver_.ComByteAvailable();
  EXPECT_EQ(line_.transmitted, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(driver_.Overflow());
}

TEST_F(ComDriverTest, AFullReceiveRingDropsTheNewestBytes) {
  driver_.ComOpen();
  for (int i = 0; i < 5000; ++i) line_.incoming.push_back(static_cast<std::uint8_t>(i));
  // This one call moves everything from the line into the ring. 4095 of the 5000 bytes fit, and
  // the 905 newest are lost.
  EXPECT_TRUE(driver_.ComByteAvailable());
  EXPECT_TRUE(driver_.Overflow());
  int count = 0;
  for (; driver_.ComByteAvailable() && count < 5000; ++count) {
    ASSERT_EQ(driver_.ComReadByte(), static_cast<std::uint8_t>(count));
  }
  EXPECT_EQ(count, 4095);
}

TEST_F(ComDriverTest, OpeningEmptiesBothRings) {
  line_.room = 0;
  driver_.ComOpen();
  driver_.ComWriteByte(1);
  line_.incoming.push_back(9);
  ASSERT_TRUE(driver_.ComByteAvailable());
  // Opened again without a close in between; the unsent byte and the unread one are both
  // discarded.
  driver_.ComOpen();
  EXPECT_FALSE(driver_.ComByteAvailable());
  EXPECT_EQ(driver_.SendRoom(), ComRing::kCapacity);
}

TEST_F(ComDriverTest, WaitForByteGivesUpWhenTheTimerExpires) {
  driver_.ComOpen();
  const std::int64_t start = rtl::TickNow();
  Timer timer;
  TimerStart(2000, timer);
  EXPECT_FALSE(driver_.WaitForByte(timer));
  const std::int64_t waited = rtl::TickNow() - start;
  // 2000 ms make 36 ticks, and the timer expires after the end tick has passed. The upper bound
  // leaves room for that extra tick.
  EXPECT_GE(waited, 36 * kMsPerTick);
  EXPECT_LE(waited, 38 * kMsPerTick);
}

TEST_F(ComDriverTest, WaitForByteReturnsAsSoonAsAByteIsThere) {
  driver_.ComOpen();
  line_.incoming = {0x41, 0x42};
  Timer timer;
  TimerStart(2000, timer);
  const std::int64_t start = rtl::TickNow();
  ASSERT_TRUE(driver_.WaitForByte(timer));
  // No time may pass when a byte is already waiting.
  EXPECT_EQ(rtl::TickNow(), start);
  driver_.FlushReceive();
  EXPECT_FALSE(driver_.ComByteAvailable());
}

TEST(ComDriver, AFailedOpenLeavesThePortClosed) {
  ComDriver driver([](int, const LineSettings&) -> std::unique_ptr<SerialLine> {
    throw rtl::Exception("Can not open COM1 (/dev/ttyS0): No such file or directory");
  });
  EXPECT_THROW(driver.ComOpen(), rtl::Exception);
  EXPECT_FALSE(driver.IsOpen());
}

// FakeLine sets `closed` in Close and not in its destructor, so destroying the line is not enough:
// the driver must call Close itself.
TEST(ComDriver, TheDestructorClosesAnOpenPort) {
  LineState line;
  {
    ComDriver driver([&line](int, const LineSettings&) { return std::make_unique<FakeLine>(line); });
    driver.ComOpen();
  }
  EXPECT_TRUE(line.closed);
}

}  // namespace
}  // namespace dalu::dos
