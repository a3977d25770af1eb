/*
 * Checks PumpFor, which runs the event loop until its condition holds or its time is up and
 * answers whether the condition held. The time comes from the tick source, so the tests that need
 * an exact end install a virtual clock and read it afterwards. PumpDepth tells how many waits are
 * nested.
 */
#include "platform/forms/message_pump.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "platform/rtl/tick_source.h"

namespace dalu::forms {
namespace {

TEST(MessagePump, RunsATimerAndStopsWhenTheConditionHolds) {
  bool fired = false;
  QTimer::singleShot(20, [&] { fired = true; });
  EXPECT_TRUE(PumpFor([&] { return fired; }, 10'000));
  EXPECT_EQ(PumpDepth(), 0);
}

TEST(MessagePump, NestedWaitInsideATimerInsideAWait) {
  int innerDepth = 0;
  bool innerDone = false;
  bool outerDone = false;
  QTimer::singleShot(10, [&] {
    bool late = false;
    QTimer::singleShot(10, [&] { late = true; });
    innerDone = PumpFor(
        [&] {
          innerDepth = PumpDepth();
          return late;
        },
        10'000);
    outerDone = true;
  });
  EXPECT_TRUE(PumpFor([&] { return outerDone; }, 10'000));
  EXPECT_TRUE(innerDone);
  // The inner wait runs in a timer that the outer wait dispatched, so its condition sees both.
  EXPECT_EQ(innerDepth, 2);
}

TEST(MessagePump, RealDeadlinePassesWithoutTheCondition) {
  const std::int64_t start = rtl::TickNow();
  EXPECT_FALSE(PumpFor([] { return false; }, 50));
  EXPECT_GT(rtl::TickNow() - start, 50);
}

TEST(MessagePump, VirtualDeadlineExpiresStrictlyAfterItsMillisecond) {
  rtl::VirtualTickSource clock(5000);
  rtl::ScopedTickSource installed(clock);
  EXPECT_FALSE(PumpFor([] { return false; }, 20'000));
  // 5000 + 20'000 is 25'000; the wait still goes on at that tick and gives up one millisecond
  // later.
  EXPECT_EQ(clock.NowMs(), 25'001);
}

TEST(MessagePump, ConditionAlreadyTrueAnswersAtOnce) {
  rtl::VirtualTickSource clock(0);
  rtl::ScopedTickSource installed(clock);
  EXPECT_TRUE(PumpFor([] { return true; }, 20'000));
  EXPECT_EQ(clock.NowMs(), 0);
}

}  // namespace
}  // namespace dalu::forms
