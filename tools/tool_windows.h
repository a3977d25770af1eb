#pragma once

#include "shell/window_registry.h"

namespace dalu::tools {

// Registers the tool windows of this library under their class names
// ("TMdiGridForm") in the registry: the program's entry calls it before
// the main window opens.
void RegisterToolWindows(shell::TWindowRegistry& registry = shell::TWindowRegistry::Global());

}  // namespace dalu::tools
