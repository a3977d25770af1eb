#pragma once

#include <string>

namespace dalu::parameters {
class TParameter;
}

namespace dalu::tools {

// The text of one parameter in a printout, as the inspector's list shows
// the parameter: its name and, by kind, its value with its unit, its chosen
// choice, "On" or "Off". An offline value that the configuration file does
// not hold prints "n.a.".
std::string ParameterLineText(parameters::TParameter& parameter);

}  // namespace dalu::tools
