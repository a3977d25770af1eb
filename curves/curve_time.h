#pragma once

#include <cstdint>

namespace dalu::curves {

// The controller plays a curve by advancing through its points with a 16.16
// fixed-point increment once every cycle.
inline constexpr double CycleTime = 0.8;  // ms
inline constexpr int MaxCurvePoints = 4048;
// The longest time in which any curve can be played: the smallest increment
// over the most points. Longer times are refused.
inline constexpr double MaxCurveTime = (MaxCurvePoints - 1) * CycleTime * 65536;  // ms

struct TIncrement {
  std::uint16_t Integer = 0;
  std::uint16_t Fraction = 0;

  friend bool operator==(const TIncrement&, const TIncrement&) = default;
};

// A curve time (ms) that the curve arithmetic can work with: finite,
// positive, not above MaxCurveTime, and long enough for two points.
bool IsValidCurveTime(double time);

// The increment that plays `count` points in `time` ms; "Invalid curve time"
// for a time that is not positive and finite, or that no increment fits.
TIncrement TimeToIncrement(int count, double time);
// The time (ms) in which the controller plays `count` points with the
// increment; "Invalid curve" for a zero increment.
double IncrementToTime(int count, TIncrement increment);
// The largest point count the controller accepts for a curve time;
// "Invalid curve time" unless IsValidCurveTime.
int MaxPointCount(double time);
// x rounded to 1, 2, 5 or 10 times a power of ten (x > 0), for chart steps.
double RoundToNiceValue(double x);

}  // namespace dalu::curves
