/*
 * Takes a login or a configuration file from the menu click to an open commander, and a package
 * launch to the installer. Each road keeps its model in a local unique_ptr, so an early return or
 * an exception frees it. OpenCommander is where a model passes to a window, and only after that
 * are the commander table and the child parameters updated. The table is shared with the main
 * window and is consulted before a commander is opened, which keeps one commander to a device
 * index.
 */
#include "shell/login_roads.h"

#include <optional>

#include "parameters/configuration_file.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_errors.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/hourglass_cursor.h"
#include "platform/rtl/exception.h"
#include "shell/commander_bar.h"
#include "shell/mdi_commander.h"
#include "shell/release_compat.h"

namespace dalu::shell {
namespace {

using parameters::TDeviceServices;

// The controller's software version text.
constexpr std::uint16_t kSoftwareVersionParameter = 7;

// Gives the login menu item back on every way out of the login.
class TItemDisabled {
public:
  explicit TItemDisabled(const std::function<void(bool)>& enable) : enable_(enable) {
    if (enable_) enable_(false);
  }
  ~TItemDisabled() {
    if (enable_) enable_(true);
  }
  TItemDisabled(const TItemDisabled&) = delete;
  TItemDisabled& operator=(const TItemDisabled&) = delete;

private:
  // A reference, not a copy: the function lives in setup_, which outlasts the guard on the
  // caller's stack.
  const std::function<void(bool)>& enable_;
};

}  // namespace

std::string AlreadyLoggedInMessage(std::uint8_t deviceIndex) {
  return "You are already logged in on " + DeviceName(deviceIndex) + "!";
}

TLoginRoads::TLoginRoads(Setup setup) : setup_(std::move(setup)) {
  // The span does not check its indexes, so its size must exceed PortOffline before CommanderAt
  // may be called with it.
  if (setup_.commanders.size() <= parameters::PortOffline || setup_.childParams == nullptr)
    throw rtl::Exception("The login needs the table of commanders and the child parameters");
}

void TLoginRoads::LoginClick() {
  const TItemDisabled loginItem(setup_.enableLoginItem);
  std::unique_ptr<TDeviceServices> model;
  if (setup_.login(setup_.loginIdText(), model) != LoginResult::LoggedIn) return;
  if (ReleaseDeclined(*model)) return;
  const std::uint8_t index = model->Port();
  // On a refusal the new model is freed by the return, and the existing commander keeps its own.
  if (RefusedAsLoggedIn(index)) return;
  // Set after the last question, so the hourglass covers just the opening of the commander.
  const forms::HourglassCursor hourglass;
  OpenCommander(std::move(model), "");
}

bool TLoginRoads::RefusedAsLoggedIn(std::uint8_t deviceIndex) const {
  TMdiCommander* existing = CommanderAt(deviceIndex);
  if (existing == nullptr) return false;
  forms::ShowMessage(AlreadyLoggedInMessage(deviceIndex));
  existing->BringToFront();
  return true;
}

void TLoginRoads::RunPackage(const TPackageLaunch& launch) {
  const TItemDisabled installItem(setup_.enableInstallItem);
  std::unique_ptr<TDeviceServices> model;
  if (setup_.login(launch.LoginId, model) != LoginResult::LoggedIn) return;
  const std::uint8_t index = model->Port();
  if (RefusedAsLoggedIn(index)) return;
  setup_.install({launch.Title, launch.Filter, 1, launch.Extension, {}, {}}, index);
}

// False means go on. A model without a factory, without the version parameter or with a version
// that calls for no other release raises no question; otherwise every answer but Yes declines.
bool TLoginRoads::ReleaseDeclined(TDeviceServices& model) const {
  if (model.Factory() == nullptr) return false;
  parameters::TParameter* version = model.Factory()->FindParameter(kSoftwareVersionParameter);
  if (version == nullptr) return false;
  const std::optional<std::string> release = ReleaseToUse(version->GetText());
  return release && forms::Ask(forms::BoxType::Warning, ReleaseQuestion(*release),
                               {forms::Button::Yes, forms::Button::No}) != forms::Button::Yes;
}

void TLoginRoads::Offline1Click() {
  const std::optional<std::string> fileName = forms::CurrentPrompts().OpenFile(setup_.openDialog);
  if (!fileName) return;
  try {
    OpenOfflineFile(*fileName);
  } catch (...) {
    forms::ShowError(forms::MessageOf(std::current_exception()));
  }
}

void TLoginRoads::OpenOfflineFile(const std::string& fileName) {
  parameters::TConfigReader file = parameters::TConfigReader::FromFile(fileName);
  std::string windowClass;
  // The first line is consumed here, so OpenFile starts reading at the second.
  file.ReadLine(windowClass);
  std::unique_ptr<TDeviceServices> model = setup_.newModel();
  try {
    model->OpenFile(setup_.loginIdText(), file);
  } catch (const parameters::EAppTreeNotFound& missing) {
    // The model is open without that description; the rest can be edited.
    forms::ShowError(missing.what());
  }
  // Also reached after a missing application tree, so even then the file must have yielded a
  // product name.
  if (model->ProductName().empty()) {
    forms::Ask(forms::BoxType::Error, "Invalid configuration file.", {forms::Button::Ok});
    return;
  }
  if (CommanderAt(parameters::PortOffline) != nullptr) {
    forms::ShowMessage("You are already in offline modus");
    return;
  }
  OpenCommander(std::move(model), fileName);
}

TMdiCommander* TLoginRoads::OpenCommander(std::unique_ptr<TDeviceServices> model, const std::string& fileName) {
  const std::uint8_t index = model->Port();
  TMdiChildParams params;
  // The raw pointer is taken while the model is still owned here; after the move below, model is
  // empty.
  params.Services = model.get();
  params.FileName = fileName;
  TMdiCommander* commander = CreateMdiChild<TMdiCommander>(setup_.owner, params);
  // The model has not been moved yet, so this return frees it and leaves the table and ChildParams
  // as they were.
  if (commander == nullptr) return nullptr;
  commander->AdoptServices(std::move(model));
  commander->SetOnLogoff(setup_.commanderClosed);
  // CommanderAt returns a reference to the slot, so this writes into the main window's table.
  CommanderAt(index) = commander;
  setup_.childParams->Services = params.Services;
  setup_.childParams->FileName = fileName;
  return commander;
}

TMdiCommander*& TLoginRoads::CommanderAt(std::uint8_t deviceIndex) const { return setup_.commanders[deviceIndex]; }

}  // namespace dalu::shell
