#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/forms/prompts.h"
#include "shell/mdi_child_params.h"
#include "shell/password_login.h"

class QWidget;

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::shell {

class TMdiCommander;

// The main window's three roads that start with a login: the login on a
// controller (LoginClick) and the offline open of a configuration file
// (Offline1Click), which lead to a commander, and the package launch
// (RunPackage), which leads to the package installer.
// A model reaches the main window's ChildParams only together with the new
// commander that owns it; a model that opens no commander is freed and
// ChildParams keeps the previous one.
class TLoginRoads {
public:
  struct Setup {
    // The main window's table of commanders, indexed by device index.
    std::span<TMdiCommander*> commanders;
    TMdiChildParams* childParams = nullptr;
    // The ID the login proposes and the level of offline editing.
    std::function<std::string()> loginIdText;
    // The commanders' owner (the main window).
    QWidget* owner = nullptr;
    // The logoff callback every commander gets (the main window's
    // CommanderClosed).
    std::function<void(std::uint8_t deviceIndex)> commanderClosed;
    // The login dialog's Login.
    std::function<LoginResult(const std::string& id, std::unique_ptr<parameters::TDeviceServices>& services)> login;
    // A new, empty parameter model (for the offline open).
    std::function<std::unique_ptr<parameters::TDeviceServices>()> newModel;
    // The main window's open dialog of configuration files.
    forms::FileDialog openDialog;
    // Enables or disables the menu item "&Login..." (disabled while a login
    // runs).
    std::function<void(bool enabled)> enableLoginItem;
    // Enables or disables the menu item "&Install Package" (disabled while a
    // package launch runs).
    std::function<void(bool enabled)> enableInstallItem;
    // Runs the package installer with that open dialog for the device.
    std::function<void(const forms::FileDialog& dialog, std::uint8_t deviceIndex)> install;
  };

  // What the two installer menu commands prepare for the launch.
  struct TPackageLaunch {
    std::string Extension;
    std::string Filter;
    std::string Title;
    std::string LoginId;
  };

  explicit TLoginRoads(Setup setup);

  // The login on a controller: the dialog, the release question, then the
  // commander of that device (or the one it has already, raised).
  void LoginClick();
  // A configuration file opened at LoginIdText's level with its commander
  // (there is one offline commander at most).
  void Offline1Click();
  // A login with the launch's ID, then the installer for that device, unless
  // it has a commander already. The login's model lives until the
  // installation has ended.
  void RunPackage(const TPackageLaunch& launch);

private:
  // A device with a commander already: the refusal shown and that commander
  // brought to the front.
  bool RefusedAsLoggedIn(std::uint8_t deviceIndex) const;
  // The controller's software version asks for another PC release and the
  // user does not want to go on.
  bool ReleaseDeclined(parameters::TDeviceServices& model) const;
  void OpenOfflineFile(const std::string& fileName);
  // The commander of the model's device, owning the model; nil when its
  // construction failed (shown already).
  TMdiCommander* OpenCommander(std::unique_ptr<parameters::TDeviceServices> model, const std::string& fileName);
  TMdiCommander*& CommanderAt(std::uint8_t deviceIndex) const;

  Setup setup_;
};

// "You are already logged in on COM1!", "... on CAN-ID 5!".
std::string AlreadyLoggedInMessage(std::uint8_t deviceIndex);

}  // namespace dalu::shell
