// Any bytes as an Intel-hex file, read with every item width: reading ends,
// every answer is a known code, the first error sticks, progress stays
// within 0 to 100, and a file read to its end record comes back item for
// item after the writer has written it again.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "devicelink/hex_reader.h"
#include "devicelink/hex_writer.h"

namespace {

using namespace dalu::devicelink;

void Check(bool holds) {
  if (!holds) std::abort();
}

struct Item {
  std::int32_t address;
  std::int32_t value;
  bool operator==(const Item&) const = default;
};

const std::string& ScratchFile(const char* kind) {
  static const std::string input = "/tmp/fuzz_hex_reader_" + std::to_string(getpid()) + ".hex";
  static const std::string output = "/tmp/fuzz_hex_reader_" + std::to_string(getpid()) + ".out.hex";
  return std::string(kind) == "in" ? input : output;
}

std::uint16_t ReadAll(const std::string& path, int width, std::size_t bound,
                      std::vector<Item>& items) {
  THexReader reader;
  Check(reader.Open(path, width) == hexOk);
  std::uint16_t code = hexOk;
  while (code == hexOk) {
    Item item{};
    code = reader.Read(item.address, item.value);
    const int progress = reader.Progress();
    Check(progress >= 0 && progress <= 100);
    if (code == hexOk) items.push_back(item);
    Check(items.size() <= bound);
  }
  Check(code >= hexReadError && code <= hexChecksumError && code != hexWriteError &&
        code != hexAlreadyOpen);
  Item ignored{};
  Check(reader.Read(ignored.address, ignored.value) == code);
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(ScratchFile("in"), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (int width = 1; width <= 4; ++width) {
    std::vector<Item> items;
    if (ReadAll(ScratchFile("in"), width, size, items) != hexEndOfFile) continue;
    THexWriter writer;
    Check(writer.Open(ScratchFile("out"), width) == hexOk);
    for (const Item& item : items) Check(writer.Write(item.address, item.value) == hexOk);
    Check(writer.Close() == hexOk);
    std::vector<Item> again;
    Check(ReadAll(ScratchFile("out"), width, 2 * items.size() + 1, again) == hexEndOfFile);
    Check(again == items);
  }
  return 0;
}
