#pragma once

#include <string>
#include <string_view>

namespace dalu::dde {

// Starts the program `name` from the executable directory, detached (the
// name is matched there without regard to case and must pass the rules of
// service names, so it never names a path). Answers false, with the reason
// in `error`, when there is no such program or it cannot be started.
bool StartProgram(std::string_view name, std::string& error);

}  // namespace dalu::dde
