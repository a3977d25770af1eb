#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "devicelink/abstract_device.h"
#include "devicelink/hex_reader.h"

namespace dalu::devicelink {

// Progress of a download or an erase: kind, text, percent, and a flag the
// callback sets to ask the operation to stop.
using TProgressCallback = std::function<void(std::uint8_t kind, const std::string& text,
                                             std::uint8_t percent, bool& cancel)>;

inline constexpr std::uint8_t progressStart = 0;
inline constexpr std::uint8_t progressEnd = 1;
inline constexpr std::uint8_t progressItem = 2;
inline constexpr std::uint8_t progressSearching = 3;
inline constexpr std::uint8_t progressErasing = 4;

// Bytes per item of a hex file by its extension (without regard to case);
// 0 for an extension that has none, which the reader refuses.
int ItemWidthForFile(const std::string& fileName);

// Downloads an image into a controller's memory or flash, item by item:
// from an Intel-hex file that it opens itself, or from a reader that the
// caller opened. Flash goes through the device's stream services where it
// has them, and by single writes where it has not.
class TProgramLoader {
public:
  explicit TProgramLoader(TAbstractDevice& device) : device_(device) {}

  void SetOnProgress(TProgressCallback callback) { onProgress_ = std::move(callback); }
  bool Busy() const { return busy_; }

  std::uint8_t Load(std::uint8_t node, const std::string& fileName, bool toFlash);
  // The reader delivers bytes; it stays the caller's (closed, not freed).
  std::uint8_t LoadFromReader(std::uint8_t node, TAbstractHexReader& reader, bool toFlash,
                              TProgressCallback callback);

private:
  struct Item {
    std::int32_t address;
    std::int32_t value;
  };

  std::uint8_t Download(std::uint8_t node, TAbstractHexReader& reader, bool toFlash);
  std::uint8_t WriteItems(std::uint8_t node, TAbstractHexReader& reader, bool toFlash,
                          bool& streaming, bool& cancel);
  std::uint16_t NextItem(TAbstractHexReader& reader, std::int32_t& address, std::int32_t& value,
                         bool& padded);
  void Progress(std::uint8_t kind, const std::string& text, int percent, bool& cancel);

  TAbstractDevice& device_;
  TProgressCallback onProgress_;
  bool busy_ = false;
  int itemWidth_ = 1;
  // A byte read ahead that did not continue the word before it.
  std::optional<Item> lookahead_;
};

}  // namespace dalu::devicelink
