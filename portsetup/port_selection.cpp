#include "portsetup/port_selection.h"

#include <vector>

namespace dalu::portsetup {
namespace {

std::string KeyName(int port) { return "Device" + std::to_string(port); }

}  // namespace

std::string TPortSelection::PortName(int port) { return "COM" + std::to_string(port); }

// Built from the key names and a look-up per key, not from the entries
// themselves: a key that appears twice shows its first value both times,
// as the configuration program's open sequence sends it.
rtl::StringList TPortSelection::SectionLines(const profile::IniFile& settings) {
  rtl::StringList lines;
  for (const std::string& key : settings.ReadSection(kSection))
    lines.Add(key + "=" + settings.ReadString(kSection, key, ""));
  return lines;
}

TPortSelection::Ticks TPortSelection::TicksOf(const rtl::StringList& lines) {
  Ticks ticks{};
  for (const std::string& line : lines) {
    for (int port = 1; port <= kPortCount; ++port) {
      if (rtl::SameText(line, KeyName(port) + "=" + PortName(port))) ticks[port - 1] = true;
    }
  }
  return ticks;
}

TPortSelection::Ticks TPortSelection::ReadTicks(const profile::IniFile& settings) {
  return TicksOf(SectionLines(settings));
}

bool TPortSelection::WriteTicks(profile::IniFile& settings, const Ticks& ticks) {
  std::vector<profile::KeyValue> entries;
  for (int port = 1; port <= kPortCount; ++port) {
    if (ticks[port - 1]) entries.push_back({KeyName(port), PortName(port)});
  }
  return settings.WriteSection(kSection, entries);
}

}  // namespace dalu::portsetup
