#pragma once

#include "parameters/device_services.h"
#include "tests/parameters/fake_device_link.h"

namespace dalu::tools::test {

// A controller logged in with a small description of its own: #C043
// "Velocity" (unsigned word), #C044 "Offset" (signed word), #C045 "Flags"
// (bit set) and #C046 "Label" (text).
struct DescribedController {
  DescribedController();

  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services{link};
};

}  // namespace dalu::tools::test
