#pragma once

#include <cstdint>

namespace dalu::tools {

// The controller's 32-bit floating-point word (the single-precision form of
// its signal processor): bits 24-31 the exponent e as a signed byte, bit 23
// the sign s, bits 0-22 the fraction f (f = bits / 2^23). The number is
// (1 + f) * 2^e for s = 0 and (-2 + f) * 2^e for s = 1; the exponent byte
// 0x80 means 0, and 0x80000000 is the zero the controller writes.
inline constexpr std::uint32_t kFloatPointZero = 0x80000000u;

// The word of x, its fraction truncated toward zero. Raises EConvertError
// "number too big" above (2 - 2^-23) * 2^127 or below -2^128, and "number
// too small" for 0 and every x between -(1 + 2^-23) * 2^-127 and 2^-127,
// which the word cannot hold.
std::uint32_t EncodeFloatPoint(double x);

// The number a word stands for (exactly: every word is a double).
double DecodeFloatPoint(std::uint32_t word);

}  // namespace dalu::tools
