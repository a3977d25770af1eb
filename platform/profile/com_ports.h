#pragma once

#include <string>

namespace dalu::profile {

// The device path of COM`port` (the serial layers of both programs use it): the key COMn of section [Ports] in
// COMPORTS.INI in the program directory (COM1=/dev/ttyUSB0), else
// /dev/ttyS<n-1>.
std::string ComPortPath(int port);

}  // namespace dalu::profile
