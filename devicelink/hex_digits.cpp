/*
 * Adds up digit pairs as bytes, for checksum tests.
 */
#include "devicelink/hex_digits.h"

namespace dalu::devicelink {

std::uint32_t HexByteSum(std::string_view digits) {
  std::uint32_t sum = 0;
  // An odd last digit has no partner and is left out: "01FF5" sums to 0x100.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int high = HexDigitValue(digits[i]);
    const int low = HexDigitValue(digits[i + 1]);
    if (high >= 0 && low >= 0)
      sum += static_cast<std::uint32_t>(high * 16 + low);
    else
      sum += HexDigitsValue(digits.substr(i, 2));
  }
  return sum;
}

}  // namespace dalu::devicelink
