#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

namespace dalu::devicelink {
class ListBoxItems;
}
namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::shell {

// The server named no controller.
class EDeviceNotAvailable : public rtl::Exception {
public:
  EDeviceNotAvailable() : rtl::Exception("No device available. Connect device!") {}
};

// What the login shows and reads: the login dialog (TPasswordDlg), or a
// test's view.
class TPasswordView {
public:
  virtual ~TPasswordView() = default;

  virtual void SetUserId(const std::string& id) = 0;
  virtual std::string UserId() const = 0;
  virtual void SetPassword(const std::string& password) = 0;
  virtual std::string Password() const = 0;
  virtual void FocusPassword() = 0;
  // DeviceCombo gets these lines, the first one selected.
  virtual void SetDeviceLines(const std::vector<std::string>& lines) = 0;
  // The selected DeviceCombo line (empty when none is).
  virtual std::string SelectedDeviceLine() const = 0;
  // Shows the dialog modally; true when it ended with OK.
  virtual bool ShowModal() = 0;
};

enum class LoginResult { LoggedIn = 1, Cancelled = 2 };

// What the user gave when OK was pressed. The typed texts are copied then:
// opening the model pumps events, and another login command may fill the
// same dialog meanwhile.
struct TLoginEntry {
  std::string UserId;
  std::string Password;
  std::uint8_t Device = 0;
};

// The login of the login dialog: the device list, the loop that shows the
// dialog until a password passes or the user cancels, and the password
// check of each level. One login runs at a time.
class TPasswordLogin {
public:
  struct Setup {
    // Adds the display line of every known device (the device interface's
    // GetDeviceNames).
    std::function<void(devicelink::ListBoxItems& list)> deviceNames;
    // A new, empty parameter model on the program's device link.
    std::function<std::unique_ptr<parameters::TDeviceServices>()> newModel;
    // Whether a text is the installation's install password.
    std::function<bool(const std::string& text)> isInstallPassword;
  };

  TPasswordLogin(TPasswordView& view, Setup setup);

  // Shows the dialog with `id` proposed until a login succeeds (LoggedIn:
  // `services` holds the new, opened model) or the user cancels (Cancelled,
  // `services` untouched). A failure is shown and ends the login as
  // cancelled; so does a login while another one runs (with the plain beep).
  LoginResult Login(const std::string& id, std::unique_ptr<parameters::TDeviceServices>& services);

  // DeviceCombo from the device interface, sorted; EDeviceNotAvailable when
  // no device is known.
  void FillDeviceList();
  // The device index of the selected DeviceCombo line (its first two
  // characters, hexadecimal).
  std::uint8_t GetDeviceNumber() const;
  // The level of the entry's ID gets its masks on the model, then the
  // password is compared exactly; a refusal is shown and empties the field
  // at fault. A model without the level's password parameter raises.
  bool CheckPassword(parameters::TDeviceServices& services, const TLoginEntry& entry);

  bool Busy() const { return busy_; }

private:
  // One pass: the model of the device that the entry names, opened for its
  // level.
  std::unique_ptr<parameters::TDeviceServices> OpenModel(const TLoginEntry& entry) const;

  TPasswordView& view_;
  Setup setup_;
  bool busy_ = false;
};

}  // namespace dalu::shell
