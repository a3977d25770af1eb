/*
 * Ties the tool windows to the window registry. Window classes are registered by type, the
 * program-long forms by name with a function that takes the main window and returns the form.
 */
#include "tools/tool_windows.h"

#include "shell/window_registry.h"
#include "tools/dev_user.h"
#include "tools/error_form.h"
#include "tools/grid_form.h"
#include "tools/osci/osci_form.h"
#include "tools/param_inspect.h"
#include "tools/tuning_form.h"
#include "tools/type_help_box.h"
#include "tools/var_box.h"

namespace dalu::tools {

void RegisterToolWindows() {
  shell::RegisterWindow<TMdiDevUser>();
  shell::RegisterWindow<TMdiErrorForm>();
  shell::RegisterWindow<TMdiOsciForm>();
  shell::RegisterWindow<TMdiGridForm>();
  shell::RegisterWindow<TMdiParamInspect>();
  shell::TWindowRegistry& registry = shell::TWindowRegistry::Global();
  registry.RegisterGlobalForm("TSetFFForm", [](QWidget* mainWindow) { return CreateTuningTool(mainWindow); });
  // CreateVarBox returns a reference, so its address is handed on; CreateTuningTool above returns
  // the form already alive, if there is one.
  registry.RegisterGlobalForm("TVarBox", [](QWidget* mainWindow) { return &CreateVarBox(mainWindow); });
  registry.RegisterGlobalForm("TTypeHelpBox", [](QWidget* mainWindow) { return new TTypeHelpBox(mainWindow); });
}

}  // namespace dalu::tools
