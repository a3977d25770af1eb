/*
 * Checks how ConfigureComLine turns a baud rate, data bits, stop bits and a parity character into
 * divisor bytes and a line control value, with fresh settings for each case of a table.
 */
#include "platform/dos/line_settings.h"

#include <gtest/gtest.h>

namespace dalu::dos {
namespace {

TEST(LineSettings, DivisorIsTheBaseRateDividedByTheBaudRate) {
  // 115200 is divided by the rate and the quotient split into two bytes: 300 baud gives 384, which
  // is 1 * 256 + 128.
  const struct {
    std::uint32_t baud;
    std::uint8_t high;
    std::uint8_t low;
  } cases[] = {{9600, 0, 12}, {57600, 0, 2}, {300, 1, 128}, {14400, 0, 8}, {28800, 0, 4}, {115200, 0, 1}};
  for (const auto& c : cases) {
    LineSettings settings;
    EXPECT_TRUE(ConfigureComLine(settings, c.baud, 8, 1, 'N'));
    EXPECT_EQ(settings.divisorHigh, c.high) << c.baud;
    EXPECT_EQ(settings.divisorLow, c.low) << c.baud;
    EXPECT_EQ(settings.BaudRate(), c.baud);
  }
}

TEST(LineSettings, LineControlValueFromDataBitsStopBitsAndParity) {
  // The value adds up data bits less 5, 4 for two stop bits, and 0x08 for odd or 0x18 for even
  // parity: 7, 2, 'E' gives 2 + 4 + 0x18 = 0x1E.
  const struct {
    int dataBits;
    int stopBits;
    char parity;
    std::uint8_t control;
  } cases[] = {{8, 1, 'N', 0x03}, {8, 1, 'n', 0x03}, {8, 1, '0', 0x03}, {5, 1, 'N', 0x00},
               {7, 2, 'E', 0x1E}, {7, 1, 'e', 0x1A}, {8, 1, '2', 0x1B}, {8, 1, 'O', 0x0B},
               {6, 2, 'o', 0x0D}, {8, 1, '1', 0x0B}};
  for (const auto& c : cases) {
    LineSettings settings;
    EXPECT_TRUE(ConfigureComLine(settings, 9600, c.dataBits, c.stopBits, c.parity));
    EXPECT_EQ(settings.lineControl, c.control) << c.dataBits << c.stopBits << c.parity;
  }
}

TEST(LineSettings, InvalidValuesSetTheLineErrorFlag) {
  // 230400 would divide to 0, and 1 baud needs 115200, which two bytes cannot hold.
  const struct {
    std::uint32_t baud;
    int dataBits;
    int stopBits;
    char parity;
  } cases[] = {{9600, 4, 1, 'N'}, {9600, 9, 1, 'N'}, {9600, 8, 3, 'N'}, {9600, 8, 1, 'X'},
               {0, 8, 1, 'N'},    {1, 8, 1, 'N'},    {230400, 8, 1, 'N'}};
  for (const auto& c : cases) {
    LineSettings settings;
    EXPECT_FALSE(ConfigureComLine(settings, c.baud, c.dataBits, c.stopBits, c.parity));
    EXPECT_NE(settings.Divisor(), 0);  // never a division by zero on the line
  }
}

}  // namespace
}  // namespace dalu::dos
