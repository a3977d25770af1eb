/*
 * Routes every device call through a table indexed by address: the device installed there is
 * called with its entry's sub-address in place of the node, and its result code goes back
 * unchanged. The forwarders share one template, Forward, which alone decides what an empty address
 * answers. Each hands it a lambda that captures the remaining arguments by reference and runs
 * before the forwarder returns. The table also remembers the trace sink, so a device installed
 * later gets the same one as those already present.
 */
#include "server/multi_device.h"

#include "devicelink/device_codes.h"

namespace dalu::server {

using namespace devicelink;

// A null device empties the address; the stored sub-address then has no effect, because Forward
// tests the device first. After Install(130, 2, &card), ReadValue(130, 100, v) becomes
// card.ReadValue(2, 100, v).
void TMultiDevice::Install(std::uint8_t address, std::uint8_t subAddress, TAbstractDevice* device) {
  devices_[address] = device;
  subAddresses_[address] = subAddress;
  if (device != nullptr) device->SetTrace(trace_);
}

void TMultiDevice::SetTableTrace(const TTraceSink& sink) {
  trace_ = sink;
  for (TAbstractDevice* device : devices_) {
    if (device != nullptr) device->SetTrace(sink);
  }
}

// The template is defined here because its callers are the forwarders below; a call from another
// source file would find no definition to instantiate.
template <typename Operation>
std::uint8_t TMultiDevice::Forward(std::uint8_t address, Operation operation) {
  // No range check is needed: an 8-bit address runs from 0 to 255 and the table has 256 entries.
  TAbstractDevice* device = devices_[address];
  if (device == nullptr) return resNodeNotInstalled;
  return operation(*device, subAddresses_[address]);
}

// Only the device can set the value, so at an empty address the caller's variable keeps what it
// held.
std::uint8_t TMultiDevice::ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.ReadValue(sub, address, value); });
}

// The node picks the table entry, while the address belongs to the device and passes through
// untouched.
std::uint8_t TMultiDevice::WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.WriteValue(sub, address, value); });
}

std::uint8_t TMultiDevice::WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value) {
  return Forward(node,
                 [&](TAbstractDevice& d, std::uint8_t sub) { return d.WriteFlashValue(sub, address, value); });
}

std::uint8_t TMultiDevice::StartProgram(std::uint8_t node, std::int32_t address) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.StartProgram(sub, address); });
}

std::uint8_t TMultiDevice::StopProgram(std::uint8_t node) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.StopProgram(sub); });
}

std::uint8_t TMultiDevice::ResetDevice(std::uint8_t node) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.ResetDevice(sub); });
}

std::uint8_t TMultiDevice::EraseSector(std::uint8_t node, std::int32_t address) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.EraseSector(sub, address); });
}

std::uint8_t TMultiDevice::ReadBlock(std::uint8_t node, std::int32_t address, std::span<std::uint8_t> buffer) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.ReadBlock(sub, address, buffer); });
}

std::uint8_t TMultiDevice::WriteBlock(std::uint8_t node, std::int32_t address,
                                      std::span<const std::uint8_t> buffer) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.WriteBlock(sub, address, buffer); });
}

// The table keeps no stream state. Beginning, filling and ending a stream each look up the entry
// again, so replacing the device in between sends the remaining calls to the new one.
std::uint8_t TMultiDevice::BeginStream(std::uint8_t node, bool toFlash, std::uint8_t type) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.BeginStream(sub, toFlash, type); });
}

std::uint8_t TMultiDevice::PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value) {
  return Forward(node,
                 [&](TAbstractDevice& d, std::uint8_t sub) { return d.PutStreamWord(sub, address, value); });
}

std::uint8_t TMultiDevice::EndStream(std::uint8_t node) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) { return d.EndStream(sub); });
}

std::uint8_t TMultiDevice::GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) {
  return Forward(node,
                 [&](TAbstractDevice& d, std::uint8_t sub) { return d.GetDeviceName(sub, name, maxLength); });
}

std::uint8_t TMultiDevice::ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                                          std::size_t maxLength) {
  return Forward(node, [&](TAbstractDevice& d, std::uint8_t sub) {
    return d.ExecuteCommand(sub, command, answer, maxLength);
  });
}

}  // namespace dalu::server
