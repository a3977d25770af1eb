#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dalu::devicelink {

namespace hex_digits_detail {
constexpr std::array<std::int8_t, 256> MakeDigitTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return table;
}
inline constexpr std::array<std::int8_t, 256> kDigitTable = MakeDigitTable();
}  // namespace hex_digits_detail

// The value of one hexadecimal digit of either case, or -1.
inline int HexDigitValue(char c) {
  return hex_digits_detail::kDigitTable[static_cast<unsigned char>(c)];
}

// The hexadecimal number in `digits`, most significant first. Both cases
// count; any other character is passed over as if it were not there.
inline std::uint32_t HexDigitsValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit >= 0) value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Appends the low `count` digits of `value`, upper case, most significant first.
inline void AppendHexDigits(std::string& text, std::uint32_t value, int count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t at = text.size();
  text.resize(at + static_cast<std::size_t>(count));
  for (char* digit = text.data() + text.size() - 1; digit >= text.data() + at; --digit) {
    *digit = kDigits[value & 0x0F];
    value >>= 4;
  }
}

}  // namespace dalu::devicelink
