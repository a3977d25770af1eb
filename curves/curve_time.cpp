#include "curves/curve_time.h"

#include <cmath>

#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

namespace {

constexpr double kFixedOne = 65536;
// Beyond this the rounded increment is no longer an exact integer.
constexpr double kLargestIncrement = 9007199254740992.0;  // 2^53

// Points allowed per ms of curve time, less the first point.
double PointsPerTime(double time) { return time / CycleTime * 15; }

}  // namespace

bool IsValidCurveTime(double time) {
  return std::isfinite(time) && time > 0 && time <= MaxCurveTime && PointsPerTime(time) >= 1;
}

TIncrement TimeToIncrement(int count, double time) {
  if (!std::isfinite(time) || time <= 0) throw rtl::Exception("Invalid curve time");
  // Both words come from the one rounded 16.16 value, so that they agree.
  const double increment = (count - 1) * CycleTime * kFixedOne / time;
  if (!(std::fabs(increment) < kLargestIncrement)) throw rtl::Exception("Invalid curve time");
  const std::int64_t fixed = rtl::Round64(increment);
  return {static_cast<std::uint16_t>(fixed >> 16), static_cast<std::uint16_t>(fixed & 0xFFFF)};
}

double IncrementToTime(int count, TIncrement increment) {
  if (increment.Integer == 0 && increment.Fraction == 0) throw rtl::Exception("Invalid curve");
  // The controller ignores the low fraction bits that the integer word's
  // highest bits stand for.
  std::uint32_t fraction = increment.Fraction;
  if (increment.Integer != 0) {
    if (increment.Integer & 0x8) {
      fraction &= 0xFFF0;
    } else if (increment.Integer & 0x4) {
      fraction &= 0xFFF8;
    } else if (increment.Integer & 0x2) {
      fraction &= 0xFFFC;
    } else {
      fraction &= 0xFFFE;
    }
  }
  const std::uint32_t total = fraction + std::uint32_t{increment.Integer} * 65535u;
  return (count - 1) * CycleTime * 65535 / total;
}

int MaxPointCount(double time) {
  if (!IsValidCurveTime(time)) throw rtl::Exception("Invalid curve time");
  const double points = PointsPerTime(time);
  if (points >= MaxCurvePoints - 1) return MaxCurvePoints;
  return rtl::Trunc(points) + 1;
}

double RoundToNiceValue(double x) {
  const double exponent = std::log(x) / std::log(10.0);
  const std::int64_t power = exponent >= 0 ? rtl::Trunc64(exponent) : rtl::Trunc64(exponent - 1);
  const double decade = std::exp(std::log(10.0) * static_cast<double>(power));
  const double mantissa = static_cast<double>(rtl::Round64(1000 * x / decade)) / 1000;
  double factor = 10;
  if (mantissa < 1.5) {
    factor = 1;
  } else if (mantissa < 3.5) {
    factor = 2;
  } else if (mantissa < 7.5) {
    factor = 5;
  }
  return factor * decade;
}

}  // namespace dalu::curves
