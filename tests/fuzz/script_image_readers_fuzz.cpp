// Any bytes as a script-format image, read as a program image and as a
// parameter table: Open answers 0 or 100 and never raises; Read answers only
// its codes (a damaged data string may raise a script or conversion error,
// which the loader's callers report); progress stays within 0 to 100; block
// bounds are there exactly for the blocks of an open image. The image is
// script text that runs as it is read, so inputs that name the looping
// procedures are passed over: they may run for as long as they say.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "devicelink/script_image_readers.h"
#include "platform/rtl/exception.h"
#include "script/sl_object.h"

namespace {

using namespace dalu::devicelink;

void Check(bool holds) {
  if (!holds) std::abort();
}

const std::string& InputPath() {
  static const std::string path = [] {
    const auto dir =
        std::filesystem::temp_directory_path() / ("fuzz_script_image." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / "image.ipk").string();
  }();
  return path;
}

// Reads until the end, an error code or a raised error; at most `limit` items.
void ReadAll(TScriptImageReader& reader, std::size_t limit) {
  std::int32_t address = 0;
  std::int32_t value = 0;
  try {
    for (std::size_t items = 0; items < limit; ++items) {
      const std::uint16_t code = reader.Read(address, value);
      Check(reader.Progress() >= 0 && reader.Progress() <= 100);
      if (code != hexOk) {
        Check(code == hexEndOfFile || code == hexLineTooShort);
        return;
      }
      Check(value >= 0 && value <= 0xFF);
    }
  } catch (const dalu::rtl::Exception&) {
  }
}

template <class Reader>
void ReadAs(Reader& reader) {
  auto file = dalu::script::MakeRef<dalu::script::TSLCharFile>();
  file->SetFileName(InputPath());
  file->Open();
  const std::uint16_t code = reader.Open(*file);
  Check(code == hexOk || code == hexCantOpen);
  Check(reader.Opened() == (code == hexOk));
  if (code == hexOk) ReadAll(reader, 1 << 16);
  Check(reader.Close() == hexOk);
  std::int32_t address = 0;
  std::int32_t value = 0;
  Check(reader.Read(address, value) == hexEndOfFile);
  Check(reader.Progress() == 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* looping : {"loop", "repeat", "for"})
    if (text.find(looping) != std::string_view::npos) return 0;
  std::ofstream(InputPath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  THexReaderSL program;
  ReadAs(program);
  std::int32_t first = 0;
  std::int32_t last = 0;
  Check(!program.GetBlockBounds(0, first, last));
  TGrdReaderSL table;
  ReadAs(table);
  dalu::script::TSLAutoreleasePool::Current().Drain();
  return 0;
}
