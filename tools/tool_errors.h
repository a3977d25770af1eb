#pragma once

#include "platform/rtl/exception.h"

namespace dalu::tools {

// An index outside a list of the tools (variables, grid rows):
// "parameter index out of bounds".
class EParHandler : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A file that is not of the kind its reader expects: "Invalid file".
class ENoValidFile : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

}  // namespace dalu::tools
