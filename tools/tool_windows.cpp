#include "tools/tool_windows.h"

#include "shell/window_registry.h"
#include "tools/dev_user.h"
#include "tools/error_form.h"

namespace dalu::tools {

void RegisterToolWindows() {
  shell::RegisterWindow<TMdiDevUser>();
  shell::RegisterWindow<TMdiErrorForm>();
}

}  // namespace dalu::tools
