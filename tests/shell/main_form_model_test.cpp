/*
 * Drives the main window's model without a window: the start-up sequence is stepped by idle calls,
 * and the update cycle by timer ticks. Fakes supplies the hooks, which log or count the model's
 * calls and hand it the list of tool windows that Windows fills. The hooks point back into their
 * Fakes object, so it must be declared before the model and outlive it. Several tests call the
 * model again from inside one of its own hooks or updates, because waits that pump messages make
 * this happen in the program.
 */
#include "shell/main_form_model.h"

#include <utility>

#include <gtest/gtest.h>

#include <QApplication>

#include "parameters/device_services.h"
#include "platform/forms/message_pump.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "tests/parameters/fake_device_link.h"
#include "tests/shell/stand_in_window.h"

namespace dalu::shell {
namespace {

using stand_in::TStandInForm;
using States = TMainFormModel::IdleStates;

// The hooks as fakes that log what the sequence and the cycle do.
struct Fakes {
  std::vector<std::string> log;
  // The hook decrements first and then tests for a negative value: from 2 it goes 1, 0, -1, so the
  // third call opens. A start value of 0 opens on the first call that gets as far as the
  // decrement.
  int openStepsUntilOpen = 2;
  // Runs after the log entry and before the decrement, so a throw from here is logged but uses up
  // no step.
  std::function<void()> duringOpenStep;
  bool pathsLoaded = false;
  std::vector<QPointer<TAbstractMdiChild>> children;
  int drains = 0;

  // The hooks are given by position: open step, load paths, free splash, maximise, list of
  // children, drain. The list is returned as a copy of QPointers, so a window freed during a cycle
  // turns null in the model's copy too.
  TMainFormModel::Hooks Hooks() {
    return {[this] {
              log.push_back("open step");
              if (duringOpenStep) duringOpenStep();
              return --openStepsUntilOpen < 0;
            },
            [this] {
              log.push_back("load paths");
              // The first call returns false and each later one true, so loading the paths takes
              // two steps.
              return std::exchange(pathsLoaded, true);
            },
            [this] { log.push_back("free splash"); }, [this] { log.push_back("maximise"); },
            [this] { return children; }, [this] { ++drains; }};
  }
};

TEST(MainFormModel, TheStartUpOpensTheLinkLoadsThePathsThenFreesTheSplashAndMaximises) {
  Fakes fakes;
  TMainFormModel model(fakes.Hooks());
  std::vector<forms::IdleResult> results;
  bool done = false;
  // The limit of ten ends the loop if the sequence never reports Done.
  while (!done && results.size() < 10) {
    results.push_back(model.IdleStep());
    done = results.back() == forms::IdleResult::Done;
  }
  using R = forms::IdleResult;
  // Two open steps wait, the third opens, and two steps load the paths before the end. Six results
  // stand against seven log entries, since one of the steps makes two hook calls.
  EXPECT_EQ(results, (std::vector<R>{R::Waiting, R::Waiting, R::More, R::More, R::More, R::Done}));
  EXPECT_EQ(fakes.log, (std::vector<std::string>{"open step", "open step", "open step", "load paths", "load paths",
                                                 "free splash", "maximise"}));
  EXPECT_EQ(model.IdleState(), States::Running);
  bool again = false;
  // Once Running, an idle call reports done and touches no hook, so the log stays at seven
  // entries.
  model.AppIdle(again);
  EXPECT_TRUE(again);
  EXPECT_EQ(fakes.log.size(), 7u);
}

TEST(MainFormModel, ANestedIdleCallDoesNothingAndIsNotDone) {
  Fakes fakes;
  TMainFormModel model(fakes.Hooks());
  // Both flags start as true, so finding false proves that AppIdle wrote them.
  bool nestedDone = true;
  fakes.duringOpenStep = [&] {
    EXPECT_TRUE(model.IdleBusy());
    model.AppIdle(nestedDone);
  };
  bool done = true;
  model.AppIdle(done);
  EXPECT_FALSE(done);
  EXPECT_FALSE(nestedDone);
  EXPECT_EQ(fakes.log, std::vector<std::string>{"open step"});
  EXPECT_FALSE(model.IdleBusy());
}

TEST(MainFormModel, AnOpenStepThatRaisesIsShownAndTheSequenceGoesOn) {
  forms::ScriptedPrompts prompts;
  Fakes fakes;
  // The first step throws before the decrement and leaves the count at 0. The second brings it to
  // -1, which counts as open and moves the model on to LoadingPaths.
  fakes.openStepsUntilOpen = 0;
  int raises = 1;
  fakes.duringOpenStep = [&] {
    if (raises-- > 0) throw rtl::Exception("client timeout");
  };
  TMainFormModel model(fakes.Hooks());
  // The error is shown inside IdleStep, so the answer has to be queued beforehand.
  prompts.Answer(forms::Button::Ok);
  EXPECT_EQ(model.IdleStep(), forms::IdleResult::Waiting);
  // The busy mark must be cleared when a step throws; left set, it would make each later idle call
  // count as nested and stop the start-up.
  EXPECT_FALSE(model.IdleBusy());
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: client timeout [OK]"}));
  EXPECT_EQ(model.IdleStep(), forms::IdleResult::More);
  EXPECT_EQ(model.IdleState(), States::LoadingPaths);
}

// Three stand-in tool windows in the frame's order.
struct Windows {
  // The windows have no owner, so this struct deletes them. The children list gets them in array
  // order, which is the order of the update cycle.
  Windows(Fakes& fakes) {
    for (auto& window : windows) {
      window = new TStandInForm(nullptr, {});
      fakes.children.emplace_back(window);
    }
  }
  ~Windows() {
    // A window freed during a test has a null pointer here, and deleting null does nothing.
    for (auto& window : windows) delete window.data();
  }
  // A window that no longer exists is reported as -1, which keeps it apart from one that was never
  // updated, 0.
  std::vector<int> Updates() const {
    std::vector<int> counts;
    for (const auto& window : windows) counts.push_back(window ? window->updates : -1);
    return counts;
  }
  std::array<QPointer<TStandInForm>, 3> windows;
};

TEST(MainFormModel, EachTickUpdatesEveryWindowOnceThenDrainsThePool) {
  Fakes fakes;
  Windows windows(fakes);
  TMainFormModel model(fakes.Hooks());
  model.UpdateTimerTimer();
  model.UpdateTimerTimer();
  EXPECT_EQ(windows.Updates(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(fakes.drains, 2);
  EXPECT_FALSE(model.UpdateBusy());
}

TEST(MainFormModel, ATickInsideAWaitOfAnUpdateUpdatesNothingAgainAndDoesNotDrain) {
  Fakes fakes;
  Windows windows(fakes);
  TMainFormModel model(fakes.Hooks());
  windows.windows[1]->onUpdate = [&] {
    // The update waits for a reply; the timer ticks inside the wait.
    QTimer::singleShot(0, [&] { model.UpdateTimerTimer(); });
    // The condition is never true, so the pump runs its full time and the queued tick fires while
    // the second window is still updating. The one drain counted belongs to the outer tick.
    forms::PumpFor([] { return false; }, 20);
  };
  model.UpdateTimerTimer();
  EXPECT_EQ(windows.Updates(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(fakes.drains, 1);
}

// There are no windows here, so only the drain is in question: the tick that fires inside the pump
// skips it, and the one called directly afterwards does it.
TEST(MainFormModel, ATickThatComesInsideAnotherWaitDoesNotDrain) {
  Fakes fakes;
  TMainFormModel model(fakes.Hooks());
  QTimer::singleShot(0, [&] { model.UpdateTimerTimer(); });
  forms::PumpFor([] { return false; }, 20);
  EXPECT_EQ(fakes.drains, 0);
  model.UpdateTimerTimer();
  EXPECT_EQ(fakes.drains, 1);
}

TEST(MainFormModel, AWindowFreedDuringTheCycleIsPassedOver) {
  Fakes fakes;
  Windows windows(fakes);
  TMainFormModel model(fakes.Hooks());
  windows.windows[0]->onUpdate = [&] {
    // Closed by the user inside the first window's wait; the event loop
    // frees it before the cycle reaches it.
    windows.windows[1]->deleteLater();
    // Delivers the posted deletion at once, so the second window is gone while the cycle is still
    // at the first.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  model.UpdateTimerTimer();
  EXPECT_EQ(windows.Updates(), (std::vector<int>{1, -1, 1}));
}

TEST(MainFormModel, AnUpdateThatRaisesIsShownTheOthersStillUpdateAndTheNextTickToo) {
  forms::ScriptedPrompts prompts;
  Fakes fakes;
  Windows windows(fakes);
  TMainFormModel model(fakes.Hooks());
  windows.windows[0]->onUpdate = [] { throw rtl::Exception("Device interface not open"); };
  prompts.Answer(forms::Button::Ok);
  model.UpdateTimerTimer();
  // The update that threw is counted as well, and the two windows after it still get theirs.
  EXPECT_EQ(windows.Updates(), (std::vector<int>{1, 1, 1}));
  EXPECT_FALSE(model.UpdateBusy());
  EXPECT_FALSE(windows.windows[0]->Busy());
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Device interface not open"});
  // Only one answer was queued, so the first window must stop raising before the second tick.
  windows.windows[0]->onUpdate = nullptr;
  model.UpdateTimerTimer();
  EXPECT_EQ(windows.Updates(), (std::vector<int>{2, 2, 2}));
}

TEST(MainFormModel, AClosedCommanderTakesItsModelAwayFromTheMainWindowsWindows) {
  Fakes fakes;
  TMainFormModel model(fakes.Hooks());
  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices com1(link);
  com1.SetPortOpen(1);
  parameters::TDeviceServices can5(link);
  can5.SetPortOpen(133);
  model.ChildParams.Services = &can5;
  // The argument is the closed commander's port. The current model is open on 133, so closing port
  // 1 leaves it in place and closing 133 clears it.
  model.CommanderClosed(1);
  EXPECT_EQ(model.ChildParams.Services, &can5);
  model.CommanderClosed(133);
  EXPECT_EQ(model.ChildParams.Services, nullptr);
}

// Activate returns true on its first call only, so a caller can hang work on it that must run
// once.
TEST(MainFormModel, OnlyTheFirstActivationCounts) {
  Fakes fakes;
  TMainFormModel model(fakes.Hooks());
  EXPECT_FALSE(model.Activated());
  EXPECT_TRUE(model.Activate());
  EXPECT_FALSE(model.Activate());
  EXPECT_TRUE(model.Activated());
}

}  // namespace
}  // namespace dalu::shell
