#include "tools/tool_windows.h"

#include "tools/grid_form.h"

namespace dalu::tools {

void RegisterToolWindows(shell::TWindowRegistry& registry) { shell::RegisterWindow<TMdiGridForm>(registry); }

}  // namespace dalu::tools
