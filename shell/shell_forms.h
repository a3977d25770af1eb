#pragma once

namespace dalu::shell {

class TWindowRegistry;

// The shell's own global forms (the About box, the download window, the
// device box of the parameter grid and the Load View box) as the start-up
// creates them by name.
void RegisterShellForms(TWindowRegistry& registry);

}  // namespace dalu::shell
