#pragma once

#include "parameters/device_services.h"

namespace dalu::tools {

// The store flag of the services for the length of one write: a stored-twice
// value also goes to its second address. Cleared on every path.
class StoreFlagScope {
public:
  explicit StoreFlagScope(parameters::TDeviceServices& services) : services_(services) { services_.SetStoreFlag(); }
  ~StoreFlagScope() { services_.ClearStoreFlag(); }
  StoreFlagScope(const StoreFlagScope&) = delete;
  StoreFlagScope& operator=(const StoreFlagScope&) = delete;

private:
  parameters::TDeviceServices& services_;
};

}  // namespace dalu::tools
