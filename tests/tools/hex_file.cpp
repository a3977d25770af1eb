/*
 * Produces hex files for tests, with byte values derived from their addresses.
 */
#include "tests/tools/hex_file.h"

#include "devicelink/hex_writer.h"
#include "tests/support/test_env.h"

namespace dalu::tools::test {

std::string WriteHexFile(const std::string& name, const std::vector<std::pair<std::uint32_t, int>>& runs,
                         bool damaged) {
  const std::string path = (dalu::test::ProgramDir() / name).string();
  devicelink::THexWriter writer;
  writer.Open(path, 1);
  // The value is the low byte of the address: 3 bytes from 0x12FF are FF, 00, 01.
  for (const auto& [address, count] : runs)
    for (int i = 0; i < count; ++i) writer.Write(static_cast<std::int32_t>(address + i), (address + i) & 0xFF);
  writer.Close();
  if (damaged) {
    std::string text = dalu::test::ReadFile(path);
    // Cuts from the last end record to the end of the text.
    text.erase(text.rfind(":00000001FF"));
    dalu::test::WriteFile(path, text);
  }
  return path;
}

}  // namespace dalu::tools::test
