/*
 * Runs a step function from a single-shot timer, which is armed again after each step according to
 * the step's result.
 */
#include "platform/forms/idle_handler.h"

#include <utility>

#include "platform/forms/exception_barrier.h"
#include "platform/rtl/flag_guard.h"

namespace dalu::forms {

IdleHandler::IdleHandler(std::function<IdleResult()> step, int slowTickMs)
    : step_(std::move(step)), slowTickMs_(slowTickMs) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { RunStep(); });
}

void IdleHandler::Start() {
  active_ = true;
  // When a step calls Start, the timer is left alone: RunStep decides about it from the step's
  // result.
  if (!running_) timer_.start(0);
}

void IdleHandler::Stop() {
  active_ = false;
  timer_.stop();
}

void IdleHandler::RunStep() {
  if (!active_ || running_) return;
  // Keeps this value when the step throws, because the assignment inside Guarded is then never
  // reached.
  IdleResult result = IdleResult::Waiting;
  {
    rtl::FlagGuard running(running_);
    ++steps_;
    Guarded([&] { result = step_(); });
  }
  // The step itself may have called Stop.
  if (!active_) return;
  switch (result) {
    case IdleResult::More: timer_.start(0); break;
    case IdleResult::Waiting: timer_.start(slowTickMs_); break;
    case IdleResult::Done: active_ = false; break;
  }
}

}  // namespace dalu::forms
