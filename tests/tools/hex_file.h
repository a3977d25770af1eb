#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dalu::tools::test {

// Writes an Intel-hex file of bytes (address, count) into the program
// directory and answers its path; without its end record when `damaged`.
std::string WriteHexFile(const std::string& name, const std::vector<std::pair<std::uint32_t, int>>& runs,
                         bool damaged = false);

}  // namespace dalu::tools::test
