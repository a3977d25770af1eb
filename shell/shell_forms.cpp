#include "shell/shell_forms.h"

#include "shell/about_box.h"
#include "shell/device_box.h"
#include "shell/download_box.h"
#include "shell/load_view_box.h"
#include "shell/password_dlg.h"
#include "shell/print_frm.h"
#include "shell/script_loader.h"
#include "shell/window_registry.h"

namespace dalu::shell {

// The download window and the Load View box have no owner: they stay live
// while the main window is disabled under them.
void RegisterShellForms(TWindowRegistry& registry) {
  registry.RegisterGlobalForm(TScriptLoader::kClassName,
                              [](QWidget* mainWindow) { return new TScriptLoader(mainWindow); });
  registry.RegisterGlobalForm("TAboutBox", [](QWidget* mainWindow) { return new TAboutBox(mainWindow); });
  registry.RegisterGlobalForm("TDownloadBox", [](QWidget*) { return new TDownloadBox; });
  registry.RegisterGlobalForm("TDeviceBox", [](QWidget*) { return new TDeviceBox; });
  registry.RegisterGlobalForm("TPrintFrm", [](QWidget* mainWindow) { return &CreatePrintFrm(mainWindow); });
  registry.RegisterGlobalForm("TLoadViewBox", [](QWidget* mainWindow) { return new TLoadViewBox(mainWindow); });
  registry.RegisterGlobalForm("TPasswordDlg", [](QWidget* mainWindow) { return new TPasswordDlg(mainWindow); });
}

}  // namespace dalu::shell
