#pragma once

#include <cstdint>
#include <string>

namespace dalu::devicelink {
struct TFlashInfo;
}

namespace dalu::parameters {

// What the parameter model needs of the device link: the memory, flash and
// program operations of the device interface, each for one device index.
// The device interface of the configuration program implements it (through
// an adapter); tests use a fake. Every operation raises on a non-zero result
// with the result's text, and on a time-out.
class DeviceLink {
public:
  virtual ~DeviceLink() = default;

  virtual uint32_t ReadValue(uint8_t node, uint32_t address) = 0;
  virtual void WriteValue(uint8_t node, uint32_t address, uint32_t value) = 0;
  virtual void WriteFlashValue(uint8_t node, uint32_t address, uint32_t value) = 0;
  virtual void StartProgram(uint8_t node, uint32_t start) = 0;
  virtual void StopProgram(uint8_t node) = 0;
  virtual void ResetDevice(uint8_t node) = 0;
  virtual void EraseSector(uint8_t node, uint32_t sectorAddress) = 0;
  // Answers 0 (a non-zero result raises, like every other operation).
  virtual uint8_t GetFlashInfo(uint8_t node, devicelink::TFlashInfo& info) = 0;
  virtual void LoadProgramFile(uint8_t node, const std::string& fileName, bool toFlash) = 0;
};

}  // namespace dalu::parameters
