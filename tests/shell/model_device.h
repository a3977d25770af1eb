#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devicelink/abstract_device.h"
#include "tests/sim/controller/controller_model.h"

namespace dalu::shell::test {

// A controller in the test's own process: the simulator's memory model
// behind the device operations, each call logged as one line ("stop",
// "erase 4000", "read 20004C", "write FD00 12", "flash 80000 3412").
class ModelDevice : public devicelink::TAbstractDevice {
public:
  std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) override;
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t StartProgram(std::uint8_t node, std::int32_t startAddress) override;
  std::uint8_t StopProgram(std::uint8_t node) override;
  std::uint8_t EraseSector(std::uint8_t node, std::int32_t sectorStart) override;
  std::uint8_t GetFlashInfo(std::uint8_t node, devicelink::TFlashInfo& info) override;

  // The number of logged calls that start with the text.
  std::size_t CallsOf(const std::string& prefix) const;

  sim::ControllerModel model;
  std::vector<std::string> calls;
  // Called with each logged line before it answers.
  std::function<void(const std::string&)> onCall;

private:
  void Log(const std::string& line);
};

}  // namespace dalu::shell::test
