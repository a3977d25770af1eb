#pragma once

#include <cstdint>
#include <string>

// Number texts of the script language. They never depend on the locale: "."
// is the decimal separator and "$" marks hexadecimal digits.
namespace dalu::script {

// Decimal digits with an optional sign, or "$" and up to 32 bits of
// hexadecimal digits (taken as a two's complement value). Raises
// rtl::EConvertError for any other text or a value beyond 32 bits.
std::int32_t TextToLongint(const std::string& text);

// A decimal floating-point text (digits, ".", an exponent after E or e).
// Raises rtl::EConvertError for any other text or a value out of range.
double TextToDouble(const std::string& text);

// The general form with up to 15 significant digits: fixed notation unless
// the value needs more than 15 integer digits or is below 0.0001, then
// scientific (1E20, 1.5E-6); no trailing zeros.
std::string DoubleToText(double value);

// Conversions to a longint that raise rtl::EConvertError when the value
// does not fit (never undefined behaviour).
std::int32_t RoundToLongint(double value);  // halves to the even neighbour
std::int32_t TruncToLongint(double value);  // toward zero

}  // namespace dalu::script
