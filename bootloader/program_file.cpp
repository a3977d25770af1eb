/*
 * Hands out the program file line by line without line endings; ended_ makes every call after the
 * end answer nothing.
 */
#include "bootloader/program_file.h"

#include "platform/rtl/exception.h"

namespace dalu::bootloader {
namespace {

constexpr char kEndOfFileMark = '\x1A';

}  // namespace

ProgramFileReader::ProgramFileReader(const std::filesystem::path& path)
    : path_(path), in_(path, std::ios::binary) {
  if (!in_) throw rtl::EInOutError("Can not open Program file (" + path.string() + ")");
}

std::optional<std::string> ProgramFileReader::NextLine() {
  if (ended_) return std::nullopt;
  std::string line;
  if (!std::getline(in_, line)) {
    if (in_.bad()) throw rtl::EInOutError("Can not read Program file (" + path_.string() + ")");
    ended_ = true;
    return std::nullopt;
  }
  // Text before the mark still counts as a last line: "ab^Z" gives "ab", and the next call gives
  // nothing.
  if (const auto mark = line.find(kEndOfFileMark); mark != std::string::npos) {
    line.erase(mark);
    ended_ = true;
    if (line.empty()) return std::nullopt;
  }
  // The stream is binary, so the CR of a CR LF pair is still there.
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

}  // namespace dalu::bootloader
