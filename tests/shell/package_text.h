#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dalu::shell::test {

// Packages as the tests write them: the script, then one "%@FILE:" section
// per image, each image one object in the script syntax.
using Section = std::pair<std::string, std::string>;
std::string PackageText(const std::string& script, const std::vector<Section>& sections = {});

// A program image of one block: its bytes from `address` on, as
// hexadecimal digit pairs split over strings of at most 32 digits.
std::string ProgramImage(const std::string& fileType, std::uint32_t address, const std::vector<std::uint8_t>& bytes);
// A parameter table: one row per value, at its address.
std::string GridImage(const std::string& fileType, const std::vector<std::pair<std::uint32_t, std::uint16_t>>& rows);

// `count` bytes of a pattern that no erased flash shows.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint8_t seed = 0x11);

}  // namespace dalu::shell::test
