#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dalu::devicelink {

// One sector of a controller's flash chip.
struct TFlashSector {
  std::uint32_t StartAddress = 0;
  std::uint32_t EndAddress = 0;  // inclusive
  std::uint8_t BootFlag = 0;     // 1 for sector 0 only
  std::uint8_t EraseMark = 0;    // work field of the flash eraser
};

// A controller's flash chip.
struct TFlashInfo {
  static constexpr std::size_t kMaxNameLength = 32;
  static constexpr std::size_t kMaxSectors = 25;

  std::string Name;  // at most kMaxNameLength characters
  std::uint16_t SectorCount = 0;
  std::uint32_t ChipSize = 0;  // bytes
  std::array<TFlashSector, kMaxSectors> Sectors{};
};

}  // namespace dalu::devicelink
