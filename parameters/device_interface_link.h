#pragma once

#include "parameters/device_link.h"

namespace dalu::devicelink {
class TDeviceInterface;
}

namespace dalu::parameters {

// The parameter model's device link over the configuration program's device
// interface. Addresses and values cross as the same 32 bits: the device
// interface takes them signed, the parameter model unsigned. Failures are
// the device interface's own exceptions (the result texts, "Device
// interface not open"), passed through unchanged.
class DeviceInterfaceLink : public DeviceLink {
public:
  // Over the program's global DeviceInterface, looked up at every call, so
  // the link may be made before the program creates it.
  DeviceInterfaceLink() = default;
  // Over one given device interface.
  explicit DeviceInterfaceLink(devicelink::TDeviceInterface& interface) : interface_(&interface) {}

  uint32_t ReadValue(uint8_t node, uint32_t address) override;
  void WriteValue(uint8_t node, uint32_t address, uint32_t value) override;
  void WriteFlashValue(uint8_t node, uint32_t address, uint32_t value) override;
  void StartProgram(uint8_t node, uint32_t start) override;
  void StopProgram(uint8_t node) override;
  void ResetDevice(uint8_t node) override;
  void EraseSector(uint8_t node, uint32_t sectorAddress) override;
  uint8_t GetFlashInfo(uint8_t node, devicelink::TFlashInfo& info) override;
  void LoadProgramFile(uint8_t node, const std::string& fileName, bool toFlash) override;

private:
  // The given interface, else the global one; without either raises
  // "Device interface not open", as the interface does before it is open.
  devicelink::TDeviceInterface& Interface() const;

  devicelink::TDeviceInterface* interface_ = nullptr;
};

}  // namespace dalu::parameters
