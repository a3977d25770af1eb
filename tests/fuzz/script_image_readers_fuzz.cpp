// Script-format images built from the input: a program image (blocks with
// offsets, sizes and data strings, sometimes odd, lower-case or not
// hexadecimal) or a parameter table (rows and entries of any counts), with
// the tags, versions and keys sometimes wrong. Opening answers 0 or 100,
// reading ends with a known code or a conversion or collection error,
// progress stays within 0 to 100, and a well-formed program image gives
// exactly its bytes, block by block, up to its first block of size 0.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/grd_reader_sl.h"
#include "devicelink/hex_reader_sl.h"
#include "platform/rtl/exception.h"
#include "script/char_file.h"

namespace {

using namespace dalu;
using namespace dalu::devicelink;

void Check(bool holds) {
  if (!holds) std::abort();
}

// Takes bytes from the input; zeros once it is used up.
class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Word() { return static_cast<std::uint32_t>(Byte()) << 8 | Byte(); }
  bool Chance(int inSixteen) { return (Byte() & 0x0F) < inSixteen; }
  bool Empty() const { return at_ >= size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Item {
  std::int32_t address;
  std::int32_t value;
  bool operator==(const Item&) const = default;
};

std::string HexPair(std::uint8_t byte, bool lower) {
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 0x0F]};
}

// A program image; `expected` gets its bytes when it is well formed (else
// `wellFormed` is cleared).
std::string ProgramImage(Input& input, std::vector<Item>& expected, bool& wellFormed) {
  std::string text = "< /FileType '" + std::string(input.Chance(15) ? "H86" : "H87") +
                     "' /FileVersion " + (input.Chance(15) ? "2" : "3") +
                     " /FileName 'X.H86' /BlockArray [ ";
  bool ended = false;
  for (int blocks = input.Byte() % 6; blocks > 0; --blocks) {
    const std::int32_t offset = static_cast<std::int32_t>(input.Word() << 4);
    const int size = input.Chance(2) ? 0 : 1 + input.Byte() % 40;
    text += "< /BlockOffset " + std::to_string(offset) + " /BlockSize " + std::to_string(size) +
            " /BlockDataArray [ ";
    std::int32_t address = offset;
    if (size == 0) ended = true;
    const int strings = input.Byte() % 4;
    if (strings == 0 && size > 0 && !ended) wellFormed = false;
    for (int s = 0; s < strings; ++s) {
      std::string digits;
      const int bytes = input.Byte() % 8;
      if (bytes == 0 && !ended) wellFormed = false;
      for (int b = 0; b < bytes; ++b) {
        const std::uint8_t byte = input.Byte();
        digits += HexPair(byte, input.Chance(4));
        if (!ended) expected.push_back({address++, byte});
      }
      if (input.Chance(1)) {
        digits += input.Chance(8) ? "G" : "7";
        if (!ended) wellFormed = false;
      }
      text += "'" + digits + "' ";
    }
    text += "] > ";
  }
  return text + "] >";
}

std::string ParameterTable(Input& input) {
  std::string text = "< /FileType '" + std::string(input.Chance(15) ? "GRD" : "GRX") +
                     "' /FileVersion " + (input.Chance(15) ? "1" : "2") +
                     " /DataDict < /RowDataArray [ ";
  for (int rows = input.Byte() % 6; rows > 0; --rows)
    text += "[ " + std::to_string(static_cast<std::int16_t>(input.Word())) + " ] ";
  text += "] > ";
  if (input.Chance(15)) {
    text += "/ParameterDict < /ParameterArray [ ";
    for (int entries = input.Byte() % 6; entries > 0; --entries)
      text += "[ 'P' " + std::to_string(2 * input.Word()) + " ] ";
    text += "] > ";
  }
  return text + ">";
}

// Reads to the end; answers the items and the code that ended the reading
// (0 when an error escaped).
std::uint16_t ReadAll(TAbstractHexReader& reader, std::vector<Item>& items, std::size_t bound) {
  for (;;) {
    Item item{};
    std::uint16_t code = hexOk;
    try {
      code = reader.Read(item.address, item.value);
    } catch (const rtl::Exception&) {
      return hexOk;
    }
    const int progress = reader.Progress();
    Check(progress >= 0 && progress <= 100);
    if (code != hexOk) return code;
    Check(item.value >= 0 && item.value <= 0xFF);
    items.push_back(item);
    Check(items.size() <= bound);
  }
}

class MemoryFile {
public:
  explicit MemoryFile(const std::string& text) : fd_(memfd_create("image", MFD_CLOEXEC)) {
    Check(fd_ >= 0 && ::write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
  }
  ~MemoryFile() { ::close(fd_); }
  std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
  int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  script::InitScriptRuntime();
  Input input(data, size);
  const bool program = input.Chance(8);
  std::vector<Item> expected;
  bool wellFormed = true;
  const std::string text =
      program ? ProgramImage(input, expected, wellFormed) : ParameterTable(input);
  MemoryFile memory(text);
  {
    auto file = script::MakeRef<script::TSLCharFile>();
    file->SetFileName(memory.Name());
    file->Open();
    THexReaderSL programReader;
    TGrdReaderSL tableReader;
    TScriptImageReader* reader =
        program ? static_cast<TScriptImageReader*>(&programReader) : &tableReader;
    const std::uint16_t opened = reader->Open(*file);
    Check(opened == hexOk || opened == hexCantOpen);
    std::vector<Item> items;
    const std::uint16_t end = ReadAll(*reader, items, text.size());
    Check(end == hexOk || end == hexEndOfFile || end == hexLineTooShort);
    if (program && opened == hexOk) {
      std::int32_t first = 0;
      std::int32_t last = 0;
      for (int i = 0; programReader.GetBlockBounds(i, first, last); ++i) Check(i < 6);
      if (wellFormed) {
        Check(end == hexEndOfFile);
        Check(items == expected);
      }
    }
    Check(reader->Close() == hexOk);
  }
  script::TSLAutoreleasePool::Current().Drain();
  return 0;
}
