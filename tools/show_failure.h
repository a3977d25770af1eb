#pragma once

#include <functional>

namespace dalu::tools {

// Runs a command of a tool window; a failure is shown as the windows show
// one (error beep, error box with its text) and goes no further.
void ShowingFailure(const std::function<void()>& command);

}  // namespace dalu::tools
