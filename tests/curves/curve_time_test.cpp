/*
 * Checks the conversion between a curve's play time and its increment, the step through the points
 * for each 0.8 ms. TimeToIncrement rounds (count - 1) * 0.8 / time to a whole word and a fraction
 * in 1/65536, and IncrementToTime turns such a pair back into a time. MaxPointCount and
 * IsValidCurveTime cover the limits on points and time, and RoundToNiceValue is tested apart from
 * them.
 */
#include "curves/curve_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/exception.h"

namespace dalu::curves {
namespace {

struct IncrementCase {
  int count;
  double time;
  // The whole word first, then the fraction: {0, 52376} is 52376 / 65536 of a point.
  TIncrement increment;
};

TEST(CurveTime, TimeToIncrement) {
  const IncrementCase cases[] = {
      {1000, 1000, {0, 52376}},
      {2, 0.8, {1, 0}},
      {101, 16, {5, 0}},
      {11, 1000, {0, 524}},  // 10 * 0.8 * 65536 / 1000 = 524.288
      // Both words come from one rounded value: 81 * 0.8 / 21.6 is 3 exactly,
      // which a truncated integer word would have made 2 (and fraction 0).
      {82, 21.6, {3, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeToIncrement(c.count, c.time), c.increment)
        << c.count << " points over " << c.time;
  }
}

// A whole word truncated to 2 with fraction 0 would play these points in 81 * 0.8 / 2 = 32.4 ms.
TEST(CurveTime, EightyTwoPointsPlayInTheirOwnTime) {
  EXPECT_NEAR(IncrementToTime(82, TimeToIncrement(82, 21.6)), 21.6, 0.001);
}

TEST(CurveTime, TimeToIncrementRefusesTimesItCannotUse) {
  const double times[] = {0, -1, std::numeric_limits<double>::infinity(), std::nan(""), 1e-300};
  for (double time : times) {
    try {
      TimeToIncrement(100, time);
      ADD_FAILURE() << time;
    } catch (const rtl::Exception& error) {
      EXPECT_STREQ(error.what(), "Invalid curve time");
    }
  }
}

// The highest bit set in the whole word decides how many low bits of the fraction are dropped.
// With a whole word of 0 none are, so {0, 1} still gives a time, while {0, 0} would divide by zero
// and raises.
TEST(CurveTime, IncrementToTime) {
  EXPECT_DOUBLE_EQ(IncrementToTime(2, {1, 0}), 0.8);
  // Bit 2 of 5 is set: the fraction is masked with 0xFFF8.
  EXPECT_DOUBLE_EQ(IncrementToTime(101, {5, 7}), 16);
  EXPECT_NEAR(IncrementToTime(1000, {0, 52376}), 999.99, 0.01);
  // Bit 3 masks with 0xFFF0, bit 1 with 0xFFFC, bit 0 with 0xFFFE.
  EXPECT_DOUBLE_EQ(IncrementToTime(2, {8, 0xF}), 0.8 * 65535 / (8 * 65535.0));
  EXPECT_DOUBLE_EQ(IncrementToTime(2, {2, 3}), 0.8 * 65535 / (2 * 65535.0));
  EXPECT_DOUBLE_EQ(IncrementToTime(2, {1, 1}), 0.8 * 65535 / 65535.0);
  EXPECT_DOUBLE_EQ(IncrementToTime(2, {0, 1}), 0.8 * 65535);
  EXPECT_THROW(
      {
        try {
          IncrementToTime(2, {0, 0});
        } catch (const rtl::Exception& error) {
          EXPECT_STREQ(error.what(), "Invalid curve");
          throw;
        }
      },
      rtl::Exception);
}

// The limit is time * 15 / 0.8 + 1, rounded down and capped at 4048: 215 ms gives 4032.25, so
// 4032, and 216 ms would give 4051.
TEST(CurveTime, MaxPointCount) {
  EXPECT_EQ(MaxPointCount(0.8), 16);
  EXPECT_EQ(MaxPointCount(100), 1876);
  EXPECT_EQ(MaxPointCount(215), 4032);
  EXPECT_EQ(MaxPointCount(216), 4048);
  EXPECT_EQ(MaxPointCount(1000), 4048);
  EXPECT_EQ(MaxPointCount(MaxCurveTime), 4048);
  EXPECT_THROW(MaxPointCount(0), rtl::Exception);
  EXPECT_THROW(MaxPointCount(1e300), rtl::Exception);
}

TEST(CurveTime, ValidCurveTimes) {
  EXPECT_TRUE(IsValidCurveTime(1000));
  EXPECT_TRUE(IsValidCurveTime(0.06));
  EXPECT_TRUE(IsValidCurveTime(MaxCurveTime));
  EXPECT_FALSE(IsValidCurveTime(0.05));  // not even two points
  EXPECT_FALSE(IsValidCurveTime(0));
  EXPECT_FALSE(IsValidCurveTime(-5));
  EXPECT_FALSE(IsValidCurveTime(MaxCurveTime * 1.001));
  EXPECT_FALSE(IsValidCurveTime(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsValidCurveTime(std::nan("")));
}

// Results are 1, 2 or 5 times a power of ten: 3.4 goes down to 2, 4 tenths up to 5 tenths.
TEST(CurveTime, RoundToNiceValue) {
  const std::pair<double, double> cases[] = {{0.3, 0.2}, {0.4, 0.5}, {7, 5},       {8, 10},
                                             {120, 100}, {1, 1},     {0.03, 0.02}, {1.5, 2},
                                             {3.4, 2},   {0.1, 0.1}};
  for (const auto& [x, nice] : cases) EXPECT_NEAR(RoundToNiceValue(x), nice, nice * 1e-12) << x;
}

}  // namespace
}  // namespace dalu::curves
