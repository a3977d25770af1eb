/*
 * Checks a timer that counts in ticks of 55 ms and whose tick count returns to 0 at midnight.
 * TimerStart stores a start and an end tick, and TimerExpired compares the current count with
 * them. A virtual clock supplies the time.
 */
#include "platform/dos/bios_timer.h"

#include <gtest/gtest.h>

#include "platform/rtl/tick_source.h"

namespace dalu::dos {
namespace {

constexpr std::int64_t TickMs(std::int64_t tick) { return tick * kMsPerTick; }

class BiosTimerTest : public testing::Test {
protected:
  rtl::VirtualTickSource clock_{TickMs(1000)};
  rtl::ScopedTickSource installed_{clock_};
};

TEST_F(BiosTimerTest, RoundsMillisecondsDownToWholeTicks) {
  const struct {
    std::uint32_t ms;
    std::uint32_t ticks;
  } cases[] = {{0, 0}, {54, 0}, {55, 1}, {60, 1}, {2000, 36}, {10000, 181}, {0xFFFFFFFF, kTicksPerDay}};
  // 2000 / 55 is 36.4, so 36 ticks remain. The largest request is cut to one day.
  for (const auto& c : cases) {
    Timer timer;
    TimerStart(c.ms, timer);
    EXPECT_EQ(timer.end - timer.start, c.ticks) << c.ms << " ms";
  }
}

TEST_F(BiosTimerTest, ExpiresOnceTheCountHasPassedTheEndTick) {
  Timer timer;
  TimerStart(2000, timer);
  clock_.Advance(TickMs(36));
  EXPECT_FALSE(TimerExpired(timer));
  clock_.Advance(TickMs(1));
  EXPECT_TRUE(TimerExpired(timer));
}

TEST_F(BiosTimerTest, ATimeOutAcrossMidnightRunsItsFullLength) {
  clock_.Set(TickMs(kTicksPerDay - 10));
  Timer timer;
  TimerStart(2000, timer);
  EXPECT_EQ(timer.start, kTicksPerDay - 10);
  clock_.Advance(TickMs(10));
  EXPECT_EQ(BiosTickCount(), 0u);
  EXPECT_FALSE(TimerExpired(timer));  // not at midnight
  // The 36 ticks are made up of 10 before midnight and 26 after it; one more tick expires the
  // timer.
  clock_.Advance(TickMs(26));
  EXPECT_FALSE(TimerExpired(timer));
  clock_.Advance(TickMs(1));
  EXPECT_TRUE(TimerExpired(timer));
}

TEST_F(BiosTimerTest, CountsIn55MillisecondTicks) {
  // 5 * 55 + 54 = 329 ms still belongs to tick 5; tick 6 starts at 330.
  clock_.Set(TickMs(5) + 54);
  EXPECT_EQ(BiosTickCount(), 5u);
  EXPECT_EQ(MsUntilNextTick(), 1);
  clock_.Advance(1);
  EXPECT_EQ(BiosTickCount(), 6u);
  EXPECT_EQ(MsUntilNextTick(), 55);
}

}  // namespace
}  // namespace dalu::dos
