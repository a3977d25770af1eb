/*
 * Checks how curve values are turned into text and chart scales. The tests build curves in whole
 * motor steps and expect lengths rounded to a display step, axis origins and division values from
 * FitCurve, and the text lines of CurveInfoLines. StepperCurve supplies curves at 0.125 per step,
 * so the expected numbers can be worked out by hand.
 */
#include "curves/curve_display.h"

#include <gtest/gtest.h>

#include "curves/curve.h"
#include "curves/drive_types.h"

namespace dalu::curves {
namespace {

TEST(CurveDisplay, LengthsAreShownOnTheNiceStep) {
  // A length is steps times the type's scale, then rounded to the display step: 32256 x 0.01953 =
  // 629.95968, shown as 629.96.
  const struct {
    int motor;
    double steps;
    const char* text;
  } cases[] = {
      {MotorCorvak, 21, "0.42"},  // 0.41013 mm on the 0.02 mm step
      {MotorCorvak, 32256, "629.96"},
      {MotorCorvak, -32256, "-629.96"},
      {MotorStepper, 3, "0.4"},  // 0.375 on the 0.1 step
      {MotorMagnet, 100, "2.34"},
      {MotorVoiceCoil, 1000, "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TLengthDisplay(c.motor).Text(c.steps), c.text);
  }
  const TLengthDisplay corvak(MotorCorvak);
  // The limits are the plain products, 629.95968 here, and not the rounded 629.96 that Text shows.
  EXPECT_DOUBLE_EQ(corvak.Highest(), 32256 * 0.01953);
  EXPECT_DOUBLE_EQ(corvak.Lowest(), -32256 * 0.01953);
  EXPECT_THROW(TLengthDisplay{MotorGeneral}, std::exception);
}

TEST(CurveDisplay, DriveTypesOffered) {
  using Names = std::vector<std::string>;
  // With true as first argument VoiceCoil stands alone. Otherwise General joins the other three
  // for 16 and 32, but not for 16 and 16 or for two zeros.
  EXPECT_EQ(DriveTypeNames(true, 16, 32), Names{"VoiceCoil"});
  EXPECT_EQ(DriveTypeNames(false, 16, 32), (Names{"Corvak", "Stepper", "Magnet", "General"}));
  EXPECT_EQ(DriveTypeNames(false, 16, 16), (Names{"Corvak", "Stepper", "Magnet"}));
  EXPECT_EQ(DriveTypeNames(false, 0, 0), (Names{"Corvak", "Stepper", "Magnet"}));
}

// Points are raw steps. A new curve already holds points, so they are cleared before the given
// ones are appended.
TCurve StepperCurve(std::vector<std::int32_t> points, double time) {
  TCurve curve;
  curve.SetMotorType(MotorStepper);
  curve.ClearPoints();
  for (std::int32_t p : points) curve.AppendPoint(p);
  curve.SetTime(time);
  return curve;
}

TEST(CurveDisplay, FitShowsTheWholeCurve) {
  // Stepper: 0.125 per step; eight Y divisions, six X divisions.
  const struct {
    // For a curve with a range r, the Y division is r / 8 x 1.1 and the origin lies 5 % of r below
    // the lowest value: 1 / 8 x 1.1 = 0.1375 and 1 - 0.05 = 0.95. A flat curve gets an origin four
    // divisions below its value, such as 10 - 4 x 1 = 6.
    std::vector<std::int32_t> points;
    double time;
    double divValueY, originY;
    const char* captionX;
    double divValueX;
  } cases[] = {
      {{0, 800}, 600, 13, -5, "Time [ms]", 100},           // r = 100 > 8: whole numbers
      {{8, 16}, 600, 0.1375, 0.95, "Time [ms]", 100},      // r = 1 <= 8
      {{80, 80}, 600, 1, 6, "Time [ms]", 100},             // flat at 10
      {{0, 0}, 600, 1, -4, "Time [ms]", 100},              // flat at 0
      {{-4, -4}, 600, 0.5, -2.5, "Time [ms]", 100},        // flat at -0.5: the axis still rises
      {{0, 800}, 30000, 13, -5, "Time [s]", 5},            // long curves in seconds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.divValueY);
    const auto fit = FitCurve(StepperCurve(c.points, c.time), 6, 8);
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->divValueY, c.divValueY);
    EXPECT_DOUBLE_EQ(fit->originY, c.originY);
    EXPECT_EQ(fit->captionX, c.captionX);
    ASSERT_TRUE(fit->divValueX);
    EXPECT_DOUBLE_EQ(*fit->divValueX, c.divValueX);
  }
  // Without Y divisions there is no fit at all, while without X divisions the fit exists and just
  // lacks its X division value.
  EXPECT_FALSE(FitCurve(StepperCurve({0, 8}, 600), 6, 0));
  EXPECT_FALSE(FitCurve(StepperCurve({0, 8}, 600), 0, 8)->divValueX);
}

TEST(CurveDisplay, OriginStaysBelowTheLowestValue) {
  // lo = 1, r = 9: Trunc(1 - 0.45) = 0 lies below lo and stays.
  const auto fit = FitCurve(StepperCurve({8, 80}, 600), 6, 8);
  ASSERT_TRUE(fit);
  EXPECT_DOUBLE_EQ(fit->divValueY, 1);  // Trunc(9 / 8 x 1.1)
  EXPECT_DOUBLE_EQ(fit->originY, 0);
  // lo = -1, r = 9: Trunc(-1.45) = -1 is not below lo: one lower.
  const auto negative = FitCurve(StepperCurve({-8, 64}, 600), 6, 8);
  ASSERT_TRUE(negative);
  EXPECT_DOUBLE_EQ(negative->originY, -2);
}

TEST(CurveDisplay, InfoLinesDescribeTheCurve) {
  TCurve curve;
  curve.SetName("Lift");
  curve.SetWizardType("Limited Jerk");
  curve.SetStartPosition(0);
  // 10000 steps x 0.01953 = 195.3 mm.
  curve.SetStopPosition(10000);
  curve.SetSpeed(1.5);
  curve.SetStartAcc(20);
  curve.SetStopAcc(25.25);
  curve.SetTime(1234.5678);
  const std::vector<std::string> expected{
      " Name:                    Lift",
      " Time:                    1234.568 ms",
      " Drive Type:              Corvak",
      " Wizard Type:             Limited Jerk",
      " Start Point:             0 mm",
      " End Point:               195.3 mm",
      " Max Speed:               1.5 m/s",
      " Max Start Acceleration:  20 m/s^2",
      " Max Stop Acceleration:   25.25 m/s^2",
  };
  EXPECT_EQ(CurveInfoLines(curve), expected);

  // Manual curves give their first and last point, and no move values.
  TCurve manual = StepperCurve({-8, 3, 17}, 100);
  const std::vector<std::string> lines = CurveInfoLines(manual);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], " Start Point:             -1 Steps");
  // 17 x 0.125 = 2.125 is given in full here, not rounded to the 0.1 display step.
  EXPECT_EQ(lines[5], " End Point:               2.125 Steps");
  // Labels are padded to 26 characters, so character 26 is a blank and the values line up from the
  // next column.
  for (const std::string& line : lines) EXPECT_EQ(line.substr(0, 26).back(), ' ') << line;
}

}  // namespace
}  // namespace dalu::curves
