#pragma once

#include <array>
#include <string>

#include "platform/profile/ini_file.h"
#include "platform/rtl/string_list.h"

namespace dalu::portsetup {

// The COM ports that the configuration program has the server open at its
// start, as section Devices of its settings file holds them: "Device"k =
// "COM"k for each chosen port k.
class TPortSelection {
public:
  static constexpr int kPortCount = 8;
  // ticks[k - 1] is COMk.
  using Ticks = std::array<bool, kPortCount>;

  static constexpr const char* kSection = "Devices";

  // "COM"k, for k = 1 to 8.
  static std::string PortName(int port);

  // The section's lines as the configuration program sees them: each key in
  // file order with the first value of that key.
  static rtl::StringList SectionLines(const profile::IniFile& settings);
  // Port k is ticked when a line reads "Device"k"=COM"k in any case; every
  // other line ticks nothing.
  static Ticks TicksOf(const rtl::StringList& lines);
  static Ticks ReadTicks(const profile::IniFile& settings);

  // Replaces the section with the ticked ports in order (no tick removes
  // it), in one write that leaves the rest of the file as it was; false when
  // the file could not be replaced (it is then unchanged).
  static bool WriteTicks(profile::IniFile& settings, const Ticks& ticks);
};

}  // namespace dalu::portsetup
