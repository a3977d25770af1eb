/*
 * Parses integers and real numbers from text and narrows doubles to integers, checking the range
 * on the way. The Try functions do the parsing and answer nullopt on failure; StrToInt and
 * StrToFloat turn that into an EConvertError that quotes the text, and StrToIntDef into the
 * fallback. The rounding functions pass through RoundHalfEven and then the matching truncation, so
 * CheckedTrunc is the one place where a double that does not fit is refused.
 */
#include "platform/rtl/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/rtl/exception.h"

namespace dalu::rtl {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  text = SkipBlanks(text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Hexadecimal digits up to 32 bits; the bit pattern is taken as signed.
std::optional<std::uint32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Testing after each digit keeps the 64-bit value from wrapping however long the text is, and
    // leading zeros cost nothing.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint64_t> ParseDecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // The limit is 2147483648, the magnitude of the smallest 32-bit integer; TryStrToInt refuses
    // that value when there is no minus sign.
    if (value > 0x80000000u) return std::nullopt;
  }
  return value;
}

// The digits of a real number: [sign] digits [. digits] [E [sign] digits],
// at least one digit before the exponent.
bool IsRealNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Digits on either side of the point will do: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == text.size();
}

[[noreturn]] void RaiseOutOfRange() { throw EConvertError("Invalid floating point operation"); }

// `value` truncated toward zero into an integer type whose range is
// [-2^bits, 2^bits).
std::int64_t CheckedTrunc(double value, int bits) {
  // A power of two is exact as a double, while the largest 64-bit integer is not, so the upper
  // bound is tested as strictly below 2^bits.
  const double limit = std::ldexp(1.0, bits);
  const double whole = std::trunc(value);
  // The comparison is written as a negation so that NaN, for which both tests are false, is
  // refused as well.
  if (!(whole >= -limit && whole < limit)) RaiseOutOfRange();
  return static_cast<std::int64_t>(whole);
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  // Only leading blanks are skipped, so "12 " is not an integer, whereas TryStrToFloat trims both
  // ends.
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
    const auto bits = ParseHex(text.substr(text.front() == '$' ? 1 : 2));
    if (!bits) return std::nullopt;
    // Unsigned arithmetic wraps, so a sign works with any bit pattern: "$FFFFFFFF" and "-$1" both
    // give -1.
    const std::uint32_t magnitude = negative ? 0u - *bits : *bits;
    return static_cast<std::int32_t>(magnitude);
  }
  const auto magnitude = ParseDecimal(text);
  if (!magnitude || (!negative && *magnitude > 0x7FFFFFFFu)) return std::nullopt;
  // Negated in 64 bits because 2147483648 does not fit 32 bits until it has its sign.
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view text) {
  const auto value = TryStrToInt(text);
  if (!value) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return *value;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  return TryStrToInt(text).value_or(fallback);
}

std::optional<double> TryStrToFloat(std::string_view text) {
  text = TrimBlanks(text);
  // This check comes first because from_chars would also accept words such as "inf" and "nan". It
  // also ensures that the text is not empty for front().
  if (!IsRealNumber(text)) return std::nullopt;
  // from_chars takes a minus sign but no plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for a double, such as "1E400", reports an error here and counts as not a
  // number.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

double StrToFloat(std::string_view text) {
  const auto value = TryStrToFloat(text);
  if (!value)
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return *value;
}

double RoundHalfEven(double value) {
  // Infinities and NaN pass through unchanged; Round and Round64 then raise the error in
  // CheckedTrunc.
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has the floor -3,
  // which is odd, and gives -2.
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

std::int32_t Trunc(double value) { return static_cast<std::int32_t>(CheckedTrunc(value, 31)); }

// The range is tested after rounding, so 2147483647.5 rounds up to 2147483648 and throws.
std::int32_t Round(double value) { return Trunc(RoundHalfEven(value)); }

std::int64_t Trunc64(double value) { return CheckedTrunc(value, 63); }

std::int64_t Round64(double value) { return Trunc64(RoundHalfEven(value)); }

}  // namespace dalu::rtl
