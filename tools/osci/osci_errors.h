#pragma once

#include "platform/rtl/exception.h"

namespace dalu::tools {

// A channel, trigger or condition variable that the recorder cannot use.
class ENoValidVariable : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A sample period, delay, pretrigger, level, curve or condition level that
// was left empty.
class ENoEditData : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A parameter variable whose id the controller's description lacks:
// "Unknown token".
class EUnknownToken : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

}  // namespace dalu::tools
