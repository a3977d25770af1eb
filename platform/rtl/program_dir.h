#pragma once

#include <filesystem>
#include <string>

namespace dalu::rtl {

// Where the running executable lies. Sibling programs and the CAN card
// library are looked up here, and only here.
std::filesystem::path ExecutableDir();

// Where settings and data files lie: DALU_PROGRAM_DIR when it is set,
// otherwise the executable directory.
std::filesystem::path ProgramDir();

// The file `name` in `dir`, matched without regard to case. When no entry
// matches, the path with the name as given (the spelling a new file takes).
std::filesystem::path FindFileNoCase(const std::filesystem::path& dir, const std::string& name);

// FindFileNoCase in the program directory.
std::filesystem::path ProgramFile(const std::string& name);

}  // namespace dalu::rtl
