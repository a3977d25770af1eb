#pragma once

#include <cstdint>

#include "platform/rtl/exception.h"

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

// The curve section: the area of the controller's flash the curves and
// multitrigger tables are played from.
inline constexpr std::uint32_t CurveSectionOffset = 0x6000;
inline constexpr std::int32_t CurveSectionSize = 8192;

inline constexpr std::uint16_t kSectionMark = 0x1234;
inline constexpr std::uint16_t kSectionMark2 = 0xCCCC;
inline constexpr std::uint16_t kEndMark = 0x4321;
inline constexpr int kEntryBytes = 32;

// The section lies at the flash base (FlashInfo of the settings file) plus
// CurveSectionOffset.
inline std::uint32_t GetCurveSectionAddress(std::uint32_t flashBase) { return flashBase + CurveSectionOffset; }

// A curve or table of the section that cannot be uploaded.
class ECurveMissing : public rtl::Exception {
public:
  using Exception::Exception;
};

// What a drive's description tells the curve transfer.
struct TDriveFacts {
  // The value of parameter 24 (the table format), 0 without it.
  int TableFormat = 0;
  // The drive has parameter 0xC070 (a voice-coil drive).
  bool VoiceCoil = false;
};

// Read from the description of the logged-in controller; a controller
// opened without a description has neither parameter.
TDriveFacts ReadDriveFacts(parameters::TDeviceServices& services);

}  // namespace dalu::curves
