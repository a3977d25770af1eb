/*
 * Finds the device path of a COM port: the entry in the Ports section of COMPORTS.INI if there is
 * one, otherwise a default computed from the port number. The file is read again at each call, so
 * an edit counts from the next lookup.
 */
#include "platform/dos/com_ports.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>

#include "platform/rtl/program_dir.h"

namespace dalu::dos {
namespace {

// For text that is all spaces, first ends up at the end and last at the beginning, so the
// comparison yields an empty string.
std::string Trimmed(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
  return first < last ? std::string(first, last) : std::string();
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The first value of `key` in `section` of the INI file at `path`, with the
// profile functions' rules: names without regard to case, values trimmed.
std::optional<std::string> ProfileValue(const std::string& path, const std::string& section,
                                        const std::string& key) {
  // A file that cannot be opened gives no lines, which ends like a missing key.
  std::ifstream in(path);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    const std::string text = Trimmed(line);
    if (text.starts_with('[')) {
      const auto close = text.find(']');
      // A header without a closing bracket ends the current section and starts none.
      inSection = close != std::string::npos && SameNoCase(Trimmed(text.substr(1, close - 1)), section);
      continue;
    }
    // Only the first equals sign splits the line, so a value may contain others: "COM1=/dev/a=b"
    // gives "/dev/a=b".
    const auto equals = text.find('=');
    if (inSection && equals != std::string::npos && SameNoCase(Trimmed(text.substr(0, equals)), key)) {
      return Trimmed(text.substr(equals + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ComPortPath(int port) {
  const std::string name = "COM" + std::to_string(port);
  const auto mapped = ProfileValue(rtl::ProgramFile("COMPORTS.INI").string(), "Ports", name);
  // An entry with an empty value counts as absent. The default numbers devices from 0, so COM1
  // becomes /dev/ttyS0.
  if (mapped && !mapped->empty()) return *mapped;
  return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace dalu::dos
