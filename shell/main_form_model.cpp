#include "shell/main_form_model.h"

#include <exception>
#include <utility>

#include "parameters/device_services.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/message_pump.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/flag_guard.h"
#include "shell/abstract_mdi_child.h"

namespace dalu::shell {
namespace {

// Runs `body`; an error is shown as a window shows it and does not stop
// the caller.
void ShowingErrors(const std::function<void()>& body) {
  try {
    body();
  } catch (...) {
    forms::ShowError(forms::MessageOf(std::current_exception()));
  }
}

}  // namespace

TMainFormModel::TMainFormModel(Hooks hooks) : hooks_(std::move(hooks)) {}

void TMainFormModel::ApplySettings(const TStartupSettings& settings) {
  LoginIdText = settings.LoginIdText;
  FlashBase = settings.FlashBase;
}

void TMainFormModel::AppIdle(bool& done) {
  done = false;
  if (idleBusy_) return;
  rtl::FlagGuard busy(idleBusy_);
  switch (idleState_) {
    case IdleStates::OpeningLink:
      if (hooks_.OpenStep()) idleState_ = IdleStates::LoadingPaths;
      break;
    case IdleStates::LoadingPaths:
      if (hooks_.LoadPaths()) {
        idleState_ = IdleStates::Running;
        hooks_.FreeSplash();
        hooks_.ShowMaximized();
      }
      break;
    case IdleStates::Running:
      done = true;
      break;
  }
}

forms::IdleResult TMainFormModel::IdleStep() {
  bool done = false;
  ShowingErrors([&] { AppIdle(done); });
  if (done) return forms::IdleResult::Done;
  return idleState_ == IdleStates::OpeningLink ? forms::IdleResult::Waiting : forms::IdleResult::More;
}

void TMainFormModel::UpdateTimerTimer() {
  if (updateBusy_) return;
  UpdateChildren();
  if (forms::PumpDepth() == 0 && hooks_.DrainPool) hooks_.DrainPool();
}

// A window closed inside another window's update (its wait pumps events)
// is freed later by the event loop; its guard reads nil by then.
void TMainFormModel::UpdateChildren() {
  rtl::FlagGuard busy(updateBusy_);
  for (const QPointer<TAbstractMdiChild>& child : hooks_.Children()) {
    if (child != nullptr) ShowingErrors([&] { child->Update(); });
  }
}

void TMainFormModel::CommanderClosed(std::uint8_t deviceIndex) {
  Commanders[deviceIndex] = nullptr;
  // The commander owned the model of its login; the windows that the main
  // window creates must not be given it any more.
  if (ChildParams.Services != nullptr && ChildParams.Services->Port() == deviceIndex) {
    ChildParams.Services = nullptr;
    ChildParams.FileName.clear();
  }
}

bool TMainFormModel::Activate() { return !std::exchange(activated_, true); }

}  // namespace dalu::shell
