#pragma once

// What the parameter model's fuzz targets share: a check that ends the run
// as a crash, and a device link for offline controllers that must never be
// called.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "parameters/device_link.h"

namespace dalu::parameters::fuzz {

inline void Check(bool holds) {
  if (!holds) std::abort();
}

class NoLink : public DeviceLink {
public:
  std::uint32_t ReadValue(std::uint8_t, std::uint32_t) override { std::abort(); }
  void WriteValue(std::uint8_t, std::uint32_t, std::uint32_t) override { std::abort(); }
  void WriteFlashValue(std::uint8_t, std::uint32_t, std::uint32_t) override { std::abort(); }
  void StartProgram(std::uint8_t, std::uint32_t) override { std::abort(); }
  void StopProgram(std::uint8_t) override { std::abort(); }
  void ResetDevice(std::uint8_t) override { std::abort(); }
  void EraseSector(std::uint8_t, std::uint32_t) override { std::abort(); }
  std::uint8_t GetFlashInfo(std::uint8_t, devicelink::TFlashInfo&) override { std::abort(); }
  void LoadProgramFile(std::uint8_t, const std::string&, bool) override { std::abort(); }
};

}  // namespace dalu::parameters::fuzz
