#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace dalu::bootloader::test {

// A program file of `lines` Intel-hex lines (at least 2): an extended
// address record, data records of 16 bytes, the end record; with the memory
// image that its data records describe.
struct HexFixture {
  std::string text;
  std::map<std::uint32_t, std::uint8_t> image;
};

HexFixture MakeHexFile(int lines, const std::string& lineEnd = "\r\n");

// `count` bytes of a pattern that differs from byte to byte (pre-loader and loader files).
std::string RawBytes(std::size_t count, std::uint8_t seed);

}  // namespace dalu::bootloader::test
