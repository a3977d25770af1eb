#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/string_list.h"

namespace dalu::parameters {

// The lines of a configuration file, read one after the other. The whole
// file is read at once, so the value reader knows where the closing text
// lines begin.
class TConfigReader {
public:
  explicit TConfigReader(rtl::StringList lines) : lines_(std::move(lines)) {}
  static TConfigReader FromFile(const std::filesystem::path& path);

  // False at the end of the file (line then empty).
  bool ReadLine(std::string& line);
  // The next line; a missing one raises "Read beyond end of file".
  std::string NextLine();
  bool Eof() const { return position_ >= lines_.Count(); }
  int RemainingLines() const { return lines_.Count() - position_; }

private:
  rtl::StringList lines_;
  int position_ = 0;
};

// Header of a configuration file: lines 1 to 7.
struct TConfigurationHeader {
  static constexpr const char* kWindowClass = "TMdiParamInspect";
  static constexpr int kVersion = 2;

  std::string windowClass;         // line 1
  int version = kVersion;          // line 2
  std::vector<std::string> files;  // line 3: base description first
  uint16_t exportIdValue = 0;      // line 4
  uint16_t exportIdMask = 0;       // line 5
  int fileIndex = 0;               // line 6, version 2 only
  std::string factoryClass;        // line 7

  bool IsFullConfiguration() const { return exportIdValue == 0 && exportIdMask == 0; }
  bool ApplicationPart() const { return version >= 2 && fileIndex != 0; }
};

// Reads lines 2 to 7 (line 1 has been read). A version of 3 or more raises
// "File version is not supported".
TConfigurationHeader ReadHeaderAfterClassLine(TConfigReader& reader);

// The texts of these parameters close a configuration file, one line each.
inline constexpr uint16_t kClosingTextIds[] = {7, 3, 4, 5};

}  // namespace dalu::parameters
