#include "tools/float_point.h"

#include <cmath>

#include "platform/rtl/exception.h"

namespace dalu::tools {
namespace {

constexpr int kFractionBits = 23;
constexpr std::uint32_t kSignBit = 1u << kFractionBits;
constexpr std::uint32_t kFractionMask = kSignBit - 1;
constexpr std::int8_t kZeroExponent = -128;

const double kLargest = std::ldexp(2.0 - std::ldexp(1.0, -kFractionBits), 127);
const double kMostNegative = -std::ldexp(1.0, 128);
const double kSmallest = std::ldexp(1.0, -127);
const double kLeastNegative = -std::ldexp(1.0 + std::ldexp(1.0, -kFractionBits), -127);

std::uint32_t Word(int exponent, std::uint32_t signAndFraction) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(exponent)) << 24 | signAndFraction;
}

}  // namespace

std::uint32_t EncodeFloatPoint(double x) {
  if (x > kLargest || x < kMostNegative) throw rtl::EConvertError("number too big");
  if (x > kLeastNegative && x < kSmallest) throw rtl::EConvertError("number too small");
  // |x| = m * 2^k with m in [0.5, 1): |x| / 2^(k-1) lies in [1, 2), and its
  // fraction, cut to 23 bits, is exact for every number the word can hold.
  int k = 0;
  const double m = std::frexp(std::fabs(x), &k);
  const int exponent = k - 1;
  const auto bits = static_cast<std::uint32_t>(std::ldexp(2.0 * m - 1.0, kFractionBits));
  if (x > 0) return Word(exponent, bits);
  // -(1 + g) * 2^e is (-2 + (1 - g)) * 2^e: the fraction negated in 24 bits,
  // which sets the sign bit. A power of two, -2^e, is -2 * 2^(e-1).
  if (bits == 0) return Word(exponent - 1, kSignBit);
  return Word(exponent, (kSignBit << 1) - bits);
}

double DecodeFloatPoint(std::uint32_t word) {
  const auto exponent = static_cast<std::int8_t>(word >> 24);
  if (exponent == kZeroExponent) return 0.0;
  const double fraction = std::ldexp(static_cast<double>(word & kFractionMask), -kFractionBits);
  const double mantissa = (word & kSignBit) != 0 ? fraction - 2.0 : fraction + 1.0;
  return std::ldexp(mantissa, exponent);
}

}  // namespace dalu::tools
