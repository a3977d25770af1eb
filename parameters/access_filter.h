#pragma once

#include <cstdint>

namespace dalu::parameters {

class TParameter;

// The access filter for one parameter by itself (not its folders): the read
// mask grants a bit of its flags, and its selector's value has every bit of
// its set mask and none of its clear mask. A selector that the description
// lacks reads as 0.
bool PassesAccessFilter(TParameter& parameter, uint16_t readMask);

}  // namespace dalu::parameters
