/*
 * Checks a single curve held in memory: its starting values, edits to its points, the limits on
 * time and frequency, and the figures computed from points and time. CurveOf builds a curve from
 * plain numbers and Points reads it back as a vector, so a test can compare the whole contents at
 * once. Times are in milliseconds, and a refused time or frequency must leave the earlier one in
 * place.
 */
#include "curves/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "curves/drive_types.h"
#include "platform/rtl/exception.h"

namespace dalu::curves {
namespace {

std::vector<std::int32_t> Points(const TCurve& curve) {
  std::vector<std::int32_t> points;
  for (int i = 0; i < curve.GetCount(); ++i) points.push_back(curve.GetPoint(i));
  return points;
}

// A new curve already holds two zero points, so they are cleared before the given ones are
// appended. SetTime raises on a time it cannot use.
TCurve CurveOf(const std::vector<std::int32_t>& points, double time) {
  TCurve curve;
  curve.ClearPoints();
  for (std::int32_t point : points) curve.AppendPoint(point);
  curve.SetTime(time);
  return curve;
}

TEST(Curve, Defaults) {
  const TCurve curve;
  EXPECT_EQ(Points(curve), (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(curve.GetName(), "New Curve");
  EXPECT_EQ(curve.Time(), 1000);
  EXPECT_EQ(curve.GetMotorType(), MotorCorvak);
  EXPECT_EQ(curve.WizardType(), "Manual");
  EXPECT_EQ(curve.EntryNumber(), 0);
  EXPECT_EQ(curve.HeaderFlags(), 0);
  EXPECT_EQ(curve.Speed(), 1);
  EXPECT_EQ(curve.StopAccLimit(), 1);
  EXPECT_TRUE(curve.IsValid());
  EXPECT_FALSE(curve.IsChanged());
  EXPECT_FALSE(curve.Selected());
}

// Inserting at an index equal to the count appends: {1, 9, 2, 3} with 7 at index 4 becomes {1, 9,
// 2, 3, 7}. Anything past the count raises.
TEST(Curve, PointEditsGoToTheValueArray) {
  TCurve curve = CurveOf({1, 2, 3}, 10);
  curve.InsertPoint(1, 9);
  curve.InsertPoint(4, 7);
  curve.DeletePoint(0);
  EXPECT_EQ(Points(curve), (std::vector<std::int32_t>{9, 2, 3, 7}));
  EXPECT_THROW(curve.GetPoint(4), shell::EDataArray);
  EXPECT_THROW(curve.InsertPoint(6, 0), shell::EDataArray);
}

TEST(Curve, FrequencyAndTime) {
  TCurve curve;
  EXPECT_EQ(curve.SetFrequency(50), 0);
  EXPECT_DOUBLE_EQ(curve.Time(), 20);
  EXPECT_DOUBLE_EQ(curve.GetFrequency(), 50);
  // Frequency is 1000 / time, so 1e6 would mean 0.001 ms, too short for two points, and 1e-300 a
  // time far too long.
  const double refused[] = {0,      -10, std::numeric_limits<double>::infinity(), std::nan(""),
                            1e-300, 1e6};
  for (double frequency : refused) {
    EXPECT_EQ(curve.SetFrequency(frequency), -1) << frequency;
    EXPECT_DOUBLE_EQ(curve.Time(), 20);
  }
}

TEST(Curve, SetTimeRefusesTimesThatBreakTheArithmetic) {
  TCurve curve;
  const double refused[] = {0,     -1,  std::numeric_limits<double>::infinity(), std::nan(""),
                            1e300, 0.01};
  for (double time : refused) {
    try {
      curve.SetTime(time);
      ADD_FAILURE() << time;
    } catch (const rtl::Exception& error) {
      EXPECT_STREQ(error.what(), "Invalid curve time");
    }
    EXPECT_EQ(curve.Time(), 1000);
  }
}

// 32768 wraps to -32768 as a signed 16-bit word, so the first step is 32767 - (-32768) = 65535.
TEST(Curve, MeasuresReadPointsAsSixteenBitWords) {
  const TCurve curve = CurveOf({32767, 32768, 100}, 10);
  EXPECT_EQ(curve.GetMaxStep(), 65535);
  std::int32_t smallest = 0, largest = 0;
  curve.GetMinMax(smallest, largest);
  EXPECT_EQ(smallest, -32768);
  EXPECT_EQ(largest, 32767);
  EXPECT_EQ(CurveOf({5}, 10).GetMaxStep(), 0);
  TCurve empty = CurveOf({}, 10);
  EXPECT_THROW(empty.GetMinMax(smallest, largest), shell::EDataArray);
}

// Four points over 30 ms lie 10 ms apart. At 12.5 the value is 10 + 0.25 * 11 = 12.75. Times past
// the end give the last point.
TEST(Curve, ValueAtInterpolatesAndRoundsHalvesToEven) {
  const TCurve curve = CurveOf({0, 10, 21, 100}, 30);
  EXPECT_EQ(curve.ValueAt(0), 0);
  EXPECT_EQ(curve.ValueAt(5), 5);      // 5.0
  EXPECT_EQ(curve.ValueAt(15), 16);    // 15.5 rounds to 16
  EXPECT_EQ(curve.ValueAt(12.5), 13);  // 12.75
  EXPECT_EQ(curve.ValueAt(30), 100);
  EXPECT_EQ(curve.ValueAt(1e300), 100);
  EXPECT_EQ(CurveOf({0, 1}, 10).ValueAt(5), 0);  // 0.5 rounds to 0
  EXPECT_THROW(curve.ValueAt(-20), shell::EDataArray);
}

TEST(Curve, PlayTime) {
  // The increment is rounded to 52376 / 65536, so the curve plays in 999 * 0.8 * 65535 / 52376 ms,
  // slightly under the time that was set.
  EXPECT_NEAR(CurveOf(std::vector<std::int32_t>(1000, 0), 1000).PlayTime(), 999.992, 0.0005);
  EXPECT_DOUBLE_EQ(CurveOf({0, 1}, 0.8).PlayTime(), 0.8);
  EXPECT_DOUBLE_EQ(CurveOf({0, 1}, 0.8).PlayFrequency(), 1250);
  EXPECT_THROW(CurveOf({0}, 10).PlayTime(), rtl::Exception);  // zero increment: "Invalid curve"
}

TEST(Curve, ResampleALinearRampExactly) {
  std::vector<std::int32_t> ramp;
  for (int i = 0; i < 5000; ++i) ramp.push_back(i);
  TCurve curve = CurveOf(ramp, 1000);
  ASSERT_EQ(curve.MaxPointCount(), 4048);
  curve.Resample();
  ASSERT_EQ(curve.GetCount(), 4048);
  for (int k = 0; k < 4048; ++k) {
    // The ramp's value at k * 1000 / 4047 ms is 4999 * k / 4047, rounded.
    const std::int64_t expected = std::llround(4999.0 * k / 4047.0);
    // 4999 * k / 4047 cannot fall on an exact half because 4047 is odd, so llround and rounding
    // halves to even agree here.
    ASSERT_EQ(curve.GetPoint(k), expected) << k;
  }
  EXPECT_EQ(curve.GetPoint(0), 0);
  EXPECT_EQ(curve.GetPoint(4047), 4999);
}

TEST(Curve, ResampleKeepsTheEndsOfAnyCurve) {
  std::vector<std::int32_t> points(3000, 7);
  points.front() = -500;
  points.back() = 1234;
  TCurve curve = CurveOf(points, 100);
  curve.Resample();
  // 100 ms allows 100 * 15 / 0.8 + 1 = 1876 points.
  EXPECT_EQ(curve.GetCount(), 1876);
  EXPECT_EQ(curve.GetPoint(0), -500);
  EXPECT_EQ(curve.GetPoint(1875), 1234);
}

TEST(Curve, ResampleLeavesACurveThatFits) {
  TCurve curve = CurveOf({1, 2, 3}, 100);
  curve.Resample();
  EXPECT_EQ(Points(curve), (std::vector<std::int32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace dalu::curves
