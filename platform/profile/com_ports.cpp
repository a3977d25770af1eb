/*
 * Looks a port number up in the INI map, which is opened on each call, and otherwise counts serial
 * devices from zero, so COM3 becomes /dev/ttyS2.
 */
#include "platform/profile/com_ports.h"

#include "platform/profile/ini_file.h"
#include "platform/rtl/program_dir.h"

namespace dalu::profile {

std::string ComPortPath(int port) {
  const std::string name = "COM" + std::to_string(port);
  const profile::IniFile map(rtl::ProgramFile("COMPORTS.INI"));
  const std::string mapped = map.ReadString("Ports", name, "");
  if (!mapped.empty()) return mapped;
  return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace dalu::profile
