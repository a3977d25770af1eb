#pragma once

#include <functional>
#include <string>

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::shell {

class TAbstractMdiChild;

// What every tool window is created with: the controller's model (owned by
// the opener, which outlives the window), the two callbacks through which
// the window reports its creation and its closing (both may be empty), and
// the configuration file that an offline model was read from (empty online).
struct TMdiChildParams {
  parameters::TDeviceServices* Services = nullptr;
  std::function<void(const std::string& className, TAbstractMdiChild* window)> OnCreated;
  std::function<void(const std::string& className)> OnClosed;
  std::string FileName = {};
};

}  // namespace dalu::shell
