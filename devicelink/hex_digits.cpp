#include "devicelink/hex_digits.h"

#include <array>

namespace dalu::devicelink {
namespace {

constexpr std::array<std::int8_t, 256> MakeDigitTable() {
  std::array<std::int8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (c >= '0' && c <= '9')
      table[c] = static_cast<std::int8_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      table[c] = static_cast<std::int8_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      table[c] = static_cast<std::int8_t>(c - 'a' + 10);
    else
      table[c] = -1;
  }
  return table;
}

constexpr std::array<std::int8_t, 256> kDigitValues = MakeDigitTable();

}  // namespace

std::uint32_t HexDigitsValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = kDigitValues[static_cast<unsigned char>(c)];
    if (digit >= 0) value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::uint32_t HexByteSum(std::string_view digits) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int high = kDigitValues[static_cast<unsigned char>(digits[i])];
    const int low = kDigitValues[static_cast<unsigned char>(digits[i + 1])];
    if (high >= 0 && low >= 0)
      sum += static_cast<std::uint32_t>(high * 16 + low);
    else
      sum += HexDigitsValue(digits.substr(i, 2));
  }
  return sum;
}

}  // namespace dalu::devicelink
