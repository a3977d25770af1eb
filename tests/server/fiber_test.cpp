/*
 * Checks fibers that pause inside WaitUntil and go on at the next Resume. Resume returns true once
 * the fiber's function has ended, and WaitUntil tells whether its condition held or the deadline
 * passed. Outside a fiber, Current is null.
 */
#include "server/fiber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/tick_source.h"

namespace dalu::server {
namespace {

// Two waits side by side on one thread: each fiber runs again when it is
// resumed, and ends when what it waits for holds or its deadline passes.
TEST(Fiber, WaitsOfTwoFibersInterleaveAndEndByConditionOrDeadline) {
  // Time moves only through Advance, so the deadlines can be checked to the millisecond.
  rtl::VirtualTickSource clock;
  rtl::ScopedTickSource ticks(clock);
  std::vector<std::string> steps;
  bool ready = false;
  // Both flags start opposite to the expected outcome, so each check proves that WaitUntil
  // returned and set them.
  bool firstCame = false;
  bool secondCame = true;
  TFiber first([&] {
    steps.push_back("first waits");
    firstCame = TFiber::WaitUntil([&] { return ready; }, clock.NowMs() + 1000);
    steps.push_back("first ends");
  });
  TFiber second([&] {
    steps.push_back("second waits");
    secondCame = TFiber::WaitUntil([] { return false; }, clock.NowMs() + 500);
    steps.push_back("second ends");
  });
  EXPECT_EQ(TFiber::Current(), nullptr);
  EXPECT_FALSE(first.Resume());
  EXPECT_FALSE(second.Resume());
  // The wake time is one past the deadline, because a wait still runs at the deadline itself.
  EXPECT_EQ(first.WakeAt(), clock.NowMs() + 1001);
  EXPECT_EQ(second.WakeAt(), clock.NowMs() + 501);
  // 501 is past the second deadline of 500 but short of the first, at 1000.
  clock.Advance(501);
  EXPECT_FALSE(first.Resume());
  EXPECT_TRUE(second.Resume());
  ready = true;
  EXPECT_TRUE(first.Resume());
  EXPECT_TRUE(first.Resume()) << "an ended fiber stays ended";
  EXPECT_TRUE(firstCame);
  EXPECT_FALSE(secondCame);
  EXPECT_EQ(steps, (std::vector<std::string>{"first waits", "second waits", "second ends", "first ends"}));
  EXPECT_EQ(TFiber::Current(), nullptr);
}

TEST(Fiber, AFiberThatNeverWaitsEndsInItsFirstRun) {
  int runs = 0;
  TFiber fiber([&] { ++runs; });
  // Building a fiber doesn't run its function; the first Resume does.
  EXPECT_FALSE(fiber.Finished());
  EXPECT_TRUE(fiber.Resume());
  EXPECT_TRUE(fiber.Finished());
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace dalu::server
