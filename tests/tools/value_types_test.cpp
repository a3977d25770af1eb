/*
 * Checks the conversions between typed text and 32-bit values for the six two-letter data type
 * codes. CreateDataType turns a code into a converter; one table feeds TextToValue and another
 * ValueToText, and both compare the result code as well as the output. The last part tests the
 * floating point word that the FP type relies on, directly through EncodeFloatPoint and
 * DecodeFloatPoint, at its exact limits and across its range.
 */
#include "tools/value_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/rtl/exception.h"
#include "tools/float_point.h"

namespace dalu::tools {
namespace {

using enum TInputResult;

// An empty value means TextToValue must not write to its out parameter, which differs from writing
// 0.
struct InputCase {
  const char* code;
  const char* text;
  TInputResult result;
  std::optional<std::int32_t> value;  // what the out value holds (nothing: left alone)
};

// A pattern that no case expects as a result, so an unwanted write shows up.
constexpr std::int32_t kUntouched = 0x5A5A5A5A;

const InputCase kInputs[] = {
    {"HX", "1a2b", Accepted, 0x1A2B},
    {"HX", "FFFF", Accepted, 0xFFFF},
    {"HX", "10000", OutOfRange, 65536},
    {"HX", "xyz", NotANumber, {}},
    {"HX", "", NotANumber, {}},
    {"HX", "$12", NotANumber, {}},
    {"UI", "65535", Accepted, 65535},
    {"UI", "$FF", Accepted, 255},
    {"UI", "65536", OutOfRange, 65536},
    {"UI", "-1", OutOfRange, -1},
    {"UI", "1.5", NotANumber, {}},
    {"SI", "65535", Accepted, -1},
    {"SI", "32768", Accepted, -32768},
    {"SI", "-32768", Accepted, -32768},
    {"SI", "32767", Accepted, 32767},
    {"SI", "-40000", OutOfRange, -40000},
    // Past the word: no wrap into the positives (70000 is not 4464).
    {"SI", "65536", OutOfRange, 0},
    {"SI", "70000", OutOfRange, 4464},
    {"SI", "98303", OutOfRange, 32767},
    {"SI", "abc", NotANumber, {}},
    {"BN", "", NotANumber, {}},
    {"BN", "102", NotANumber, {}},
    {"BN", "1010", Accepted, 10},
    {"BN", "0", Accepted, 0},
    {"BN", "1111111111111111", Accepted, 65535},
    {"BN", "00000000000000000000000000000000000001", Accepted, 1},
    {"BN", "10000000000000000", OutOfRange, {}},
    {"BN", "111111111111111111111111111111111111111", OutOfRange, {}},
    {"FP", "1.5", Accepted, 0x00400000},
    {"FP", "-1.5", Accepted, 0x00C00000},
    {"FP", "1.0", Accepted, 0x00000000},
    {"FP", "2.0", Accepted, 0x01000000},
    {"FP", "-1.0", Accepted, static_cast<std::int32_t>(0xFF800000)},
    {"FP", "0.5", Accepted, static_cast<std::int32_t>(0xFF000000)},
    {"FP", "-3", Accepted, 0x01C00000},
    {"FP", "0", NotANumber, {}},
    {"FP", "1e-40", NotANumber, {}},
    {"FP", "1e39", NotANumber, {}},
    {"FP", "abc", NotANumber, {}},
    {"FX", "1234", Accepted, 1234},
    {"FX", "2.5", Accepted, 2},
    {"FX", "-3.5", Accepted, -4},
    {"FX", "1.234E3", Accepted, 1234},
    {"FX", "2147483647", Accepted, 2147483647},
    {"FX", "-2147483647", Accepted, -2147483647},
    {"FX", "2147483647.4", OutOfRange, {}},
    {"FX", "-2147483648", OutOfRange, {}},
    {"FX", "x", NotANumber, {}},
};

TEST(ValueTypes, TextToValueByCode) {
  for (const InputCase& c : kInputs) {
    const std::unique_ptr<TDataType> type = CreateDataType(c.code);
    ASSERT_NE(type, nullptr) << c.code;
    std::int32_t value = kUntouched;
    EXPECT_EQ(type->TextToValue(c.text, value), c.result) << c.code << " \"" << c.text << '"';
    EXPECT_EQ(value, c.value.value_or(kUntouched)) << c.code << " \"" << c.text << '"';
  }
}

// The value is unsigned so that the table can give bit patterns such as 0xFFFF8000; it is cast
// when passed on.
struct ShowCase {
  const char* code;
  std::uint32_t value;
  TShowResult result;
  const char* text;
};

// The 16-bit types accept a word extended with zeros or with its sign, so 0xFFFF8000 shows as
// 8000, but 0xFFFF7FFF (-32769) fits neither way. FP puts a blank where a minus would stand.
// 0x03200000 has exponent 3 and fraction 0.25, so it is 1.25 * 8 = 10.
const ShowCase kShows[] = {
    {"HX", 0xFFFFFFFF, TShowResult::Shown, "FFFF"},
    {"HX", 0xFFFF8000, TShowResult::Shown, "8000"},
    {"HX", 0x12, TShowResult::Shown, "0012"},
    {"HX", 0xABCD, TShowResult::Shown, "ABCD"},
    {"HX", 0x10000, TShowResult::OutOfRange, ""},
    {"HX", 0xFFFF7FFF, TShowResult::OutOfRange, ""},
    {"UI", 0xFFFFFFFF, TShowResult::Shown, "65535"},
    {"UI", 1234, TShowResult::Shown, "1234"},
    {"UI", 65536, TShowResult::OutOfRange, ""},
    {"SI", 0xFFFF, TShowResult::Shown, "-1"},
    {"SI", 0x8000, TShowResult::Shown, "-32768"},
    {"SI", 0xFFFFFFFB, TShowResult::Shown, "-5"},
    {"SI", 32767, TShowResult::Shown, "32767"},
    {"SI", 70000, TShowResult::OutOfRange, ""},
    {"BN", 0, TShowResult::Shown, "0"},
    {"BN", 5, TShowResult::Shown, "101"},
    {"BN", 0xFFFFFFFF, TShowResult::Shown, "1111111111111111"},
    {"BN", 65536, TShowResult::OutOfRange, ""},
    {"FP", 0x80000000, TShowResult::Shown, "0.0"},
    {"FP", 0x00400000, TShowResult::Shown, " 1.50000000000000"},
    {"FP", 0x00C00000, TShowResult::Shown, "-1.50000000000000"},
    {"FP", 0x03200000, TShowResult::Shown, " 1.00000000000000E+0001"},
    {"FP", 0xFF000000, TShowResult::Shown, " 5.00000000000000E-0001"},
    {"FX", 0x80000000, TShowResult::OutOfRange, ""},
    {"FX", 1234, TShowResult::Shown, "1.234000E+0003"},
    {"FX", 0xFFFFFFFF, TShowResult::Shown, "-1.000000E+0000"},
};

TEST(ValueTypes, ValueToTextByCode) {
  for (const ShowCase& c : kShows) {
    const std::unique_ptr<TDataType> type = CreateDataType(c.code);
    // Starts non-empty, so an out-of-range value must clear the text and not just leave it.
    std::string text = "old";
    EXPECT_EQ(type->ValueToText(static_cast<std::int32_t>(c.value), text, 255), c.result)
        << c.code << ' ' << std::hex << c.value;
    EXPECT_EQ(text, c.text) << c.code << ' ' << std::hex << c.value;
  }
}

TEST(ValueTypes, TextIsCutToTheMaximumLength) {
  std::string text;
  // The leading blank counts toward the length, and a cut text is still reported as Shown.
  EXPECT_EQ(TFloatPointType().ValueToText(0x00400000, text, 5), TShowResult::Shown);
  EXPECT_EQ(text, " 1.50");
  EXPECT_EQ(TDataType().ValueToText(0x1234, text, 2), TShowResult::Shown);
  EXPECT_EQ(text, "12");
}

TEST(ValueTypes, RangesAndCodes) {
  struct Range {
    const char* code;
    std::int32_t minimum;
    std::int32_t maximum;
  };
  // FX and FP stop at -2147483647, which leaves 0x80000000 outside; ValueToText refuses it for FX
  // and shows it as 0.0 for FP.
  const Range ranges[] = {{"HX", 0, 65535},           {"UI", 0, 65535},
                          {"SI", -32768, 32767},      {"BN", 0, 65535},
                          {"FX", -2147483647, 2147483647}, {"FP", -2147483647, 2147483647}};
  for (const Range& range : ranges) {
    const std::unique_ptr<TDataType> type = CreateDataType(range.code);
    EXPECT_EQ(type->Minimum(), range.minimum) << range.code;
    EXPECT_EQ(type->Maximum(), range.maximum) << range.code;
  }
  // Codes must match exactly, in case and in length; anything else gives null instead of a default
  // type.
  for (const char* code : {"hx", "ZZ", "", "H", "HXX"}) EXPECT_EQ(CreateDataType(code), nullptr) << code;
  EXPECT_STREQ(kDataTypeHelpTexts[0], "HX   HexDecimal");
  EXPECT_STREQ(kDataTypeHelpTexts[5], "SI   Signed integer");
}

// Returns the message of the conversion error, or an empty string when encoding succeeds. Other
// exceptions pass through to the test.
std::string EncodeError(double x) {
  try {
    EncodeFloatPoint(x);
  } catch (const rtl::EConvertError& error) {
    return error.what();
  }
  return "";
}

TEST(FloatPoint, BoundsOfTheWord) {
  // The limits are not symmetric because a negative number is (-2 + fraction) * 2^e. At e = 127
  // this reaches -2^128, while positive numbers stop one fraction unit below it. At the small end
  // -2^-127 would need exponent -128, whose byte 0x80 is reserved for zero, so the negative
  // nearest to zero is one fraction unit larger in size.
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -23), 127);
  const double mostNegative = -std::ldexp(1.0, 128);
  const double smallest = std::ldexp(1.0, -127);
  const double leastNegative = -std::ldexp(1.0 + std::ldexp(1.0, -23), -127);
  EXPECT_EQ(EncodeFloatPoint(largest), 0x7F7FFFFFu);
  EXPECT_EQ(EncodeFloatPoint(mostNegative), 0x7F800000u);
  EXPECT_EQ(EncodeFloatPoint(smallest), 0x81000000u);
  EXPECT_EQ(EncodeFloatPoint(leastNegative), 0x81FFFFFFu);
  // nextafter gives the neighbouring double, so these four checks pin the limits to a single step.
  EXPECT_EQ(EncodeError(std::nextafter(largest, 1e300)), "number too big");
  EXPECT_EQ(EncodeError(std::nextafter(mostNegative, -1e300)), "number too big");
  EXPECT_EQ(EncodeError(std::nextafter(smallest, 0.0)), "number too small");
  EXPECT_EQ(EncodeError(std::nextafter(leastNegative, 0.0)), "number too small");
  EXPECT_EQ(EncodeError(0.0), "number too small");
  EXPECT_EQ(DecodeFloatPoint(0x7F7FFFFF), largest);
  EXPECT_EQ(DecodeFloatPoint(0x7F800000), mostNegative);
  EXPECT_EQ(DecodeFloatPoint(0x81000000), smallest);
  EXPECT_EQ(DecodeFloatPoint(0x81FFFFFF), leastNegative);
  EXPECT_EQ(DecodeFloatPoint(kFloatPointZero), 0.0);
  // The exponent byte 0x80 alone means zero; the other bits are ignored.
  EXPECT_EQ(DecodeFloatPoint(0x80123456), 0.0);
}

TEST(FloatPoint, EveryWordComesBackAndEveryNumberWithinOneUnitOfTheFraction) {
  // Words across all exponents, signs and fractions.
  for (std::uint64_t w = 0; w <= 0xFFFFFFFFu; w += 0x00F0F0F1u) {
    const auto word = static_cast<std::uint32_t>(w);
    // Words with this exponent byte decode to 0, which EncodeFloatPoint refuses with an exception.
    if ((word >> 24) == 0x80) continue;
    EXPECT_EQ(EncodeFloatPoint(DecodeFloatPoint(word)), word) << std::hex << word;
  }
  // Numbers between the words: truncated toward zero, off by less than 2^-23
  // of their size, and never one power of two off near -2^e.
  const double numbers[] = {0.1, -0.1, 3.14159265358979, -2.718281828459045, 1e30, -1e-30,
                            1.0 + 1e-12, -(1.0 + 1e-12), -(4.0 + 1e-9), 123456.789, -65535.5};
  for (const double x : numbers) {
    const double back = DecodeFloatPoint(EncodeFloatPoint(x));
    EXPECT_LE(std::fabs(back), std::fabs(x)) << x;
    EXPECT_LT(std::fabs(back - x), std::fabs(x) * std::ldexp(1.0, -23)) << x;
  }
}

}  // namespace
}  // namespace dalu::tools
