/*
 * Holds a configuration file as a list of lines, hands them out one at a time and decodes the
 * header from them. All reads advance one position, so lines must be consumed in file order. A
 * header cut short raises instead of leaving fields empty.
 */
#include "parameters/configuration_file.h"

#include <sstream>

#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"

namespace dalu::parameters {
namespace {

// Empty items between commas are kept, but a trailing comma adds none: "a,,b" gives three items,
// "a," gives one.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ',')) items.push_back(item);
  return items;
}

}  // namespace

TConfigReader TConfigReader::FromFile(const std::filesystem::path& path) {
  rtl::StringList lines;
  lines.LoadFromFile(path);
  return TConfigReader(std::move(lines));
}

bool TConfigReader::ReadLine(std::string& line) {
  if (Eof()) {
    line.clear();
    return false;
  }
  line = lines_[position_++];
  return true;
}

std::string TConfigReader::NextLine() {
  std::string line;
  if (!ReadLine(line)) throw rtl::EInOutError("Read beyond end of file");
  return line;
}

TConfigurationHeader ReadHeaderAfterClassLine(TConfigReader& reader) {
  TConfigurationHeader header;
  header.version = rtl::StrToInt(reader.NextLine());
  if (header.version >= 3) throw rtl::Exception("File version is not supported");
  header.files = SplitAtCommas(reader.NextLine());
  header.exportIdValue = static_cast<uint16_t>(rtl::StrToInt(reader.NextLine()));
  header.exportIdMask = static_cast<uint16_t>(rtl::StrToInt(reader.NextLine()));
  // Older versions lack this line; reading it there would swallow the factory class.
  if (header.version == 2) header.fileIndex = rtl::StrToInt(reader.NextLine());
  header.factoryClass = reader.NextLine();
  return header;
}

}  // namespace dalu::parameters
