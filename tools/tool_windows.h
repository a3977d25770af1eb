#pragma once

namespace dalu::tools {

// Registers the tool windows of this library under their class names
// ("TMdiDevUser", "TMdiErrorForm") in the global window registry: the
// program's entry calls it before the first command bar opens.
void RegisterToolWindows();

}  // namespace dalu::tools
