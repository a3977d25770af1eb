// Any bytes as an Intel-hex file, read with every item width: the reader
// answers only its own codes, keeps its progress within 0 to 100 and sticks
// to its first error; the items it delivered, written again with the hex
// writer, read back the same.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

const std::string& TempPath(const char* name) {
  static const std::string dir = [] {
    const auto path = std::filesystem::temp_directory_path() / ("fuzz_hex." + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  static std::string input = dir + "/input.hex";
  static std::string output = dir + "/output.hex";
  return std::string(name) == "input" ? input : output;
}

std::uint16_t ReadAll(THexReader& reader, std::vector<Item>& items) {
  Item item{};
  std::uint16_t code = hexOk;
  while ((code = reader.Read(item.address, item.value)) == hexOk) {
    items.push_back(item);
    const int progress = reader.Progress();
    Check(progress >= 0 && progress <= 100);
  }
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(TempPath("input"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (int width = 1; width <= 4; ++width) {
    THexReader reader;
    Check(reader.Open(TempPath("input"), width) == hexOk);
    std::vector<Item> items;
    const std::uint16_t code = ReadAll(reader, items);
    Check(code >= hexReadError && code <= hexChecksumError && code != hexWriteError &&
          code != hexAlreadyOpen);
    Check(items.size() * 2 * static_cast<std::size_t>(width) <= size);
    std::int32_t address = 0;
    std::int32_t value = 0;
    Check(reader.Read(address, value) == code);
    Check(reader.Close() == code);

    THexWriter writer;
    Check(writer.Open(TempPath("output"), width) == hexOk);
    for (const Item& item : items) Check(writer.Write(item.address, item.value) == hexOk);
    Check(writer.Close() == hexOk);
    THexReader again;
    Check(again.Open(TempPath("output"), width) == hexOk);
    std::vector<Item> reread;
    Check(ReadAll(again, reread) == hexEndOfFile);
    Check(reread == items);
  }
  return 0;
}
