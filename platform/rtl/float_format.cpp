/*
 * Turns doubles into text by way of a Decimal, a string of significant digits with the place of
 * its point, so that rounding and layout work on digits and not on binary fractions. The general
 * and scientific forms lay out the result of ToDecimal directly. FormatFloat also parses its
 * pattern, rounds the Decimal again to the pattern's decimals and joins the integer and fraction
 * digits with the literal text. Infinities and NaN are answered by NotFinite beforehand, because
 * ToDecimal needs a finite value.
 */
#include "platform/rtl/float_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dalu::rtl {
namespace {

// A double keeps any decimal of 15 significant digits, so rounding to 15 hides binary noise: 0.1 +
// 0.2 shows as 0.3.
constexpr int kSignificantDigits = 15;
// 17 digits are enough to tell any two doubles apart.
constexpr int kMostSignificantDigits = 17;

// A finite value as decimal digits: value = 0.digits x 10^point, without
// leading or trailing zeros (zero has no digits).
struct Decimal {
  bool negative = false;
  std::string digits;
  // 123.45 has the digits "12345" and point 3; 0.00012 has the digits "12" and point -3.
  int point = 0;
};

Decimal ToDecimal(double value, int significantDigits = kSignificantDigits) {
  Decimal decimal;
  decimal.negative = std::signbit(value);
  if (value == 0) return decimal;
  // d.ddd...e+XX, rounded to the significant digits.
  char text[48];
  // The precision of to_chars counts the digits after the point, hence one less. With 17
  // significant digits the longest text has 23 characters, so the buffer is large enough.
  const auto result = std::to_chars(text, text + sizeof text, std::fabs(value),
                                    std::chars_format::scientific, significantDigits - 1);
  const std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
  const std::size_t e = written.find('e');
  decimal.digits.push_back(written[0]);
  if (e > 2) decimal.digits.append(written.substr(2, e - 2));  // no point with one digit
  // The exponent belongs to d.ddd while point belongs to 0.dddd, hence the added one: 1.2345e+02
  // gives point 3.
  decimal.point = std::atoi(std::string(written.substr(e + 1)).c_str()) + 1;
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

// Rounds to `decimals` places after the point, halves away from zero.
void RoundDecimal(Decimal& decimal, int decimals) {
  // The number of leading digits that survive. For 2.675 to two places it is 1 + 2 = 3, and the
  // next digit, 5, rounds "267" up to "268".
  const int kept = decimal.point + decimals;
  if (kept >= static_cast<int>(decimal.digits.size())) return;
  // Below zero even the first digit lies beyond the place that decides, so the value becomes zero.
  // At exactly zero the first digit still decides: 0.5 to no places goes on and becomes 1.
  if (kept < 0) {
    decimal.digits.clear();
    return;
  }
  const bool up = decimal.digits[static_cast<std::size_t>(kept)] >= '5';
  decimal.digits.resize(static_cast<std::size_t>(kept));
  if (up) {
    // The carry runs back over nines, which are cut off as they would turn into trailing zeros:
    // "199" becomes "2". When no other digit is left, as for 9.996 to two places, the result is
    // "1" with the point one place further right.
    int i = kept - 1;
    while (i >= 0 && decimal.digits[static_cast<std::size_t>(i)] == '9') --i;
    if (i < 0) {
      decimal.digits = "1";
      ++decimal.point;
    } else {
      decimal.digits.resize(static_cast<std::size_t>(i) + 1);
      ++decimal.digits.back();
    }
  }
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
}

// The digit at place `place` (0 = the first digit after the point, -1 the
// units, ...).
char DigitAt(const Decimal& decimal, int place) {
  // Places outside the stored digits read as zero, which supplies both leading and trailing zeros.
  const int index = decimal.point + place;
  return index >= 0 && index < static_cast<int>(decimal.digits.size())
             ? decimal.digits[static_cast<std::size_t>(index)]
             : '0';
}

std::string NotFinite(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

std::string Scientific(const Decimal& decimal) {
  std::string text = decimal.negative ? "-" : "";
  // Needs at least one digit; FloatToStrGeneral answers zero before it comes here.
  text.push_back(decimal.digits[0]);
  if (decimal.digits.size() > 1) text.append(".").append(decimal.digits.substr(1));
  return text + "E" + std::to_string(decimal.point - 1);
}

// The number part of a pattern: digit places and the decimal point.
struct NumberPattern {
  int integerZeros = 0;  // digits always shown before the point
  int leastDecimals = 0;
  int mostDecimals = 0;
  bool thousands = false;
};

struct Pattern {
  std::string prefix;
  NumberPattern number;
  std::string suffix;
};

bool IsNumberChar(char c) { return c == '0' || c == '#' || c == '.' || c == ','; }

// Copies literal text from `i` (up to the first digit place when
// `stopAtNumber`, else to the end), unquoting '...' and "...".
std::size_t ReadLiteral(std::string_view pattern, std::size_t i, std::string& out,
                        bool stopAtNumber) {
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '"' || c == '\'') {
      const std::size_t close = pattern.find(c, i + 1);
      // A quote that is never closed runs to the end of the pattern.
      const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end == pattern.size() ? end : end + 1;
    } else if (stopAtNumber && (c == '0' || c == '#')) {
      break;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return i;
}

Pattern ParsePattern(std::string_view text) {
  Pattern pattern;
  // Only "0" or "#" ends the prefix, so a "." or "," in front of the first digit place is copied
  // as text.
  std::size_t i = ReadLiteral(text, 0, pattern.prefix, true);
  bool afterPoint = false;
  int place = 0;
  for (; i < text.size() && IsNumberChar(text[i]); ++i) {
    const char c = text[i];
    if (c == ',') {
      pattern.number.thousands = true;
    } else if (c == '.') {
      afterPoint = true;
    } else if (afterPoint) {
      ++place;
      pattern.number.mostDecimals = place;
      // The last "0" sets the least number of decimals, so a "#" before it is shown as well:
      // "0.#0#" gives at least 2 and at most 3.
      if (c == '0') pattern.number.leastDecimals = place;
    } else if (c == '0' || pattern.number.integerZeros > 0) {
      ++pattern.number.integerZeros;
    }
  }
  ReadLiteral(text, i, pattern.suffix, false);
  return pattern;
}

std::string IntegerDigits(const Decimal& decimal, const NumberPattern& number) {
  std::string digits;
  // Starts at the longer of the value's own integer part and the required zeros: 5 with "000"
  // gives "005", while 0.25 with "#.##" has no integer digits and gives ".25".
  for (int place = -std::max(decimal.point, number.integerZeros); place < 0; ++place) {
    digits.push_back(DigitAt(decimal, place));
  }
  if (!number.thousands) return digits;
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string FractionDigits(const Decimal& decimal, const NumberPattern& number) {
  std::string digits;
  for (int place = 0; place < number.mostDecimals; ++place)
    digits.push_back(DigitAt(decimal, place));
  while (static_cast<int>(digits.size()) > number.leastDecimals && digits.back() == '0') {
    digits.pop_back();
  }
  return digits;
}

}  // namespace

std::string FloatToStr(double value) { return FloatToStrGeneral(value, kSignificantDigits); }

std::string FloatToStrGeneral(double value, int precision) {
  if (!std::isfinite(value)) return NotFinite(value);
  precision = std::clamp(precision, 1, kSignificantDigits);
  const Decimal decimal = ToDecimal(value, precision);
  if (decimal.digits.empty()) return "0";
  // The upper limit follows the precision: 1234567 with 6 digits has point 7 and gives
  // "1.23457E6". At the lower end 0.0001 has point -3 and stays plain.
  if (decimal.point > precision || decimal.point < -3) return Scientific(decimal);
  NumberPattern general;
  general.integerZeros = 1;
  // Just enough decimals for the stored digits: 0.05 has one digit and point -1, which makes 2.
  // For 1200 the difference is negative and becomes 0.
  general.mostDecimals = std::max(0, static_cast<int>(decimal.digits.size()) - decimal.point);
  const std::string fraction = FractionDigits(decimal, general);
  return (decimal.negative ? "-" : "") + IntegerDigits(decimal, general) +
         (fraction.empty() ? "" : "." + fraction);
}

std::string FloatToStrExponent(double value, int precision, int exponentDigits) {
  if (!std::isfinite(value)) return NotFinite(value);
  precision = std::clamp(precision, 1, kMostSignificantDigits);
  const Decimal decimal = ToDecimal(value, precision);
  std::string digits = decimal.digits;
  // ToDecimal strips trailing zeros, so they are put back here; zero, which has no digits, becomes
  // all zeros.
  digits.resize(static_cast<std::size_t>(precision), '0');
  const int exponent = decimal.digits.empty() ? 0 : decimal.point - 1;
  std::string exponentText = std::to_string(std::abs(exponent));
  const std::size_t least = static_cast<std::size_t>(std::clamp(exponentDigits, 0, 4));
  // The exponent is only padded, not cut: 1E100 with two exponent digits still ends in "E+100".
  if (exponentText.size() < least) exponentText.insert(0, least - exponentText.size(), '0');
  std::string text = decimal.negative && !decimal.digits.empty() ? "-" : "";
  text.push_back(digits[0]);
  if (precision > 1) text.append(".").append(digits.substr(1));
  return text + (exponent < 0 ? "E-" : "E+") + exponentText;
}

std::string FormatFloat(std::string_view patternText, double value) {
  if (!std::isfinite(value)) return NotFinite(value);
  if (patternText.empty()) return FloatToStr(value);
  const Pattern pattern = ParsePattern(patternText);
  // Rounding to 15 digits has to come first: the double nearest to 2.675 lies slightly below it,
  // and only the digits "2675" show a half to round up.
  Decimal decimal = ToDecimal(value);
  RoundDecimal(decimal, pattern.number.mostDecimals);
  const std::string fraction = FractionDigits(decimal, pattern.number);
  // A value that rounds to zero shows no sign.
  const bool negative = decimal.negative && !decimal.digits.empty();
  // The sign goes in front of the prefix, so -5 with "$0" gives "-$5".
  return (negative ? "-" : "") + pattern.prefix + IntegerDigits(decimal, pattern.number) +
         (fraction.empty() ? "" : "." + fraction) + pattern.suffix;
}

}  // namespace dalu::rtl
