#pragma once

#include <ostream>
#include <span>
#include <string>

#include "platform/dos/com_driver.h"

namespace dalu::bootloader {

// One run of the boot loader: parse `parameters` (the command line without
// the program's name), check the files, open the port, run the three steps,
// close the port. Writes to `out`; answers the exit code (1 on any error).
int SerialBootMain(std::span<const std::string> parameters, std::ostream& out, dos::ComDriver& driver);

}  // namespace dalu::bootloader
