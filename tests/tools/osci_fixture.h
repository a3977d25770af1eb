#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "parameters/device_services.h"
#include "tests/parameters/fake_device_link.h"
#include "tools/osci/osci_model.h"
#include "tools/variable_list.h"

namespace dalu::tools::test {

// A controller for the oscilloscope: the drive classifications "Drive A"
// (ids $C000-$C03F) and "Drive B" ($C040-$C07F) under "Drives", and
//   #C002 "Speed"  (signed word, unit mm/s scale 0.5, secondary $2000)
//   #C042 "Speed"  on drive B (secondary $2100)
//   #C004 "Status" (bit set, bits $0010, secondary $2004)
//   #C044 "Status" on drive B (secondary $2104)
//   #C006 "Lonely" (unsigned word of drive A only, secondary $2008)
//   #8001 "Limit"  (unsigned word outside the drives, secondary $3002)
// logged in at the levels of the masks given.
struct OsciController {
  explicit OsciController(std::uint16_t readMask = 0x0005, std::uint16_t writeMask = 0x000A);

  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services{link};
};

// A variable of the list, as the variable box makes it.
TVariableField MemoryWord(const std::string& name, std::int32_t address, double scale = 1.0,
                          const std::string& unit = "", const std::string& type = "");
TVariableField MemoryBit(const std::string& name, std::int32_t address, int bit);
TVariableField ParameterVariable(const std::string& name, std::uint16_t id);

// The model over the controller with the variables given, the boxes
// refilled from them.
struct OsciRig {
  explicit OsciRig(const std::vector<TVariableField>& fields, std::uint16_t readMask = 0x0005,
                   std::uint16_t writeMask = 0x000A);

  // The writes after the call, as (address, value) pairs.
  template <class Call>
  std::vector<std::pair<std::uint32_t, std::uint32_t>> WritesOf(Call call) {
    controller.link.ClearLog();
    call();
    return controller.link.Writes();
  }

  OsciController controller;
  TVariableList variables;
  TOsciModel model;
};

}  // namespace dalu::tools::test
