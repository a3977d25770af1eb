#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bootloader/boot_console.h"
#include "bootloader/command_line.h"

namespace dalu::bootloader {

// The file that `name` names, as DOS would find it: the exact name, or
// else the entry of its folder that matches without regard to case. Nothing
// when the name is empty or names no file that can be opened for reading.
std::optional<std::filesystem::path> OpenableFile(const std::string& name);

// Tests the pre-loader, the loader and the program file, in this order; the
// first that cannot be opened is reported and answers false.
bool CheckFiles(const BootSettings& settings, BootConsole& console);

}  // namespace dalu::bootloader
