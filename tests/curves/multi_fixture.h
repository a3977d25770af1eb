#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "curves/multi.h"
#include "parameters/device_services.h"
#include "tests/parameters/fake_device_link.h"

namespace dalu::curves::test {

// A table with one column per drive type given (all on "Drive A", as the
// tests change them) and `states` states of default cells.
TMulti MakeTable(const std::vector<int>& driveTypes, int states);

// A controller logged in with a description of the parameters the table
// editor reads: the table format (24), the version texts (3, 4, 5), and
// for drives A and B the drive kind and the actual position, both read at
// their secondary addresses; the product name tells the ports ("Z4..."
// four, "Z2..." two, else one).
struct TestController {
  static constexpr std::uint32_t kTableFormat = 0x200300;
  static constexpr std::uint32_t kSerialNumber = 0x200310;
  static constexpr std::uint32_t kHardware = 0x200320;
  // Secondary addresses of drive A's kind and position; drive B's lie 8
  // bytes further.
  static constexpr std::uint32_t kDriveKind = 0x210040;
  static constexpr std::uint32_t kPosition = 0x210044;

  explicit TestController(const std::string& product = "Z400-KX/1", int tableFormat = 4, bool withPosition = true);

  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services{link};
};

}  // namespace dalu::curves::test
