/*
 * Checks and compares the names that clients and servers meet under: service names are folded to
 * one spelling fit for a file name, while topics keep their spelling and are folded only when
 * compared.
 */
#include "platform/dde/names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/rtl/program_dir.h"

namespace dalu::dde {
namespace {

constexpr std::size_t kMaxServiceNameLength = 64;

bool IsServiceNameCharacter(unsigned char c) {
  return std::isalnum(c) != 0 || c == '_' || c == '-';
}

char FoldCase(unsigned char c) { return static_cast<char>(std::toupper(c)); }

}  // namespace

std::optional<std::string> CanonicalServiceName(std::string_view name) {
  if (name.empty() || name.size() > kMaxServiceNameLength) return std::nullopt;
  std::string canonical;
  for (const unsigned char c : name) {
    // isalnum in the "C" locale: ASCII letters and digits only.
    if (c >= 0x80 || !IsServiceNameCharacter(c)) return std::nullopt;
    canonical += FoldCase(c);
  }
  return canonical;
}

bool IsValidTopic(std::string_view topic) {
  return !topic.empty() && topic.size() <= kMaxTopicLength &&
         topic.find('\0') == std::string_view::npos;
}

bool SameTopic(std::string_view a, std::string_view b) {
  // The four-iterator form also compares lengths: "Data" matches "DATA" but not "DATA1". Bytes
  // from 0x80 up must be identical.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return (x < 0x80 ? FoldCase(x) : static_cast<char>(x)) ==
           (y < 0x80 ? FoldCase(y) : static_cast<char>(y));
  });
}

std::string ModuleName() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // stem drops only the last extension, so "app.v2.bin" gives "app.v2"; an unreadable link gives
  // an empty name.
  return error ? std::string() : exe.stem().string();
}

}  // namespace dalu::dde
