#pragma once

#include "platform/rtl/exception.h"

namespace dalu::dde {

// A service that cannot be registered, or a rendezvous directory that the
// layer refuses; the message says which and why.
class DdeError : public rtl::Exception {
public:
  using Exception::Exception;
};

}  // namespace dalu::dde
