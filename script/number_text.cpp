/*
 * Converts between the number texts of scripts and longint or double values. Reading takes the
 * sign off first and then checks and converts the rest; a text that fails is quoted whole, sign
 * included, in the rtl::EConvertError. Writing a double starts from its scientific form and lays
 * the digits out again in fixed or scientific notation. Rounding and truncation share one range
 * check, whose error message is itself built with DoubleToText.
 */
#include "script/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>
#include <stdlib.h>

#include "platform/rtl/exception.h"

namespace dalu::script {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

[[noreturn]] void NotAnInteger(const std::string& text) {
  throw rtl::EConvertError("'" + text + "' is not a valid integer value");
}

[[noreturn]] void NotAFloat(const std::string& text) {
  throw rtl::EConvertError("'" + text + "' is not a valid floating point value");
}

[[noreturn]] void OutOfRange(double value) {
  throw rtl::EConvertError(DoubleToText(value) + " is out of the longint range");
}

// Expects a value that is already integral. The range test is negated so that NaN, which fails
// both comparisons, is refused too; both bounds are exact as doubles, so the cast after it is
// always defined.
std::int32_t CheckedLongint(double integral) {
  if (!(integral >= -2147483648.0 && integral <= 2147483647.0)) OutOfRange(integral);
  return static_cast<std::int32_t>(integral);
}

// Digits, an optional "." with digits, an optional exponent: at least one
// digit before the exponent.
bool IsFloatText(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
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

}  // namespace

std::int32_t TextToLongint(const std::string& text) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) NotAnInteger(text);
  std::uint64_t magnitude = 0;
  if (rest[0] == '$') {
    rest.remove_prefix(1);
    if (rest.empty()) NotAnInteger(text);
    for (char c : rest) {
      int digit = HexDigit(c);
      if (digit < 0) NotAnInteger(text);
      magnitude = magnitude * 16 + static_cast<unsigned>(digit);
      // Tested after each digit, so the 64-bit magnitude cannot wrap however long the text is.
      // Leading zeros cost nothing: "$0000000001" is still 1.
      if (magnitude > 0xFFFFFFFFu) NotAnInteger(text);
    }
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // Negation within 32 bits: "-$1" becomes 0xFFFFFFFF, which reads as -1, just as "$FFFFFFFF"
    // does.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  for (char c : rest) {
    if (!IsDigit(c)) NotAnInteger(text);
    magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    // The bound is one above the highest longint because the digits of -2147483648 must pass; the
    // test after the loop refuses that magnitude without a minus sign.
    if (magnitude > 2147483648u) NotAnInteger(text);
  }
  if (!negative && magnitude > 2147483647u) NotAnInteger(text);
  return negative ? static_cast<std::int32_t>(0 - magnitude) : static_cast<std::int32_t>(magnitude);
}

double TextToDouble(const std::string& text) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  // This check has to come before from_chars, which would also accept "inf", "nan" and a second
  // minus sign, and would stop quietly at trailing characters.
  if (!IsFloatText(rest)) NotAFloat(text);
  double value = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // from_chars gives the same error for both directions and leaves value untouched, so strtod_l
  // decides: "1E400" comes back infinite and is refused, "1E-400" becomes 0.
  if (error == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is refused.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (std::isinf(strtod_l(std::string(rest).c_str(), nullptr, cLocale))) NotAFloat(text);
    value = 0;
  } else if (error != std::errc() || end != rest.data() + rest.size()) {
    NotAFloat(text);
  }
  return negative ? -value : value;
}

std::string DoubleToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero compares equal to 0 as well, so it is written without a sign.
  if (value == 0) return "0";
  // d.dddddddddddddde±x: the 15 significant digits and the decimal exponent.
  char buffer[64];
  // Rounding to 15 digits happens here, before the exponent is read, so a carry is already in it:
  // 999999999999999.9 becomes 1.00000000000000e+15 and ends as "1E15".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  (void)error;
  std::string scientific(buffer, end);
  std::size_t ePos = scientific.find('e');
  int exponent = std::atoi(scientific.c_str() + ePos + 1);
  bool negative = scientific[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
    if (scientific[i] != '.') digits += scientific[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = negative ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    text += digits[0];
    if (digits.size() > 1) text += "." + digits.substr(1);
    text += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // For 0.0015 the digits are "15" and the exponent is -3, so two zeros go between the point and
    // the digits.
    text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    // 1500 has digits "15" and exponent 3: four integer digits, two of them zeros added back. 12.5
    // has digits "125" and exponent 1, so the point goes after "12".
    std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
      text += digits + std::string(integerDigits - digits.size(), '0');
    } else {
      text += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    }
  }
  return text;
}

// The range is checked after rounding: 2147483647.4 still fits, while 2147483647.5 rounds up to
// 2147483648 and is refused.
std::int32_t RoundToLongint(double value) { return CheckedLongint(std::nearbyint(value)); }

std::int32_t TruncToLongint(double value) { return CheckedLongint(std::trunc(value)); }

}  // namespace dalu::script
