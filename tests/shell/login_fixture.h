#pragma once

// What the login tests share: a view that answers each show of the login
// dialog from a script, a fake controller of the 100KX04 fixture behind the
// models, and the installation's secrets written as the tool writes them.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/device_list.h"
#include "parameters/device_services.h"
#include "shell/password_login.h"
#include "tests/parameters/fake_device_link.h"

namespace dalu::shell::test {

// One show of the dialog: what the user types (nothing: the field is left
// as shown), the device line chosen, and whether OK or Cancel ends it.
struct DialogPass {
  std::optional<std::string> userId;
  std::optional<std::string> password;
  bool ok = true;
  std::optional<int> deviceIndex;
};

inline DialogPass Ok(std::string userId, std::string password) {
  return DialogPass{std::move(userId), std::move(password), true, std::nullopt};
}
inline DialogPass Cancel() { return DialogPass{std::nullopt, std::nullopt, false, std::nullopt}; }

// What a show found in the dialog's fields.
struct ShownFields {
  std::string userId;
  std::string password;
  bool operator==(const ShownFields&) const = default;
};

class ScriptedView : public TPasswordView {
public:
  void SetUserId(const std::string& id) override { userId = id; }
  std::string UserId() const override { return userId; }
  void SetPassword(const std::string& text) override { password = text; }
  std::string Password() const override { return password; }
  void FocusPassword() override { passwordFocused = true; }
  void SetDeviceLines(const std::vector<std::string>& shownLines) override {
    lines = shownLines;
    selected = lines.empty() ? -1 : 0;
  }
  std::string SelectedDeviceLine() const override { return selected < 0 ? "" : lines[selected]; }
  bool ShowModal() override;

  std::deque<DialogPass> passes;
  std::vector<ShownFields> shown;
  std::string userId = "User";
  std::string password;
  bool passwordFocused = false;
  std::vector<std::string> lines;
  int selected = -1;
};

// A fake controller whose reads can run a test's code (what the user does
// while the model is being opened and the events are pumped).
class HookedDeviceLink : public parameters::test::FakeDeviceLink {
public:
  uint32_t ReadValue(uint8_t node, uint32_t address) override;

  std::function<void()> onRead;
};

class LoginFixture {
public:
  static constexpr const char* kInstallPassword = "k9z";
  static constexpr const char* kDeveloperCode = "Dev-Code";
  // The simulated controller's passwords (parameters 0xC043 to 0xC045).
  static constexpr const char* kUserPassword = "user";
  static constexpr const char* kServicePassword = "serv1ce";
  static constexpr const char* kDeveloperPassword = "Dev-2026";

  LoginFixture();

  TPasswordLogin::Setup LoginSetup();
  // SECRETS.INI in the program directory with the install password (and
  // the developer code), as scripts/set-secret writes it.
  static void WriteSecrets(bool withInstallPassword = true);
  // "salt:hash" of a text, computed here on its own.
  static std::string SaltedHash(const std::string& saltHex, const std::string& text);

  HookedDeviceLink link;
  devicelink::TDeviceList devices;
  int modelsMade = 0;
};

}  // namespace dalu::shell::test
