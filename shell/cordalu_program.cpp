/*
 * Brings the program's global services and windows up in a fixed order and takes them down again.
 * The constructor installs the prompts, Start builds everything up to the minimised main window,
 * Run holds the message loop, and the destructor undoes the rest, also after a Start that answered
 * false. Several global hooks point into this object or its main window, so they must be cleared
 * before their targets die.
 */
#include "shell/cordalu_program.h"

#include <QApplication>

#include "devicelink/device_interface.h"
#include "parameters/converter.h"
#include "platform/dde/names.h"
#include "platform/dde/single_instance.h"
#include "platform/forms/exception_barrier.h"
#include "platform/rtl/program_dir.h"
#include "script/sl_object.h"
#include "shell/abstract_mdi_child.h"
#include "shell/access_secrets.h"
#include "shell/download_box.h"
#include "shell/main_form.h"
#include "shell/shell_forms.h"
#include "shell/window_registry.h"

namespace dalu::shell {
namespace {

// The global forms, in the order the start-up creates them: those that come
// with the main window, and the dialogs after it.
const std::vector<std::string> kFormsWithMainWindow = {"TScriptLoader", "TPrintFrm", "TSetFFForm"};
// Start looks up TDownloadBox by name after creating these, so it must stay in the list.
const std::vector<std::string> kDialogs = {
    "TAboutBox", "TDownloadBox",  "TTypeHelpBox",  "TDeviceBox",     "TInspSaveDlg",
    "TLoadViewBox", "TVarBox",    "TPasswordDlg",  "TFormEditCurve", "TBtnRightDlg",
    "TPrintToWordDlg", "TMultiForm", "TSetColHead"};

}  // namespace

TCordaluProgram::TCordaluProgram(std::vector<std::string> parameters)
    : parameters_(std::move(parameters)) {
  forms::SetPrompts(&prompts_);
  forms::ShowErrorsThroughPrompts();
}

// The order matters: the MDI host holds a bare pointer to the main form, and the global forms were
// created with that form, so both go before it. The device interface holds a pointer to
// linkDialogs_, a member that outlives this body. The prompts go last, so the steps before can
// still use them.
TCordaluProgram::~TCordaluProgram() {
  SetMdiHost(nullptr);
  TWindowRegistry::Global().FreeGlobalForms();
  mainForm_.reset();
  splash_.FreeSplash();
  devicelink::DeviceInterface.reset();
  forms::SetErrorHandler(nullptr);
  forms::SetPrompts(nullptr);
}

void TCordaluProgram::InitUnits() {
  script::InitScriptRuntime();
  RegisterShellForms(TWindowRegistry::Global());
  // The interface gets linkDialogs_ before any window exists; Start attaches the windows to it at
  // its end.
  devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
      devicelink::TDeviceInterface::Setup{rtl::ProgramFile(kSettingsFile), parameters_, &linkDialogs_});
  parameters::ConverterFactory();
}

bool TCordaluProgram::Start() {
  InitUnits();
  instance_ = std::make_unique<dde::SingleInstance>(dde::ModuleName());
  if (!instance_->IsFirst()) return false;
  // An activation may arrive from here on, before the main form exists, which is why
  // RestoreOrRaise tests for null.
  instance_->SetOnActivate([this] { RestoreOrRaise(); });
  splash_.ShowSplash();
  QCoreApplication::setApplicationName(kTitle);
  mainForm_ = std::make_unique<TMainForm>(TMainForm::Setup{
      rtl::ProgramFile(kSettingsFile),
      [](const std::string& value) { return TAccessSecrets::LoadInstalled().IsDeveloperCode(value); },
      [this] { splash_.FreeSplash(); }, {}, {}});
  SetMdiHost([form = mainForm_.get()](TAbstractMdiChild* window) { form->AddMdiChild(window); });
  TWindowRegistry::Global().CreateGlobalForms(kFormsWithMainWindow, mainForm_.get());
  mainForm_->showMinimized();
  TWindowRegistry::Global().CreateGlobalForms(kDialogs, mainForm_.get());
  linkDialogs_.Attach(mainForm_.get(), dynamic_cast<TDownloadBox*>(TWindowRegistry::Global().GlobalForm("TDownloadBox")));
  return true;
}

void TCordaluProgram::RestoreOrRaise() {
  if (mainForm_ == nullptr) return;
  if (mainForm_->isMinimized()) {
    mainForm_->showNormal();
  } else {
    mainForm_->raise();
    mainForm_->activateWindow();
  }
}

int TCordaluProgram::Run() {
  const int code = QApplication::exec();
  // Released while the main form and the link dialogs still exist; the destructor's own reset then
  // finds nothing to do.
  devicelink::DeviceInterface.reset();
  return code;
}

}  // namespace dalu::shell
