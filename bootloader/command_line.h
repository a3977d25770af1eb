#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "bootloader/boot_console.h"

namespace dalu::bootloader {

// The baud rates the boot loader offers, in the order of the usage text.
inline constexpr std::array<std::uint32_t, 11> kBaudRates = {
    300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600};

struct BootSettings {
  std::uint32_t baudRate = 9600;
  int port = 1;
  std::string preloaderFile = "PRE_LOAD.DAT";
  std::string loaderFile = "LOADER.DAT";
  std::string programFile;
};

enum class ParseOutcome {
  Finished,  // every parameter taken (a missing program file is reported, not a stop)
  Stopped,   // the usage text was shown or a parameter failed
};

// Takes the parameters (without the program's own name) into `settings`.
// Each failing parameter writes its error line through `console`.
ParseOutcome ParseCommandLine(std::span<const std::string> parameters, BootSettings& settings,
                              BootConsole& console);

void WriteUsage(BootConsole& console);

}  // namespace dalu::bootloader
