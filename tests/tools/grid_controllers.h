#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devicelink/abstract_device.h"
#include "devicelink/device_interface.h"

namespace dalu::tools::test {

// Controllers as the device interface reaches them: nodes with names,
// memory words per node, every transfer logged ("read 1 201234", "write 2
// 201234 5"), one node and address that answers a time-out, and a hook run
// inside every transfer (where a real wait lets clicks and ticks through).
class FakeControllers : public devicelink::TAbstractDevice {
public:
  std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) override;
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) override;

  std::map<std::uint8_t, std::string> names{{1, "COM1"}, {2, "COM2"}, {0x81, "CAN 1"}};
  std::map<std::pair<std::uint8_t, std::int32_t>, std::int32_t> memory;
  std::vector<std::string> log;
  std::optional<std::pair<std::uint8_t, std::int32_t>> timeoutAt;
  std::function<void()> duringTransfer;

private:
  std::uint8_t Answer(std::uint8_t node, std::int32_t address, const std::string& line);
};

// A device interface over FakeControllers whose open sequence has ended.
struct OpenControllers {
  OpenControllers();

  FakeControllers* controllers;
  std::unique_ptr<devicelink::TDeviceInterface> interface;
};

// The device box of a test: the lines it was given, and the answer it gives
// (the lines to select, or nothing for Cancel) in turn.
struct ScriptedDeviceBox {
  std::vector<std::vector<std::string>> shown;
  std::vector<std::optional<std::vector<std::string>>> answers;

  std::function<std::optional<std::vector<std::string>>(const std::function<void(devicelink::ListBoxItems&)>&)>
  Choice();
};

}  // namespace dalu::tools::test
