#pragma once

#include <cstdint>
#include <string_view>

namespace dalu::devicelink {

// The hexadecimal number in `digits`, most significant first. Both cases
// count; any other character is passed over as if it were not there.
std::uint32_t HexDigitsValue(std::string_view digits);

// The sum of the bytes that the digit pairs of `digits` stand for (each
// pair read as HexDigitsValue reads it).
std::uint32_t HexByteSum(std::string_view digits);

}  // namespace dalu::devicelink
