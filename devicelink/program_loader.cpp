#include "devicelink/program_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "devicelink/device_codes.h"

namespace dalu::devicelink {
namespace {

std::string UpperExtension(const std::string& fileName) {
  std::string extension = std::filesystem::path(fileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return extension;
}

// Runs `action` when the scope ends, also when an exception leaves it; an
// exception from the action itself is dropped then, since another is on
// its way already.
template <typename Action>
class AtScopeEnd {
public:
  explicit AtScopeEnd(Action action) : action_(std::move(action)) {}
  ~AtScopeEnd() {
    try {
      action_();
    } catch (...) {
    }
  }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
  Action action_;
};

}  // namespace

int ItemWidthForFile(const std::string& fileName) {
  const std::string extension = UpperExtension(fileName);
  if (extension == ".H86" || extension == ".HEX" || extension == ".HEM" || extension == ".HEC")
    return 1;
  if (extension == ".MCS") return 2;
  if (extension == ".H32") return 4;
  return 0;
}

std::uint8_t TProgramLoader::Load(std::uint8_t node, const std::string& fileName, bool toFlash) {
  if (busy_) return resClientBusy;
  busy_ = true;
  AtScopeEnd notBusy([this] { busy_ = false; });
  THexReader reader;
  itemWidth_ = ItemWidthForFile(fileName);
  if (reader.Open(fileName, itemWidth_) != hexOk) return resUserFileProblem;
  return Download(node, reader, toFlash);
}

// Busy is checked before anything of the running load is touched.
std::uint8_t TProgramLoader::LoadFromReader(std::uint8_t node, TAbstractHexReader& reader,
                                            bool toFlash, TProgressCallback callback) {
  if (busy_) return resClientBusy;
  busy_ = true;
  AtScopeEnd notBusy([this] { busy_ = false; });
  onProgress_ = std::move(callback);
  itemWidth_ = 1;
  return Download(node, reader, toFlash);
}

void TProgramLoader::Progress(std::uint8_t kind, const std::string& text, int percent,
                              bool& cancel) {
  if (onProgress_)
    onProgress_(kind, text, static_cast<std::uint8_t>(std::clamp(percent, 0, 100)), cancel);
}

// On every path the reader is closed, an open stream ended and the end of
// the download reported (which closes the download window).
std::uint8_t TProgramLoader::Download(std::uint8_t node, TAbstractHexReader& reader, bool toFlash) {
  bool cancel = false;
  bool streaming = false;
  bool finished = false;
  lookahead_.reset();
  AtScopeEnd cleanUp([&] {
    if (finished) return;
    if (streaming) device_.EndStream(node);
    reader.Close();
    bool ignored = false;
    Progress(progressEnd, "", reader.Progress(), ignored);
  });

  Progress(progressStart, reader.FileName(), 0, cancel);
  std::uint8_t result = resOk;
  if (toFlash) {
    result = device_.BeginStream(node, true, 1);
    streaming = result == resOk;
    if (result == resServiceNotSupported) result = resOk;
  }
  if (result == resOk) result = WriteItems(node, reader, toFlash, streaming, cancel);
  if (streaming) {
    streaming = false;
    const std::uint8_t ended = device_.EndStream(node);
    if (result == resOk) result = ended;
  }
  reader.Close();
  finished = true;
  Progress(progressItem, "", reader.Progress(), cancel);
  Progress(progressEnd, "", reader.Progress(), cancel);
  if (result == resOk && cancel) result = resLoadingCancelled;
  return result;
}

// Any reader answer but the end of the image means a damaged image.
std::uint8_t TProgramLoader::WriteItems(std::uint8_t node, TAbstractHexReader& reader, bool toFlash,
                                        bool& streaming, bool& cancel) {
  for (;;) {
    std::int32_t address = 0;
    std::int32_t value = 0;
    bool padded = false;
    const std::uint16_t code = NextItem(reader, address, value, padded);
    if (code == hexEndOfFile) return resOk;
    if (code != hexOk) return resUserFileProblem;
    // A padding byte would overwrite memory; in flash it leaves the cell erased.
    if (padded && !toFlash) return resUserFileProblem;
    if (cancel) return resOk;
    std::uint8_t result = resServiceNotSupported;
    if (streaming) {
      result = device_.PutStreamWord(node, address, value);
      if (result == resServiceNotSupported) streaming = false;
    }
    if (!streaming)
      result = toFlash ? device_.WriteFlashValue(node, address, value)
                       : device_.WriteValue(node, address, value);
    Progress(progressItem, "", reader.Progress(), cancel);
    if (result != resOk) return result;
  }
}

// With byte items two bytes make one word: the byte at an even address is
// its low byte, the byte at the next address its high byte. A parameter
// table gives both bytes of a row at the row's address, low byte first; two
// bytes at one address make that address's word as well. A byte without its
// partner is padded with $FF.
std::uint16_t TProgramLoader::NextItem(TAbstractHexReader& reader, std::int32_t& address,
                                       std::int32_t& value, bool& padded) {
  padded = false;
  if (itemWidth_ != 1) return reader.Read(address, value);
  Item first{};
  if (lookahead_) {
    first = *lookahead_;
    lookahead_.reset();
  } else if (const std::uint16_t code = reader.Read(first.address, first.value); code != hexOk) {
    return code;
  }
  Item second{};
  const std::uint16_t code = reader.Read(second.address, second.value);
  if (code != hexOk && code != hexEndOfFile) return code;
  const bool paired =
      code == hexOk && (second.address == first.address ||
                        ((first.address & 1) == 0 && second.address == first.address + 1));
  const std::int32_t low = first.value & 0xFF;
  if (paired) {
    address = first.address;
    value = ((second.value & 0xFF) << 8) | low;
    return hexOk;
  }
  if (code == hexOk) lookahead_ = second;
  padded = true;
  if ((first.address & 1) != 0) {
    address = first.address - 1;
    value = (low << 8) | 0xFF;
  } else {
    address = first.address;
    value = 0xFF00 | low;
  }
  return hexOk;
}

}  // namespace dalu::devicelink
