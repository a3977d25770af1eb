/*
 * Makes input for the boot loader tests: Intel-hex text together with the memory image it
 * describes, and patterned loader files whose sizes the simulated target is told.
 */
#include "tests/bootloader/boot_fixture.h"

#include <vector>

#include "tests/support/test_env.h"

namespace dalu::bootloader::test {

HexFixture MakeHexFile(int lines, const std::string& lineEnd) {
  constexpr std::uint32_t kSegment = 0x0004;  // base address $40000
  HexFixture hex;
  hex.text = sim::HexRecord(0x04, 0, {0x00, kSegment}) + lineEnd;
  // Two lines are taken by the address and end records, so 5 lines carry 3 data records. The
  // 16-bit offset has room for 4096 data records before it wraps to 0.
  for (int record = 0; record < lines - 2; ++record) {
    const auto offset = static_cast<std::uint16_t>(record * 16);
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 16; ++i) {
      // For record 1 and i = 2 the byte is 31 + 14 + 3 = 0x30, stored at 0x40012.
      const auto byte = static_cast<std::uint8_t>((record * 31 + i * 7 + 3) & 0xFF);
      data.push_back(byte);
      hex.image[(kSegment << 16) + offset + i] = byte;
    }
    hex.text += sim::HexRecord(0x00, offset, data) + lineEnd;
  }
  hex.text += sim::HexRecord(0x01, 0, {}) + lineEnd;
  return hex;
}

std::string RawBytes(std::size_t count, std::uint8_t seed) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<char>((i * 13 + seed) & 0xFF));
  return bytes;
}

void WriteBootFiles(std::size_t preloaderSize, std::size_t loaderSize, sim::BootstrapConfig& config) {
  config.preloaderSize = preloaderSize;
  config.loaderSize = loaderSize;
  dalu::test::WriteFile("PRE_LOAD.DAT", RawBytes(preloaderSize, 1));
  dalu::test::WriteFile("LOADER.DAT", RawBytes(loaderSize, 2));
}

}  // namespace dalu::bootloader::test
