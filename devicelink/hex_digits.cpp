#include "devicelink/hex_digits.h"

namespace dalu::devicelink {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::uint32_t HexDigitsValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = DigitValue(c);
    if (digit >= 0) value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace dalu::devicelink
