#pragma once

#include <memory>

#include "shell/password_login.h"

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::shell {

// A new, empty parameter model on the program's device interface: the
// model of a login or of an offline open.
std::unique_ptr<parameters::TDeviceServices> NewProgramModel();

// What the program's login dialog works with: the devices that the device
// interface lists, models on it, and the installation's install password
// (SECRETS.INI, read at each check).
TPasswordLogin::Setup ProgramLoginSetup();

}  // namespace dalu::shell
