#pragma once

#include <cstdint>
#include <string>

#include "parameters/device_services.h"
#include "tests/parameters/fake_device_link.h"

namespace dalu::tools::test {

// A logged-in controller over a fake link, described by the parameter
// records, unit lines and application errors given, at the service level
// unless told otherwise.
struct OpenController {
  explicit OpenController(const std::string& records, const std::string& units = "",
                          const std::string& appErrors = "", std::uint16_t readMask = 0x0005,
                          std::uint16_t writeMask = 0x000A);

  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services{link};
};

// A #PARAMETER record: id, primary address, node type, unit, flags, bounds,
// next index and name.
std::string Record(std::uint16_t id, std::uint32_t address, int type, int unit, std::uint16_t flags,
                   std::uint16_t low, std::uint16_t high, int next, const std::string& name);

}  // namespace dalu::tools::test
