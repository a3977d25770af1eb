/*
 * Runs step functions through IdleHandler on the Qt event loop and checks how the IdleResult of
 * one step decides when, or whether, the next one comes. The tests pump the loop with PumpFor when
 * they wait for the handler to end, and with PumpRealTime when a stretch of time has to pass.
 * Steps() and Active() then give the outcome.
 */
#include "platform/forms/idle_handler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/forms/exception_barrier.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/exception.h"

namespace dalu::forms {
namespace {

// Real time, so that the slow tick can be told from a spin.
void PumpRealTime(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

TEST(IdleHandler, RunsStepsBackToBackUntilDoneThenStops) {
  std::vector<IdleResult> script = {IdleResult::More, IdleResult::More, IdleResult::Done};
  std::size_t next = 0;
  IdleHandler idle([&] { return script.at(next++); });
  idle.Start();
  EXPECT_TRUE(PumpFor([&] { return !idle.Active(); }, 5'000));
  // Pumps on after Done so that a surplus step would show; next is 3 by then, where script.at
  // throws.
  PumpRealTime(100);
  EXPECT_EQ(idle.Steps(), 3);
}

TEST(IdleHandler, WaitingStepsRunAtTheSlowTickNotInASpin) {
  IdleHandler idle([] { return IdleResult::Waiting; }, 50);
  idle.Start();
  PumpRealTime(500);
  idle.Stop();
  // About ten at 50 ms; a spin would run thousands.
  EXPECT_GE(idle.Steps(), 3);
  EXPECT_LE(idle.Steps(), 12);
}

TEST(IdleHandler, AStepThatPumpsIsNotEnteredAgainFromInside) {
  int depth = 0;
  int deepest = 0;
  // The step asks its own handler for the count, but idle does not exist yet when the lambda is
  // written, so the pointer is set before Start.
  IdleHandler* self = nullptr;
  IdleHandler idle([&] {
    ++depth;
    deepest = std::max(deepest, depth);
    // Gives the loop 100 ms inside the step to enter it again, which would take depth to 2.
    PumpRealTime(100);
    --depth;
    // A total of 3 needs a step to be counted before its body runs: the calls then read 1, 2 and
    // 3, and the third answers Done.
    return self->Steps() < 3 ? IdleResult::More : IdleResult::Done;
  });
  self = &idle;
  idle.Start();
  EXPECT_TRUE(PumpFor([&] { return !idle.Active(); }, 10'000));
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(idle.Steps(), 3);
}

TEST(IdleHandler, AnErrorGoesToTheBarrierAndTheStepsGoOn) {
  std::vector<std::string> shown;
  const ErrorHandler previous = SetErrorHandler([&](const std::string& message) { shown.push_back(message); });
  int calls = 0;
  IdleHandler idle(
      [&] {
        // The first call throws and so returns no IdleResult; the handler has to stay active for
        // the second.
        if (++calls == 1) throw rtl::Exception("Device interface not open");
        return IdleResult::Done;
      },
      5);
  idle.Start();
  EXPECT_TRUE(PumpFor([&] { return !idle.Active(); }, 5'000));
  // The handler refers to the local shown, so it is taken off before the test returns.
  SetErrorHandler(previous);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(shown, std::vector<std::string>{"Device interface not open"});
}

TEST(IdleHandler, StopInsideAStepEndsTheHandlerAndStartRevivesIt) {
  IdleHandler* self = nullptr;
  IdleHandler idle([&] {
    self->Stop();
    return IdleResult::More;
  });
  self = &idle;
  idle.Start();
  PumpRealTime(100);
  // Stop outweighs the More that the same step returns afterwards.
  EXPECT_EQ(idle.Steps(), 1);
  EXPECT_FALSE(idle.Active());
  idle.Start();
  PumpRealTime(100);
  EXPECT_EQ(idle.Steps(), 2);
}

}  // namespace
}  // namespace dalu::forms
