/*
 * Pins the text that the formatters produce for doubles, both by digit pattern and by a count of
 * significant digits. Tables hold most of the cases, and one loop per table names the failing row
 * in its message. Halves go away from zero on the decimal digits of the value, which explains rows
 * whose stored double lies slightly below the half and still rounds up.
 */
#include "platform/rtl/float_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace dalu::rtl {
namespace {

struct PatternCase {
  const char* pattern;
  double value;
  const char* expected;
};

// Some rows traced: 2.675 is stored as slightly less than that, yet gives 2.68; rounding the
// binary value directly would give 2.67. -0.0004 rounds to zero and loses its sign, so the text is
// 0 and not -0. 1023 x 10 / 1024 is 9.990234375 and shows as 9.99. 123456789012345678 keeps
// fifteen digits, 123456789012346, and three zeros fill the remaining places.
const PatternCase kShownValues[] = {
    // "0.###": at most three decimals, no trailing zeros.
    PatternCase{"0.###", 1.5, "1.5"}, PatternCase{"0.###", 2, "2"}, PatternCase{"0.###", 0, "0"},
    PatternCase{"0.###", 2.995, "2.995"}, PatternCase{"0.###", -2.995, "-2.995"},
    PatternCase{"0.###", 1234.5678, "1234.568"}, PatternCase{"0.###", 0.1 + 0.2, "0.3"},
    PatternCase{"0.###", 0.0005, "0.001"}, PatternCase{"0.###", 1.0005, "1.001"},
    PatternCase{"0.###", -0.0005, "-0.001"}, PatternCase{"0.###", 0.0004, "0"},
    PatternCase{"0.###", -0.0004, "0"}, PatternCase{"0.###", 9.9996, "10"},
    PatternCase{"0.###", 32767 * 0.001, "32.767"},
    PatternCase{"0.###", 1000 * 0.00981 / 2.5, "3.924"},
    // "0.00": the analogue inputs, value x 10 / 1024.
    PatternCase{"0.00", 512 * 10 / 1024.0, "5.00"}, PatternCase{"0.00", 1023 * 10 / 1024.0, "9.99"},
    PatternCase{"0.00", 0, "0.00"}, PatternCase{"0.00", 2.675, "2.68"},
    PatternCase{"0.00", 0.125, "0.13"}, PatternCase{"0.00", -0.125, "-0.13"},
    PatternCase{"0.00", 0.005, "0.01"}, PatternCase{"0.0", 0.05, "0.1"},
    PatternCase{"0.0", -0.05, "-0.1"}, PatternCase{"0.0", 0.25, "0.3"},
    // Halves go away from zero in formatting, not to the even neighbour.
    PatternCase{"0", 2.5, "3"}, PatternCase{"0", -2.5, "-3"}, PatternCase{"0", 0.5, "1"},
    PatternCase{"0", 0.49, "0"},
    // Optional and fixed digits on both sides of the point.
    PatternCase{"#0.0##", 0.25, "0.25"}, PatternCase{"#0.0##", 3, "3.0"},
    PatternCase{"#0.0##", 1.23456, "1.235"}, PatternCase{"#.##", 0.5, ".5"},
    PatternCase{"00", 5, "05"}, PatternCase{"0000", 42, "0042"},
    PatternCase{"#,##0.00", 1234567.891, "1,234,567.89"}, PatternCase{"#,##0", 999, "999"},
    // Literal text around the digits.
    PatternCase{"0.00V", 5, "5.00V"}, PatternCase{"'x='0", 5, "x=5"},
    PatternCase{"0.0 \"ms\"", 1.25, "1.3 ms"}, PatternCase{"", 5.25, "5.25"},
    // Beyond 15 significant digits only zeros follow.
    PatternCase{"0", 1e15, "1000000000000000"},
    PatternCase{"0", 123456789012345678.0, "123456789012346000"}};

TEST(FormatFloat, PatternsOfTheShownValues) {
  for (const PatternCase& c : kShownValues) {
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " of " << c.value;
  }
}

// These values have no digits to place, so fixed words appear instead, with a sign for negative
// infinity.
TEST(FormatFloat, NotANumberAndInfinity) {
  EXPECT_EQ(FormatFloat("0.###", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("0.###", std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatFloat("0.###", -std::numeric_limits<double>::infinity()), "-INF");
}

// The expected text also serves as the failure message, because a double streamed with default
// settings shows six digits and would not tell close rows apart.
struct GeneralCase {
  double value;
  const char* expected;
};

// Exponent form begins at both ends of the scale: 999999999999999 is written out but 1e15 becomes
// 1E15, and 0.0001 stays while 0.00001 becomes 1E-5. The exponent has neither a plus sign nor
// padding. Negative zero loses its sign. 0.1 + 0.2 is slightly more than 0.3, but the excess lies
// beyond the fifteenth digit, so 0.3 comes out.
const GeneralCase kWrittenValues[] = {GeneralCase{1.0, "1"},
                                      GeneralCase{0.4, "0.4"},
                                      GeneralCase{0.8, "0.8"},
                                      GeneralCase{0.1 + 0.2, "0.3"},
                                      GeneralCase{-2.5, "-2.5"},
                                      GeneralCase{0, "0"},
                                      GeneralCase{-0.0, "0"},
                                      GeneralCase{100, "100"},
                                      GeneralCase{0.0125, "0.0125"},
                                      GeneralCase{1.0 / 3, "0.333333333333333"},
                                      GeneralCase{2.0 / 3, "0.666666666666667"},
                                      GeneralCase{1.234567890123456789, "1.23456789012346"},
                                      GeneralCase{999999999999999, "999999999999999"},
                                      GeneralCase{123456789012345.6, "123456789012346"},
                                      GeneralCase{1e15, "1E15"},
                                      GeneralCase{1e20, "1E20"},
                                      GeneralCase{-1.5e20, "-1.5E20"},
                                      GeneralCase{0.0001, "0.0001"},
                                      GeneralCase{0.00001, "1E-5"},
                                      GeneralCase{1.5e-7, "1.5E-7"},
                                      GeneralCase{2147483647, "2147483647"}};

TEST(FloatToStr, GeneralFormWithFifteenDigits) {
  for (const GeneralCase& c : kWrittenValues) {
    EXPECT_EQ(FloatToStr(c.value), c.expected) << c.expected;
  }
}

TEST(FloatToStrGeneral, FewerSignificantDigits) {
  struct Case {
    double value;
    int precision;
    const char* expected;
  };
  // Precision counts significant digits, not decimals. 12346 with four digits has too many places
  // before the point and turns into 1.235E4, whereas 99.96 with three rounds up to 100, which
  // still fits.
  const Case cases[] = {{999.9921875, 6, "999.992"}, {1000, 7, "1000"},   {12346, 4, "1.235E4"},
                        {0.126, 2, "0.13"},          {99.96, 3, "100"},   {-2.6, 1, "-3"}};
  for (const Case& c : cases) EXPECT_EQ(FloatToStrGeneral(c.value, c.precision), c.expected) << c.expected;
}

// The second argument is the number of significant digits and the third the least number of
// exponent digits. Seven digits mean one before the point and six after it.
TEST(FloatToStrExponent, SignificantDigitsAndExponentWidth) {
  EXPECT_EQ(FloatToStrExponent(1234, 7, 4), "1.234000E+0003");
  EXPECT_EQ(FloatToStrExponent(-1234, 7, 4), "-1.234000E+0003");
  EXPECT_EQ(FloatToStrExponent(0, 7, 4), "0.000000E+0000");
  EXPECT_EQ(FloatToStrExponent(0.00125, 7, 4), "1.250000E-0003");
  // Rounding can carry into the exponent: to seven digits 9.9999999 becomes 10, so the mantissa
  // restarts at 1.000000 and the exponent rises from 0 to 1.
  EXPECT_EQ(FloatToStrExponent(9.9999999, 7, 4), "1.000000E+0001");
  EXPECT_EQ(FloatToStrExponent(1.5, 15, 4), "1.50000000000000E+0000");
  EXPECT_EQ(FloatToStrExponent(-0.5, 15, 4), "-5.00000000000000E-0001");
  // The exponent width is a minimum, so 300 keeps its three digits although two were asked for. In
  // the next case a single significant digit leaves no decimals, and the point goes with them.
  EXPECT_EQ(FloatToStrExponent(1e-300, 3, 2), "1.00E-300");
  EXPECT_EQ(FloatToStrExponent(12, 1, 0), "1E+1");
}

}  // namespace
}  // namespace dalu::rtl
