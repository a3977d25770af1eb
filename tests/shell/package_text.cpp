/*
 * Builds the text of packages in memory, so tests need no package files. The image functions write
 * program or parameter data in the script syntax, and their results go into PackageText() as named
 * sections after the script. Addresses and parameter values are written in hexadecimal with "$",
 * sizes and row numbers in decimal.
 */
#include "tests/shell/package_text.h"

#include <cstdio>

namespace dalu::shell::test {
namespace {

constexpr std::size_t kBytesPerString = 16;

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "$%X", value);
  return text;
}

}  // namespace

std::string PackageText(const std::string& script, const std::vector<Section>& sections) {
  std::string text = script + "\r\n";
  for (const auto& [name, image] : sections) text += "%@FILE:" + name + "\r\n" + image + "\r\n";
  return text;
}

std::string ProgramImage(const std::string& fileType, std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  std::string strings;
  // Twenty bytes become one string of 32 digits and one of 8, and no bytes give an empty array.
  for (std::size_t at = 0; at < bytes.size(); at += kBytesPerString) {
    strings += "'";
    for (std::size_t i = at; i < bytes.size() && i < at + kBytesPerString; ++i) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
      strings += pair;
    }
    strings += "' ";
  }
  // A block of size 0 follows the data block and closes the array.
  return "< /FileType '" + fileType + "' /FileVersion 2 /FileName 'IMAGE." + fileType + "' /BlockArray [ " +
         "< /BlockOffset " + Hex(address) + " /BlockSize " + std::to_string(bytes.size()) + " /BlockDataArray [ " +
         strings + "] > < /BlockOffset 0 /BlockSize 0 /BlockDataArray [ ] > ] >";
}

std::string GridImage(const std::string& fileType, const std::vector<std::pair<std::uint32_t, std::uint16_t>>& rows) {
  std::string values;
  std::string parameters;
  // Rows are numbered from 1. A value and its address belong together by position in the two
  // arrays, so both are filled in the same pass.
  int number = 1;
  for (const auto& [address, value] : rows) {
    values += "[ " + Hex(value) + " ] ";
    parameters += "[ " + std::to_string(number++) + " " + Hex(address) + " ] ";
  }
  return "< /FileType '" + fileType + "' /FileVersion 1 /FileName 'AXIS." + fileType + "' /DataDict < /RowDataArray [ " +
         values + "] > /ParameterDict < /ParameterArray [ " + parameters + "] > >";
}

std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(count);
  // The sum is cut to a byte and wraps: seed 0x11 gives 11, 18, 1F and so on in hexadecimal, and
  // 06 at index 35.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

}  // namespace dalu::shell::test
