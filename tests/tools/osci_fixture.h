#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "parameters/device_services.h"
#include "tests/parameters/fake_device_link.h"
#include "tests/sim/controller/controller_model.h"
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
  explicit OsciController(std::uint16_t readMask = 0x0005, std::uint16_t writeMask = 0x000A,
                          std::unique_ptr<parameters::test::FakeDeviceLink> memory =
                              std::make_unique<parameters::test::FakeDeviceLink>());

  std::unique_ptr<parameters::test::FakeDeviceLink> ownLink;
  parameters::test::FakeDeviceLink& link;
  parameters::TDeviceServices services{link};
};

// The simulated controller's memory and recorder behind the fake link,
// on a clock that one device read moves on by one 400 us tick.
class RecorderLink : public parameters::test::FakeDeviceLink {
public:
  RecorderLink() {
    controller.SetClock([this] { return ticks; });
    controller.Start(0x10300);
  }
  uint32_t ReadValue(uint8_t node, uint32_t address) override {
    FakeDeviceLink::ReadValue(node, address);
    ++ticks;
    if (hook) hook(address);
    return controller.ReadWord(address);
  }
  void WriteValue(uint8_t node, uint32_t address, uint32_t value) override {
    FakeDeviceLink::WriteValue(node, address, value);
    controller.WriteWord(address, static_cast<std::uint16_t>(value));
  }

  sim::ControllerModel controller;
  std::int64_t ticks = 0;
  // Runs inside a read, as a click does while the real link waits.
  std::function<void(std::uint32_t address)> hook;
};

// A sine of amplitude 1000 around 0, 100 ticks a period.
inline sim::Signal Sine() {
  sim::Signal signal;
  signal.kind = sim::Signal::Kind::Sine;
  signal.amplitude = 1000;
  signal.periodTicks = 100;
  return signal;
}

// A ramp from 0 up by 1 a tick (to 60000).
inline sim::Signal Ramp() {
  sim::Signal signal;
  signal.kind = sim::Signal::Kind::Ramp;
  signal.from = 0;
  signal.step = 1;
  signal.to = 60000;
  return signal;
}

// A variable of the list, as the variable box makes it.
TVariableField MemoryWord(const std::string& name, std::int32_t address, double scale = 1.0,
                          const std::string& unit = "", const std::string& type = "");
TVariableField MemoryBit(const std::string& name, std::int32_t address, int bit);
TVariableField ParameterVariable(const std::string& name, std::uint16_t id);

// The model over the controller with the variables given, the boxes
// refilled from them.
struct OsciRig {
  explicit OsciRig(const std::vector<TVariableField>& fields, std::uint16_t readMask = 0x0005,
                   std::uint16_t writeMask = 0x000A,
                   std::unique_ptr<parameters::test::FakeDeviceLink> memory =
                       std::make_unique<parameters::test::FakeDeviceLink>());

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
