/*
 * Settles which texts count as numbers and how doubles turn into integers. The Try functions
 * answer with an empty optional for a text they refuse, while StrToInt and StrToFloat raise an
 * error that quotes it. The conversions from double raise as well when the result does not fit,
 * and their rounding sends halves to the even neighbour.
 */
#include "platform/rtl/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/exception.h"

namespace dalu::rtl {
namespace {

// An expected nullopt means that the text must be refused. Comparing whole optionals keeps a
// refused text apart from one that reads as 0.
struct IntCase {
  const char* text;
  std::optional<std::int32_t> expected;
};

// Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1 and 0xFFFF8000 is -32768, while $100000000
// needs a 33rd bit and is refused. Decimal must stay in the signed range, so 2147483648 is refused
// too. Blanks may lead but not trail. The sign goes before the hex mark: -$10 is -16, but 0x-5 is
// no number.
const IntCase kIntegers[] = {
    IntCase{"0", 0}, IntCase{"123", 123}, IntCase{"-123", -123}, IntCase{"+7", 7},
    IntCase{"00012", 12}, IntCase{"  42", 42}, IntCase{"2147483647", 2147483647},
    IntCase{"-2147483648", -2147483647 - 1}, IntCase{"$FF", 255}, IntCase{"$ff", 255},
    IntCase{"$80000", 0x80000}, IntCase{"0x80000", 0x80000}, IntCase{"0X1f", 31},
    IntCase{"-$10", -16}, IntCase{"$7FFFFFFF", 2147483647}, IntCase{"$FFFFFFFF", -1},
    IntCase{"0xFFFF8000", -32768},
    // Not numbers.
    IntCase{"", std::nullopt}, IntCase{"  ", std::nullopt}, IntCase{"-", std::nullopt},
    IntCase{"$", std::nullopt}, IntCase{"0x", std::nullopt}, IntCase{"12a", std::nullopt},
    IntCase{"42 ", std::nullopt}, IntCase{"1.5", std::nullopt}, IntCase{"- 5", std::nullopt},
    IntCase{"x10", std::nullopt}, IntCase{"$0x10", std::nullopt}, IntCase{"0x-5", std::nullopt},
    IntCase{"$G", std::nullopt}, IntCase{"1,000", std::nullopt},
    // Out of range.
    IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
    IntCase{"99999999999999999999", std::nullopt}, IntCase{"$100000000", std::nullopt}};

TEST(StrToInt, ReadsDecimalDollarHexAndZeroXHex) {
  for (const IntCase& c : kIntegers) {
    EXPECT_EQ(TryStrToInt(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(StrToInt, RaisesWithTheText) {
  EXPECT_EQ(StrToInt("$1A"), 26);
  try {
    StrToInt("COM1");
    FAIL();
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'COM1' is not a valid integer value");
  }
  // StrToIntDef turns the failure into its second argument; a readable text such as $90000 wins
  // over it.
  EXPECT_EQ(StrToIntDef("junk", 0x80000), 0x80000);
  EXPECT_EQ(StrToIntDef("$90000", 0), 0x90000);
}

struct FloatCase {
  const char* text;
  std::optional<double> expected;
};

// Blanks are accepted on both sides here, unlike in the integer table. Digits may be missing
// before or after the point, but not on both sides. The words inf and nan and the hex form 0x10
// are refused, although the C library's strtod takes them, and so is 1e400, which is too large for
// a double.
const FloatCase kReals[] = {FloatCase{"1.5", 1.5},
                            FloatCase{"-0.25", -0.25},
                            FloatCase{"1E3", 1000},
                            FloatCase{"1.5e-3", 0.0015},
                            FloatCase{" 2 ", 2},
                            FloatCase{".5", 0.5},
                            FloatCase{"5.", 5},
                            FloatCase{"+3", 3},
                            FloatCase{"0.3", 0.3},
                            FloatCase{"1E+2", 100},
                            FloatCase{"", std::nullopt},
                            FloatCase{"1,5", std::nullopt},
                            FloatCase{"abc", std::nullopt},
                            FloatCase{"1e", std::nullopt},
                            FloatCase{".", std::nullopt},
                            FloatCase{"inf", std::nullopt},
                            FloatCase{"nan", std::nullopt},
                            FloatCase{"1e400", std::nullopt},
                            FloatCase{"0x10", std::nullopt},
                            FloatCase{"1.5.2", std::nullopt},
                            FloatCase{"--1", std::nullopt}};

TEST(StrToFloat, ReadsWithAPointOnly) {
  for (const FloatCase& c : kReals) {
    // The doubles are compared exactly, so the reader has to arrive at the same double as the
    // compiler does for the literal, for example for 0.3.
    EXPECT_EQ(TryStrToFloat(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(StrToFloat, RaisesWithTheText) {
  try {
    StrToFloat("1,5");
    FAIL();
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'1,5' is not a valid floating point value");
  }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  // The last row is 2^52 + 1. Doubles of that size have no fraction and must come back unchanged;
  // adding 0.5 and cutting would give 4503599627370498. For -0.5 the sign of the zero is not
  // checked, since 0 and -0 compare equal.
  const std::pair<double, double> cases[] = {{0.5, 0},
                                             {1.5, 2},
                                             {2.5, 2},
                                             {3.5, 4},
                                             {-0.5, 0},
                                             {-1.5, -2},
                                             {-2.5, -2},
                                             {2.4999, 2},
                                             {2.5000001, 3},
                                             {-2.5000001, -3},
                                             {7, 7},
                                             {1e300, 1e300},
                                             {4503599627370497.0, 4503599627370497.0}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(CheckedConversion, TruncTowardZeroWithinRange) {
  EXPECT_EQ(Trunc(-1.9), -1);
  EXPECT_EQ(Trunc(1.9), 1);
  // The range applies to the result and not to the input: 2147483647.9 is above the largest 32-bit
  // integer, but cutting the fraction brings it back inside. The next line does the same at the
  // lower end.
  EXPECT_EQ(Trunc(2147483647.9), 2147483647);
  EXPECT_EQ(Trunc(-2147483648.9), -2147483647 - 1);
  EXPECT_EQ(Trunc64(1e18), 1'000'000'000'000'000'000);
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(-3.5), -4);
  EXPECT_EQ(Round(2147483647.4), 2147483647);
  // The value lies exactly halfway, and 4294967296 is the even neighbour.
  EXPECT_EQ(Round64(4294967296.5), 4294967296);
}

// Casting a double that does not fit is undefined in C++, so the check must come before the cast.
// Comparisons with NaN are false, so a range test has to be phrased in a way that refuses it too.
TEST(CheckedConversion, OutOfRangeRaisesInsteadOfUndefinedBehaviour) {
  const double bad32[] = {2147483648.0, -2147483649.0, 1e300,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
  for (double value : bad32) {
    EXPECT_THROW(Trunc(value), EConvertError) << value;
    EXPECT_THROW(Round(value), EConvertError) << value;
  }
  // Rounding can cross the boundary that truncation stays within.
  EXPECT_THROW(Round(2147483647.5), EConvertError);
  // The largest 64-bit integer is about 9.22e18, so 9.3e18 is just outside.
  EXPECT_THROW(Trunc64(9.3e18), EConvertError);
  EXPECT_THROW(Round64(-std::numeric_limits<double>::infinity()), EConvertError);
  // -2^63 is exact as a double and belongs to the range, so the lower bound is inclusive.
  EXPECT_EQ(Trunc64(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace dalu::rtl
