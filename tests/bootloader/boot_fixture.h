#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tests/sim/bootstrap/bootstrap_target.h"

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

// Writes PRE_LOAD.DAT (seed 1) and LOADER.DAT (seed 2) into the program
// directory, and gives `config` their sizes.
void WriteBootFiles(std::size_t preloaderSize, std::size_t loaderSize, sim::BootstrapConfig& config);

// What a run with the default file names and prog.hex writes until the loader has answered.
inline const std::string kOutputUpToUserprogram =
    "Sending Preloader (PRE_LOAD.DAT)\n"
    "Response to NULL character: 197\n"
    "Sending Loader (LOADER.DAT)\n"
    "Sending Userprogram (prog.hex)\n";

}  // namespace dalu::bootloader::test
