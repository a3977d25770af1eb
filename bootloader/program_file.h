#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace dalu::bootloader {

// The user program read as a text file, line by line: CR LF or LF ends a
// line, a ^Z ends the file. Lines come whole, however long, so that the
// sender can refuse a line that it could not send as it stands.
class ProgramFileReader {
public:
  // Throws rtl::Exception when the file cannot be opened.
  explicit ProgramFileReader(const std::filesystem::path& path);

  // The next line, or nothing at the end of the file. Throws rtl::Exception
  // when the file cannot be read.
  std::optional<std::string> NextLine();

private:
  std::filesystem::path path_;
  std::ifstream in_;
  bool ended_ = false;
};

}  // namespace dalu::bootloader
