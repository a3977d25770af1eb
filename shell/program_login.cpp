/*
 * Connects the login to the program's one device interface by supplying the three functions that
 * the login logic calls: list the devices, make a model, test the install password.
 */
#include "shell/program_login.h"

#include "devicelink/device_interface.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "platform/rtl/exception.h"
#include "shell/access_secrets.h"

namespace dalu::shell {
namespace {

// Over the program's DeviceInterface, looked up at every call.
parameters::DeviceInterfaceLink& ProgramLink() {
  // Made at the first call and kept until the program ends; the models made here all use this one
  // link.
  static parameters::DeviceInterfaceLink link;
  return link;
}

void ProgramDeviceNames(devicelink::ListBoxItems& list) {
  // Checked when the list is asked for, not when the setup is built. During a login the exception
  // is shown and the login ends as cancelled.
  if (devicelink::DeviceInterface == nullptr) throw rtl::Exception("Device interface not open");
  devicelink::DeviceInterface->GetDeviceNames(list);
}

}  // namespace

std::unique_ptr<parameters::TDeviceServices> NewProgramModel() {
  return std::make_unique<parameters::TDeviceServices>(ProgramLink());
}

TPasswordLogin::Setup ProgramLoginSetup() {
  return {ProgramDeviceNames, NewProgramModel,
          [](const std::string& text) { return TAccessSecrets::LoadInstalled().IsInstallPassword(text); }};
}

}  // namespace dalu::shell
