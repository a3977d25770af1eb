#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace dalu::devicelink {

namespace hex_digits_detail {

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

// The value of each character as a hexadecimal digit, -1 for the others.
inline constexpr std::array<std::int8_t, 256> kDigitValues = MakeDigitTable();

}  // namespace hex_digits_detail

// The value of one hexadecimal digit of either case, or -1.
inline int HexDigitValue(char c) {
  return hex_digits_detail::kDigitValues[static_cast<unsigned char>(c)];
}

// The hexadecimal number in `digits`, most significant first. Both cases
// count; any other character is passed over as if it were not there.
// Inline: the hex reader takes every item through it.
inline std::uint32_t HexDigitsValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit >= 0) value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// The sum of the bytes that the digit pairs of `digits` stand for (each
// pair read as HexDigitsValue reads it).
std::uint32_t HexByteSum(std::string_view digits);

}  // namespace dalu::devicelink
