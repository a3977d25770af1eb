#pragma once

namespace dalu::shell {

class TWindowRegistry;

// The shell's own global forms (the package installer, the About box, the
// download window, the device box of the parameter grid, the Load View box
// and the login dialog) as the start-up creates them by name.
void RegisterShellForms(TWindowRegistry& registry);

}  // namespace dalu::shell
