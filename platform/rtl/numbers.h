#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dalu::rtl {

// Integers as the system writes them, independent of the locale: optional
// leading blanks, an optional sign, then decimal digits, "$" and hexadecimal
// digits, or "0x"/"0X" and hexadecimal digits. Decimal values must fit 32
// bits signed; hexadecimal values may use all 32 bits ("$FFFFFFFF" is -1).
std::optional<std::int32_t> TryStrToInt(std::string_view text);
// Raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// Real numbers with "." as the decimal separator whatever the locale:
// optional blanks around, an optional sign, digits with an optional
// fraction, an optional exponent ("1.5E-3"). No "inf" or "nan".
std::optional<double> TryStrToFloat(std::string_view text);
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);

// The nearest integral value, halves to the even neighbour (2.5 gives 2,
// 3.5 gives 4): how raw values are made from shown values.
double RoundHalfEven(double value);

// Checked conversions to the 32-bit integer of the original run time:
// toward zero (Trunc) or to the nearest, halves to even (Round). A value
// outside the range, or not a number, raises EConvertError instead of
// undefined behaviour.
std::int32_t Trunc(double value);
std::int32_t Round(double value);
// The same for 64-bit results.
std::int64_t Trunc64(double value);
std::int64_t Round64(double value);

}  // namespace dalu::rtl
