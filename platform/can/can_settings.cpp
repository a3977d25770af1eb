/*
 * Reads the card's plugin and both interface names from CAN_AC2.INI in the program directory, with
 * the initial values of CardSettings as the fallback for each key.
 */
#include "platform/can/can_card.h"
#include "platform/profile/ini_file.h"
#include "platform/rtl/program_dir.h"

namespace dalu::can {

CardSettings ReadCardSettings() {
  const CardSettings defaults;
  const profile::IniFile ini(rtl::ProgramDir() / "CAN_AC2.INI");
  CardSettings settings;
  settings.plugin = ini.ReadString("Card", "Plugin", defaults.plugin);
  settings.interfaces[0] = ini.ReadString("Card", "Channel1", defaults.interfaces[0]);
  settings.interfaces[1] = ini.ReadString("Card", "Channel2", defaults.interfaces[1]);
  return settings;
}

}  // namespace dalu::can
