#pragma once

#include <string>

namespace dalu::dos {

// The device path of COM`port`: the key COMn of section [Ports] in
// COMPORTS.INI in the program directory (COM1=/dev/ttyUSB0), else
// /dev/ttyS<n-1>.
std::string ComPortPath(int port);

}  // namespace dalu::dos
