#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "devicelink/flash_info.h"

namespace dalu::devicelink {

// Takes one line of trace text; empty means tracing is off.
using TTraceSink = std::function<void(const std::string& line)>;

// The device interface that both programs implement, one operation per
// service. `node` is the device index byte, addresses and values are signed
// 32-bit, and every operation but SetTrace answers a result byte (see
// device_codes.h). The base class supports nothing: every operation answers
// resServiceNotSupported with the default outputs named below. The server's
// devices simply never answer GetFlashInfo.
class TAbstractDevice {
public:
  virtual ~TAbstractDevice() = default;

  // Base: does nothing.
  virtual void SetTrace(TTraceSink sink);
  // Base: value := 0.
  virtual std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value);
  virtual std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value);
  virtual std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value);
  virtual std::uint8_t StartProgram(std::uint8_t node, std::int32_t startAddress);
  virtual std::uint8_t StopProgram(std::uint8_t node);
  virtual std::uint8_t ResetDevice(std::uint8_t node);
  virtual std::uint8_t EraseSector(std::uint8_t node, std::int32_t sectorStart);
  // Base: info is left as it is.
  virtual std::uint8_t GetFlashInfo(std::uint8_t node, TFlashInfo& info);
  // The byte count is the buffer's size (at most 65535). Base: the buffer is
  // left as it is.
  virtual std::uint8_t ReadBlock(std::uint8_t node, std::int32_t address,
                                 std::span<std::uint8_t> buffer);
  virtual std::uint8_t WriteBlock(std::uint8_t node, std::int32_t address,
                                  std::span<const std::uint8_t> buffer);
  virtual std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t itemWidth);
  virtual std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value);
  virtual std::uint8_t EndStream(std::uint8_t node);
  // Base: name := "unknown".
  virtual std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength);
  // Base: answer := empty.
  virtual std::uint8_t ExecuteCommand(std::uint8_t node, const std::string& command,
                                      std::string& answer, std::size_t maxLength);
};

}  // namespace dalu::devicelink
