/*
 * Turns a text into one printable line and back, so that a command or report with line breaks in
 * it still fits the peer's line protocol.
 */
#include "tests/dde/peer_text.h"

#include <cstdio>

namespace dalu::test {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EscapeText(std::string_view text) {
  std::string line;
  for (const unsigned char c : text) {
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\\') {
      line += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[5];
      // 0xB5 becomes \xB5: four characters and the closing NUL fill the buffer.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      line += escaped;
    } else {
      line += static_cast<char>(c);
    }
  }
  return line;
}

std::string UnescapeText(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      text += line[i];
      continue;
    }
    const char kind = line[++i];
    if (kind == 'r') {
      text += '\r';
    } else if (kind == 'n') {
      text += '\n';
    } else if (kind == 'x' && i + 2 < line.size() && HexValue(line[i + 1]) >= 0 &&
               HexValue(line[i + 2]) >= 0) {
      // With kind at i, the digits follow at i + 1 and i + 2: B5 gives 11 * 16 + 5 = 181.
      text += static_cast<char>(HexValue(line[i + 1]) * 16 + HexValue(line[i + 2]));
      i += 2;
    } else {
      // A doubled backslash ends here as one; an unknown or incomplete escape loses its backslash,
      // so \x4 becomes x4.
      text += kind;
    }
  }
  return text;
}

}  // namespace dalu::test
