/*
 * Pins Format, which fills percent directives from typed arguments and raises EConvertError when a
 * directive and its argument do not agree. Precision is the least number of digits for a number
 * but the greatest number of characters for a text. Width pads with blanks on the left, or on the
 * right after a minus sign.
 */
#include "platform/rtl/format.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

namespace dalu::rtl {
namespace {

TEST(Format, DecimalWithLeastDigits) {
  EXPECT_EQ(Format("%s%2.2d.INI", "100KX", 4), "100KX04.INI");
  EXPECT_EQ(Format("%2.2d", 12), "12");
  EXPECT_EQ(Format("%2.2d", 123), "123");
  EXPECT_EQ(Format("%5.5d:", 7), "00007:");
  EXPECT_EQ(Format("%2.2d:%2.2d", 125 / 60, 125 % 60), "02:05");
  // The sign is not one of the three digits, so the result is four characters long.
  EXPECT_EQ(Format("%3.3d", -5), "-005");
  // The lowest values are written as subtractions because their positive counterparts do not fit
  // the type. A formatter that simply negates its argument would overflow here.
  EXPECT_EQ(Format("%d", -2147483647 - 1), "-2147483648");
  EXPECT_EQ(Format("%d", std::int64_t{-9223372036854775807} - 1), "-9223372036854775808");
}

TEST(Format, HexadecimalInUpperCase) {
  EXPECT_EQ(Format("Illegal token: %x. Conversion aborted", 0x8420),
            "Illegal token: 8420. Conversion aborted");
  EXPECT_EQ(Format("%x", 0xabc), "ABC");
  EXPECT_EQ(Format("%X", 255), "FF");
  // The star takes the precision from the argument ahead of the value. 0x12345 has five digits and
  // is not cut to four.
  EXPECT_EQ(Format("%.*x", 4, 255), "00FF");
  EXPECT_EQ(Format("%.*x", 4, 0x12345), "12345");
  EXPECT_EQ(Format("Error code: $%4.4x => %s", 0x1A, "Unknown error code"),
            "Error code: $001A => Unknown error code");
  EXPECT_EQ(Format("%x", 0), "0");
  // A negative shows the two's complement of its own width.
  EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
  // The 16-bit -1 is widened with its sign to 32 bits, hence eight digits and not four.
  EXPECT_EQ(Format("%x", std::int16_t{-1}), "FFFFFFFF");
  EXPECT_EQ(Format("%x", std::int64_t{-1}), "FFFFFFFFFFFFFFFF");
}

TEST(Format, TextsWidthAndPercent) {
  EXPECT_EQ(Format("%s error: EncodeWithCoder method not implemented", "TSLNil"),
            "TSLNil error: EncodeWithCoder method not implemented");
  EXPECT_EQ(
      Format("%s.InsertObject: Index out of bounds (Elements: %d Index: %d )", "TSLArray", 3, 7),
      "TSLArray.InsertObject: Index out of bounds (Elements: 3 Index: 7 )");
  EXPECT_EQ(Format("%s", std::string("abc")), "abc");
  EXPECT_EQ(Format("%s", 'c'), "c");
  EXPECT_EQ(Format("%.3s", "abcdef"), "abc");
  EXPECT_EQ(Format("[%5d]", 42), "[   42]");
  EXPECT_EQ(Format("[%-5d]", 42), "[42   ]");
  EXPECT_EQ(Format("[%*s]", 4, "ab"), "[  ab]");
  EXPECT_EQ(Format("%d%%", 50), "50%");
  EXPECT_EQ(Format("no directives"), "no directives");
}

TEST(Format, DirectiveThatDoesNotFitRaises) {
  // No arguments are passed, so an entry fails for want of one or because the directive itself is
  // unknown or incomplete.
  const char* const bad[] = {"%d", "%s", "%q", "%", "%5", "%.*x"};
  for (const char* format : bad) {
    EXPECT_THROW(Format(format), EConvertError) << format;
  }
  EXPECT_THROW(Format("%d", "text"), EConvertError);
  EXPECT_THROW(Format("%x", "text"), EConvertError);
  EXPECT_THROW(Format("%s", 5), EConvertError);
  EXPECT_THROW(Format("%*d", "wide", 5), EConvertError);
  try {
    // The message quotes the whole format text and not the argument that failed to fit.
    Format("%d items", "many");
    FAIL();
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Format '%d items' invalid or incompatible with argument");
  }
}

}  // namespace
}  // namespace dalu::rtl
