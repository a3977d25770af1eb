#pragma once

namespace dalu::tools {

// Registers the tool windows of this library under their class names
// ("TMdiDevUser", "TMdiErrorForm", "TMdiGridForm", "TMdiParamInspect") and
// its forms that live for the program run ("TSetFFForm", "TVarBox",
// "TTypeHelpBox") in the global window registry: the program's entry calls
// it before the main window is made.
void RegisterToolWindows();

}  // namespace dalu::tools
