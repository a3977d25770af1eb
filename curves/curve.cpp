/*
 * Keeps a curve's points as the single column of a data array and derives extremes, steps, play
 * time and values between points from them and the curve time. The extremes and steps read a point
 * as a signed 16-bit word, while interpolation and resampling use the stored number.
 */
#include "curves/curve.h"

#include <cmath>
#include <cstdlib>

#include "curves/curve_time.h"
#include "curves/drive_types.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

TCurve::TCurve() : motorType_(MotorCorvak) {
  points_.SetColCount(1);
  points_.SetRowCount(2);
}

void TCurve::InsertPoint(int index, std::int32_t value) {
  points_.InsertRow(index);
  points_.SetValue(0, index, value);
}

void TCurve::SetTime(double time) {
  if (!IsValidCurveTime(time)) throw rtl::Exception("Invalid curve time");
  time_ = time;
}

int TCurve::SetFrequency(double frequency) {
  // A refused frequency leaves the old time in place. The test for zero and below comes before the
  // division.
  if (!std::isfinite(frequency) || frequency <= 0 || !IsValidCurveTime(1000 / frequency)) return -1;
  time_ = 1000 / frequency;
  return 0;
}

std::int32_t TCurve::Word(int index) const {
  const std::int32_t value = GetPoint(index);
  return value > 32767 ? value - 65536 : value;
}

void TCurve::GetMinMax(std::int32_t& smallest, std::int32_t& largest) const {
  smallest = largest = Word(0);
  for (int i = 1; i < GetCount(); ++i) {
    const std::int32_t value = Word(i);
    if (value < smallest) smallest = value;
    if (value > largest) largest = value;
  }
}

std::int32_t TCurve::GetMaxStep() const {
  std::int64_t largest = 0;
  for (int i = 1; i < GetCount(); ++i) {
    // Two 32-bit values can lie further apart than 32 bits hold, so the difference is taken in 64.
    const std::int64_t step = std::llabs(std::int64_t{Word(i)} - Word(i - 1));
    if (step > largest) largest = step;
  }
  return static_cast<std::int32_t>(largest);
}

double TCurve::PlayTime() const {
  return IncrementToTime(GetCount(), TimeToIncrement(GetCount(), time_));
}

std::int32_t TCurve::ValueAt(double t) const {
  const int last = GetCount() - 1;
  const double position = last * t / time_;
  // Keeps i + 1 below within the points. With 5 points over 1000 ms, 375 ms gives position 1.5,
  // halfway between points 1 and 2.
  if (position >= last) return GetPoint(last);
  const int i = rtl::Trunc(position);
  const double from = GetPoint(i);
  const double to = GetPoint(i + 1);
  return rtl::Round(from + (to - from) * (position - i));
}

int TCurve::MaxPointCount() const { return curves::MaxPointCount(time_); }

void TCurve::Resample() {
  const int count = MaxPointCount();
  if (GetCount() <= count) return;
  // Sampled from a copy of the old points, so that no value read has been
  // overwritten yet.
  const TCurve old = *this;
  const double step = time_ / (count - 1);
  for (double t = step; time_ > t; t += step) {
    SetPoint(rtl::Round(t / step), old.ValueAt(t));
  }
  // The end is copied, not sampled, so that rounding summed up in t cannot shift it.
  SetPoint(count - 1, old.GetPoint(old.GetCount() - 1));
  while (GetCount() > count) DeletePoint(GetCount() - 1);
}

}  // namespace dalu::curves
