/*
 * Runs a login from the device list to a model whose password has passed. Login fills the view
 * once, then repeats a pass: show the dialog, copy the entry, open a new model for the chosen
 * device, check the password. The caller's pointer is set only after the check passes; a refused
 * model is dropped and the dialog comes back. An exception from any of these steps is shown and
 * ends the login as cancelled.
 */
#include "shell/password_login.h"

#include <algorithm>
#include <cctype>

#include "devicelink/list_box.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/hourglass_cursor.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/flag_guard.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/string_list.h"
#include "shell/user_levels.h"

namespace dalu::shell {
namespace {

using parameters::TDeviceServices;

bool TextLess(const std::string& a, const std::string& b) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

// The dialog's hidden list box that collects the device lines: sorted
// without regard to case once asked, each line once.
class TDeviceLines : public devicelink::ListBoxItems {
public:
  void SetSorted(bool sorted) override {
    sorted_ = sorted;
    if (sorted_) std::stable_sort(lines_.begin(), lines_.end(), TextLess);
  }
  // Compares without regard to case, like the sort order. Add does not look for duplicates itself,
  // so a caller that wants each line once has to ask here first.
  int IndexOf(const std::string& text) const override {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (rtl::SameText(lines_[i], text)) return static_cast<int>(i);
    }
    return -1;
  }
  void Add(const std::string& text) override {
    // upper_bound needs lines already in TextLess order, which SetSorted(true) establishes. A text
    // equal to a present one goes after it; an unsorted list just appends.
    const auto at = sorted_ ? std::upper_bound(lines_.begin(), lines_.end(), text, TextLess) : lines_.end();
    lines_.insert(at, text);
  }
  void Delete(int index) override { lines_.erase(lines_.begin() + index); }

  const std::vector<std::string>& Lines() const { return lines_; }

private:
  bool sorted_ = false;
  std::vector<std::string> lines_;
};

// A description without the level's password would let nobody in, or
// anybody: it is refused as a fault of the description.
std::string ControllerPassword(TDeviceServices& services, std::uint16_t passwordId) {
  // A model without a factory is treated like one whose tree lacks the parameter. For the ID 42
  // the message names $002A.
  parameters::TParameter* parameter =
      services.Factory() != nullptr ? services.Factory()->FindParameter(passwordId) : nullptr;
  if (parameter == nullptr)
    throw rtl::Exception(rtl::Format("Missing parameter $%4.4X in the parameter tree", passwordId));
  return parameter->GetText();
}

}  // namespace

TPasswordLogin::TPasswordLogin(TPasswordView& view, Setup setup) : view_(view), setup_(std::move(setup)) {}

LoginResult TPasswordLogin::Login(const std::string& id, std::unique_ptr<TDeviceServices>& services) {
  // The modal dialog pumps events, so a second login command can arrive here while the first still
  // waits. It must not touch the fields the first one is using.
  if (busy_) {
    forms::Beep(forms::BeepKind::Default);
    return LoginResult::Cancelled;
  }
  const rtl::FlagGuard guard(busy_);
  try {
    view_.SetUserId(id);
    view_.FocusPassword();
    // Done once per login, not per pass, so the chosen device survives a refused attempt.
    FillDeviceList();
    // Each pass's model is freed before the dialog shows again.
    while (view_.ShowModal()) {
      const TLoginEntry entry{view_.UserId(), view_.Password(), GetDeviceNumber()};
      std::unique_ptr<TDeviceServices> model = OpenModel(entry);
      if (CheckPassword(*model, entry)) {
        services = std::move(model);
        return LoginResult::LoggedIn;
      }
    }
  } catch (...) {
    forms::ShowError(forms::MessageOf(std::current_exception()));
  }
  return LoginResult::Cancelled;
}

void TPasswordLogin::FillDeviceList() {
  TDeviceLines lines;
  setup_.deviceNames(lines);
  if (lines.Lines().empty()) throw EDeviceNotAvailable();
  view_.SetDeviceLines(lines.Lines());
  view_.SetPassword("");
}

std::uint8_t TPasswordLogin::GetDeviceNumber() const {
  // The "$" prefix makes StrToInt read hexadecimal: a line starting with "0A" gives "$0A", that is
  // 10. Two digits reach at most 255, so the cast loses nothing.
  return static_cast<std::uint8_t>(rtl::StrToInt("$" + view_.SelectedDeviceLine().substr(0, 2)));
}

// The install level loads no parameter tree: only memory, flash and program
// operations follow it.
std::unique_ptr<TDeviceServices> TPasswordLogin::OpenModel(const TLoginEntry& entry) const {
  const forms::HourglassCursor hourglass;
  std::unique_ptr<TDeviceServices> model = setup_.newModel();
  // An unknown ID has no level and takes the ordinary open; CheckPassword refuses it afterwards.
  const TUserLevel* level = FindUserLevel(entry.UserId);
  if (level != nullptr && level->IsInstall())
    model->SetPortOpen(entry.Device);
  else
    model->OpenDevice(entry.Device);
  return model;
}

bool TPasswordLogin::CheckPassword(TDeviceServices& services, const TLoginEntry& entry) {
  const TUserLevel* level = FindUserLevel(entry.UserId);
  if (level == nullptr) {
    forms::ShowMessage("Unknown User ID!");
    view_.SetUserId("");
    return false;
  }
  // The masks are set before the password parameter is looked up and stay set on a mismatch; Login
  // then discards the model.
  services.SetAccessMasks(level->ReadMask, level->WriteMask);
  // Without an isInstallPassword function the install level is refused. The other levels compare
  // with the text held in the opened device's parameters, so OpenModel has to run first.
  const bool matches = level->IsInstall() ? setup_.isInstallPassword && setup_.isInstallPassword(entry.Password)
                                          : ControllerPassword(services, level->PasswordId) == entry.Password;
  if (!matches) {
    forms::ShowMessage("Logon failure: wrong password!");
    view_.SetPassword("");
  }
  return matches;
}

}  // namespace dalu::shell
