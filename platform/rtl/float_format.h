#pragma once

#include <string>
#include <string_view>

namespace dalu::rtl {

// The general form with up to 15 significant digits and "." whatever the
// locale: 1.0 gives "1", 0.4 gives "0.4", 1E20 gives "1E20", 0.00001 gives
// "1E-5". Plain digits while the number has at most 15 integer digits and
// is not below 0.0001.
std::string FloatToStr(double value);
// The same general form with `precision` significant digits (1 to 15):
// 999.9921875 with 6 gives "999.992".
std::string FloatToStrGeneral(double value, int precision);

// The scientific form "-d.ddd...E+dddd" with `precision` significant digits
// (1 to 17) and at least `exponentDigits` exponent digits (0 to 4): 1234
// with 7 and 4 gives "1.234000E+0003", -0.5 with 15 and 4 gives
// "-5.00000000000000E-0001".
std::string FloatToStrExponent(double value, int precision, int exponentDigits);

// A value formatted by a pattern: "0" is a digit that is always shown, "#"
// a digit shown only when it matters, "." the decimal point, "," asks for
// thousands separators; text before and after the digits (quoted or not) is
// copied. Examples: "0.###" gives 1.5 as "1.5", 2 as "2", 0.0005 as "0.001";
// "0.00" gives 5 as "5.00"; "#0.0##" gives 0.25 as "0.25". The value is taken
// to 15 significant digits and rounded to the pattern's decimals with halves
// away from zero (2.675 with "0.00" gives "2.68", -0.5 with "0" gives "-1").
// An empty pattern gives FloatToStr.
std::string FormatFloat(std::string_view pattern, double value);

}  // namespace dalu::rtl
