#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/profile/ini_document.h"
#include "platform/rtl/string_list.h"

namespace dalu::profile {

// An .INI file on disk with the semantics of IniDocument. Every call reads
// the file afresh (another program may have changed it); a missing file
// reads as empty. The file name is matched without regard to case in its
// folder; a file that a write creates takes the spelling given here. Writes
// replace the file as a whole (a new file renamed over the old one) and
// answer false when that fails.
class IniFile {
public:
  explicit IniFile(std::filesystem::path path);

  // The file that is read and written now.
  std::filesystem::path FileName() const;

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // The value as an integer (decimal, "$" or "0x" hexadecimal), or the
  // fallback when the key is missing or its value is not a number.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t fallback) const;
  // The key names of the section in file order, duplicates kept.
  rtl::StringList ReadSection(std::string_view section) const;
  // The section's entries as "key=value" lines.
  rtl::StringList ReadSectionValues(std::string_view section) const;
  rtl::StringList ReadSections() const;

  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  bool EraseSection(std::string_view section);
  bool WriteSection(std::string_view section, std::span<const KeyValue> entries);

private:
  IniDocument Load() const;
  // Loads the file, applies `edit` and writes the file when it changed.
  bool Modify(const std::function<void(IniDocument&)>& edit);

  std::filesystem::path path_;
};

}  // namespace dalu::profile
