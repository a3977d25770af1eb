#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/rtl/exception.h"

namespace dalu::server {

// A method that takes one trace line; an empty sink means tracing is off.
using TTraceSink = std::function<void(const std::string& line)>;

// Result codes that only the server makes; the client shows them as
// "Unknown Error".
inline constexpr std::uint8_t resNodeNotInstalled = 0x73;
inline constexpr std::uint8_t resStreamTypeError = 0x77;

// Raised when a serial device cannot open its port.
class EDeviceError : public rtl::Exception {
public:
  using Exception::Exception;
};

// The server's device: one operation per service. Every operation of the base
// answers "service not supported by device" ($34); the serial, CAN and command
// devices override what their link can do. The node is the sub-address that
// the device table calls the device with.
class TAbstractDevice {
public:
  virtual ~TAbstractDevice() = default;

  virtual void SetTrace(TTraceSink sink);
  virtual std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value);
  virtual std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value);
  virtual std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value);
  virtual std::uint8_t StartProgram(std::uint8_t node, std::int32_t address);
  virtual std::uint8_t StopProgram(std::uint8_t node);
  virtual std::uint8_t ResetDevice(std::uint8_t node);
  virtual std::uint8_t EraseSector(std::uint8_t node, std::int32_t address);
  // The buffer's size is the byte count (at most 65535).
  virtual std::uint8_t ReadBlock(std::uint8_t node, std::int32_t address, std::span<std::uint8_t> buffer);
  virtual std::uint8_t WriteBlock(std::uint8_t node, std::int32_t address,
                                  std::span<const std::uint8_t> buffer);
  virtual std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t type);
  virtual std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value);
  virtual std::uint8_t EndStream(std::uint8_t node);
  virtual std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength);
  virtual std::uint8_t ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                                      std::size_t maxLength);
};

}  // namespace dalu::server
