/*
 * Hands each device operation to the interface that Interface() resolves for that call. Addresses
 * and values pass through Signed and Unsigned on the way, while node indices, file names and flags
 * go through as they are. Apart from the optional pointer the link keeps no state, so its calls
 * need no order of their own.
 */
#include "parameters/device_interface_link.h"

#include "devicelink/device_interface.h"
#include "platform/rtl/exception.h"

namespace dalu::parameters {
namespace {

// The same 32 bits read as the other type (modular in both directions).
int32_t Signed(uint32_t bits) { return static_cast<int32_t>(bits); }
uint32_t Unsigned(int32_t bits) { return static_cast<uint32_t>(bits); }

}  // namespace

// A given interface wins over the global one. It is not owned, so it must outlive the link.
devicelink::TDeviceInterface& DeviceInterfaceLink::Interface() const {
  if (interface_ != nullptr) return *interface_;
  if (!devicelink::DeviceInterface) throw rtl::Exception("Device interface not open");
  return *devicelink::DeviceInterface;
}

uint32_t DeviceInterfaceLink::ReadValue(uint8_t node, uint32_t address) {
  int32_t value = 0;
  Interface().ReadValue(node, Signed(address), value);
  // Keeps the bit pattern: a value of -1 from the interface becomes 0xFFFFFFFF here.
  return Unsigned(value);
}

void DeviceInterfaceLink::WriteValue(uint8_t node, uint32_t address, uint32_t value) {
  Interface().WriteValue(node, Signed(address), Signed(value));
}

void DeviceInterfaceLink::WriteFlashValue(uint8_t node, uint32_t address, uint32_t value) {
  Interface().WriteFlashValue(node, Signed(address), Signed(value));
}

void DeviceInterfaceLink::StartProgram(uint8_t node, uint32_t start) {
  Interface().StartProgram(node, Signed(start));
}

void DeviceInterfaceLink::StopProgram(uint8_t node) { Interface().StopProgram(node); }

void DeviceInterfaceLink::ResetDevice(uint8_t node) { Interface().ResetDevice(node); }

void DeviceInterfaceLink::EraseSector(uint8_t node, uint32_t sectorAddress) {
  Interface().EraseSector(node, Signed(sectorAddress));
}

uint8_t DeviceInterfaceLink::GetFlashInfo(uint8_t node, devicelink::TFlashInfo& info) {
  return Interface().GetFlashInfo(node, info);
}

void DeviceInterfaceLink::LoadProgramFile(uint8_t node, const std::string& fileName, bool toFlash) {
  Interface().LoadProgramFile(node, fileName, toFlash);
}

}  // namespace dalu::parameters
