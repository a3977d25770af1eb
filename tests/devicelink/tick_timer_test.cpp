/*
 * Checks TTickTimer, GetTickNow and TickTimePassed, mostly on a virtual clock that the tests set
 * and advance. The rule throughout is strict: a timer of n milliseconds has expired once more than
 * n have passed, and is still running at exactly n. The last test repeats this on the real clock.
 */
#include "devicelink/tick_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/rtl/tick_source.h"

namespace dalu::devicelink {
namespace {

constexpr std::int64_t k2Pow31 = std::int64_t{1} << 31;
constexpr std::int64_t k2Pow32 = std::int64_t{1} << 32;

class TickTimer : public testing::Test {
protected:
  // The clock must be declared before the object that installs it: members are destroyed in
  // reverse order, so the installation ends while the clock still exists.
  rtl::VirtualTickSource clock_{1000};
  rtl::ScopedTickSource installed_{clock_};
};

TEST_F(TickTimer, StartZeroExpiresOneMillisecondLater) {
  TTickTimer timer;
  timer.Start(0);
  EXPECT_FALSE(timer.Expired());
  clock_.Advance(1);
  EXPECT_TRUE(timer.Expired());
}

TEST_F(TickTimer, ExpiresStrictlyAfterTheDeadline) {
  TTickTimer timer;
  timer.Start(20000);
  clock_.Advance(19999);
  EXPECT_FALSE(timer.Expired());
  clock_.Advance(1);
  EXPECT_FALSE(timer.Expired()) << "at the very millisecond of the deadline";
  clock_.Advance(1);
  EXPECT_TRUE(timer.Expired());
}

TEST_F(TickTimer, NeverStartedCountsAsExpired) {
  // Clock value 0 is the telling case: under the strict rule a plain deadline of 0 would not have
  // passed yet.
  for (std::int64_t now : {std::int64_t{0}, std::int64_t{1}, k2Pow32 + 5}) {
    clock_.Set(now);
    EXPECT_TRUE(TTickTimer().Expired()) << now;
  }
}

TEST_F(TickTimer, RestartMovesTheDeadline) {
  TTickTimer timer;
  timer.Start(10);
  clock_.Advance(11);
  ASSERT_TRUE(timer.Expired());
  timer.Start(10);
  EXPECT_FALSE(timer.Expired());
}

// Deadlines where a 32-bit tick count wraps or turns negative: each one
// must wait its full time and then expire.
TEST_F(TickTimer, DeadlinesAcrossThe32BitBoundaries) {
  // Thirty days are 2,592,000,000 ms, which is already above 2^31 = 2,147,483,648.
  const std::int64_t starts[] = {k2Pow31 - 5, k2Pow31 - 1,           k2Pow32 - 10,
                                 k2Pow32 - 1, k2Pow32 + k2Pow31 - 3, 30LL * 24 * 3600 * 1000};
  for (std::int64_t start : starts) {
    clock_.Set(start);
    TTickTimer timer;
    timer.Start(1000);
    EXPECT_FALSE(timer.Expired()) << start;
    clock_.Set(start + 1000);
    EXPECT_FALSE(timer.Expired()) << start;
    clock_.Set(start + 1001);
    EXPECT_TRUE(timer.Expired()) << start;
  }
}

TEST_F(TickTimer, TickTimePassedComparesWithTheSameRule) {
  for (std::int64_t start : {std::int64_t{1000}, k2Pow31 - 2, k2Pow32 - 1}) {
    clock_.Set(start);
    std::int64_t ticks = 0;
    GetTickNow(ticks);
    EXPECT_EQ(ticks, start);
    EXPECT_FALSE(TickTimePassed(ticks, 0));
    clock_.Advance(1000);
    EXPECT_TRUE(TickTimePassed(ticks, 999));
    EXPECT_FALSE(TickTimePassed(ticks, 1000));
    clock_.Advance(1);
    EXPECT_TRUE(TickTimePassed(ticks, 1000));
  }
}

TEST(TickTimerRealClock, ExpiresOnTheSteadyClock) {
  TTickTimer longer;
  longer.Start(60'000);
  EXPECT_FALSE(longer.Expired());
  const std::int64_t start = rtl::TickNow();
  TTickTimer timer;
  timer.Start(20);
  while (!timer.Expired()) {
    // Ends the test after ten seconds if the timer never expires.
    ASSERT_LT(rtl::TickNow() - start, 10'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // `start` was read before the timer was started, so the measured time cannot be shorter than the
  // timer's own.
  EXPECT_GT(rtl::TickNow() - start, 20);
}

}  // namespace
}  // namespace dalu::devicelink
