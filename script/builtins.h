#pragma once

#include "script/collections.h"

namespace dalu::script {

// Adds the 37 built-in procedures under their names in their order, then the
// constants true (-1) and false (0).
void RegisterBuiltins(TSLDictionary& dictionary);

}  // namespace dalu::script
