#pragma once

#include <array>

#include "server/server_device.h"

namespace dalu::server {

// The device address table: 256 addresses, each holding a device (not owned)
// and the sub-address that the device is called with in place of the node.
// Address 0 is the command interpreter, 1..8 the COM ports, 128..191 the
// nodes of the CAN card's first controller.
class TMultiDevice : public TAbstractDevice {
public:
  // Stores the device at the address (replacing whatever was there) and hands
  // it the current trace sink.
  void Install(std::uint8_t address, std::uint8_t subAddress, TAbstractDevice* device);
  TAbstractDevice* DeviceAt(std::uint8_t address) const { return devices_[address]; }
  std::uint8_t SubAddressAt(std::uint8_t address) const { return subAddresses_[address]; }

  // Keeps the sink and hands it to every entry that holds a device (once per
  // address). The table's own virtual SetTrace keeps the default.
  void SetTableTrace(const TTraceSink& sink);

  // Every forwarder answers $73 for an empty address.
  std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) override;
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t StartProgram(std::uint8_t node, std::int32_t address) override;
  std::uint8_t StopProgram(std::uint8_t node) override;
  std::uint8_t ResetDevice(std::uint8_t node) override;
  std::uint8_t EraseSector(std::uint8_t node, std::int32_t address) override;
  std::uint8_t ReadBlock(std::uint8_t node, std::int32_t address, std::span<std::uint8_t> buffer) override;
  std::uint8_t WriteBlock(std::uint8_t node, std::int32_t address,
                          std::span<const std::uint8_t> buffer) override;
  std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t type) override;
  std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t EndStream(std::uint8_t node) override;
  std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) override;
  std::uint8_t ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                              std::size_t maxLength) override;

private:
  // Calls `operation` with the entry's device and sub-address, or answers $73.
  template <typename Operation>
  std::uint8_t Forward(std::uint8_t address, Operation operation);

  std::array<TAbstractDevice*, 256> devices_{};
  std::array<std::uint8_t, 256> subAddresses_{};
  TTraceSink trace_;
};

}  // namespace dalu::server
