/*
 * Checks the wizards that compute the points of a curve from its start, stop, speed, accelerations
 * and time. They work on one curve shared through the static TWizard::SetCurve, so a test sets its
 * local curve before it calls Calculate or InterpolateCurve and sets nullptr at its end, leaving
 * no pointer to a destroyed local. Calculate takes the spacing of the points, writes points and,
 * for some wizards, the time into the curve, and answers a rating in which -1 reports a play time
 * too far off.
 */
#include "curves/wizards.h"

#include <gtest/gtest.h>

#include <cmath>

#include "curves/curve.h"
#include "curves/curve_time.h"
#include "curves/drive_types.h"
#include "platform/rtl/exception.h"

namespace dalu::curves {
namespace {

std::vector<std::int32_t> Points(const TCurve& curve) {
  std::vector<std::int32_t> points;
  for (int i = 0; i < curve.GetCount(); ++i) points.push_back(curve.GetPoint(i));
  return points;
}

// A stepper curve whose speed and accelerations come to `v` and `a` steps
// per second (squared) after the division by the length scale.
TCurve MoveCurve(std::int32_t start, std::int32_t stop, double v, double a) {
  TCurve curve;
  curve.SetMotorType(MotorStepper);
  const double scale = GetLengthScale(MotorStepper);
  curve.SetStartPosition(start);
  curve.SetStopPosition(stop);
  curve.SetSpeed(v * scale);
  curve.SetStartAcc(a * scale);
  curve.SetStopAcc(a * scale);
  return curve;
}

struct WizardCase {
  const char* wizard;
  std::int32_t start, stop;
  // time is what the curve holds before the call. step is the spacing as a fraction of the whole
  // curve, so 0.25 gives five points with both ends included.
  double v, a, time, step;
  std::vector<std::int32_t> points;
  double curveTime;  // after the calculation
};

TEST(Wizards, ComputePointsAndTimes) {
  // With a speed limit of 10000 the move never cruises: it accelerates over 500 steps and brakes
  // over 500. 500 = a t^2 / 2 with a = 10000 gives t = sqrt(0.1) s, taken twice and turned into
  // about 632 ms.
  const double triangle = 2 * std::sqrt(0.1) * 1000;
  // Point To Point at v = 1000 and a = 10000 ramps for 0.1 s over 50 steps and cruises 900 steps
  // in 0.9 s, 1100 ms in all. A quarter of that is 0.275 s, where the curve stands at 50 + 0.175 *
  // 1000 = 225. The Sine rows keep the time they were given.
  const WizardCase cases[] = {
      {"Sine", 0, 1000, 1, 1, 1000, 0.25, {0, 146, 500, 854, 1000}, 1000},
      {"Sine", 1000, 0, 1, 1, 1000, 0.25, {1000, 854, 500, 146, 0}, 1000},
      {"Minimal Jerk", 0, 1000, 1, 1, 100, 0.25, {0, 83, 500, 917, 1000}, 100},
      {"Point To Point", 0, 1000, 1000, 10000, 1000, 0.25, {0, 225, 500, 775, 1000}, 1100},
      {"Point To Point", 1000, 0, 1000, 10000, 1000, 0.25, {1000, 775, 500, 225, 0}, 1100},
      {"Point To Point", 0, 1000, 10000, 10000, 1000, 0.5, {0, 500, 1000}, triangle},
      {"Limited Jerk", 0, 1000, 1000, 10000, 1000, 0.5, {0, 500, 1000}, 1200},
      {"Sine", -300, 700, 1, 1, 1000, 1.0, {-300, 700}, 1000},
      {"Limited Jerk", 0, 1000, 1000, 10000, 1000, 1.0, {0, 1000}, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wizard);
    TCurve curve = MoveCurve(c.start, c.stop, c.v, c.a);
    curve.SetTime(c.time);
    TWizard::SetCurve(&curve);
    const double rating = GetWizard(c.wizard)->Calculate(c.step);
    EXPECT_EQ(Points(curve), c.points);
    EXPECT_NEAR(curve.Time(), c.curveTime, 1e-9);
    EXPECT_GE(rating, 0);
  }
  TWizard::SetCurve(nullptr);
}

TEST(Wizards, LimitedJerkPeaksAtTheGivenAcceleration) {
  // Cruise case: v = 1000, a = 10000: each ramp lasts 2 v / a = 0.2 s and
  // covers v^2 / a = 100 steps; halfway up the speed is v / 2.
  TCurve curve = MoveCurve(0, 1000, 1000, 10000);
  TWizard::SetCurve(&curve);
  // The curve lasts 1200 ms, so this step puts one point on each millisecond, and an index below
  // is a time in ms.
  GetWizard("Limited Jerk")->Calculate(1.0 / 1200);
  ASSERT_EQ(curve.GetCount(), 1201);
  EXPECT_EQ(curve.GetPoint(200), 100);   // end of the acceleration at 0.2 s
  EXPECT_EQ(curve.GetPoint(600), 500);   // the middle of the cruise
  EXPECT_EQ(curve.GetPoint(1000), 900);  // start of the deceleration
  EXPECT_EQ(curve.GetPoint(1200), 1000);
  TWizard::SetCurve(nullptr);
}

TEST(Wizards, RatingIsMinusOneWhenThePlayTimeIsTwoPercentOff) {
  // Two points: the increment 24.5 / 65536 rounds to 24, so the controller
  // plays the curve about 2 % longer than its time.
  const double skewed = CycleTime * 65536 / 24.5;
  TCurve curve = MoveCurve(0, 1000, 1, 1);
  TWizard::SetCurve(&curve);
  curve.SetTime(skewed);
  ASSERT_GT(curve.PlayTime(), 1.01 * skewed);
  EXPECT_EQ(GetWizard("Sine")->Calculate(1.0), -1);
  // The same curve and wizard with an ordinary time are accepted, so the -1 came from the time
  // alone.
  curve.SetTime(1000);
  EXPECT_GE(GetWizard("Sine")->Calculate(1.0), 0);
  TWizard::SetCurve(nullptr);
}

TEST(Wizards, ManualLeavesThePointsAndAnswersZero) {
  TCurve curve;
  curve.ClearPoints();
  curve.AppendPoint(7);
  curve.AppendPoint(-3);
  TWizard::SetCurve(&curve);
  // The step is ignored: with 0.5 a computing wizard would have written three points.
  EXPECT_EQ(GetWizard("Manual")->Calculate(0.5), 0.0);
  EXPECT_EQ(Points(curve), (std::vector<std::int32_t>{7, -3}));
  TWizard::SetCurve(nullptr);
}

TEST(Wizards, ZeroSpeedOrAccelerationRaisesAndKeepsThePoints) {
  struct Case {
    double v, a;
  };
  for (const Case c : {Case{0, 10000}, Case{1000, 0}}) {
    for (const char* wizard : {"Point To Point", "Limited Jerk"}) {
      SCOPED_TRACE(wizard);
      TCurve curve = MoveCurve(0, 1000, c.v, c.a);
      curve.ClearPoints();
      curve.AppendPoint(5);
      TWizard::SetCurve(&curve);
      EXPECT_THROW(GetWizard(wizard)->Calculate(0.25), rtl::Exception);
      EXPECT_EQ(Points(curve), (std::vector<std::int32_t>{5}));
      // MoveCurve sets no time, so this is the value a new curve starts with. The wizards have to
      // raise before they touch the points or the time.
      EXPECT_EQ(curve.Time(), 1000);
    }
  }
  TWizard::SetCurve(nullptr);
}

TEST(Wizards, GetWizardMatchesNamesExactly) {
  const auto first = GetWizard("Sine");
  const auto second = GetWizard("Sine");
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(dynamic_cast<TSineWizard*>(first.get()), nullptr);
  // A name that differs only in case matches nothing and yields the manual wizard, not a null
  // pointer.
  EXPECT_NE(dynamic_cast<TManualWizard*>(GetWizard("sine").get()), nullptr);
  EXPECT_NE(dynamic_cast<TManualWizard*>(GetWizard("").get()), nullptr);
  EXPECT_NE(dynamic_cast<TJerkLimited*>(GetWizard("Limited Jerk").get()), nullptr);
}

TEST(Wizards, ControlsEachWizardAsksFor) {
  // ShowTime, TimeEditable, start/end, speed/accelerations, grid and buttons.
  struct Case {
    const char* wizard;
    bool timeEditable, points, motion, grid;
  };
  // The time is locked for exactly the two wizards that derive it from speed and accelerations,
  // and these are also the ones that ask for motion values.
  const Case cases[] = {
      {"Manual", true, false, false, true},        {"Sine", true, true, false, false},
      {"Point To Point", false, true, true, false}, {"Minimal Jerk", true, true, false, false},
      {"Limited Jerk", false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wizard);
    const auto w = GetWizard(c.wizard);
    EXPECT_TRUE(w->ShowWizardType() && w->ShowMotorType() && w->ShowName() && w->ShowTime());
    EXPECT_EQ(w->TimeEditable(), c.timeEditable);
    EXPECT_EQ(w->ShowStartPoint(), c.points);
    EXPECT_EQ(w->ShowEndPoint(), c.points);
    EXPECT_EQ(w->ShowSpeed(), c.motion);
    EXPECT_EQ(w->ShowStartAcc(), c.motion);
    EXPECT_EQ(w->ShowStopAcc(), c.motion);
    EXPECT_FALSE(w->ShowStartAccLimit() || w->ShowStopAccLimit());
    EXPECT_EQ(w->ShowValueGrid(), c.grid);
    EXPECT_EQ(w->ShowAddButton(), c.grid);
    EXPECT_EQ(w->ShowInsertButton(), c.grid);
    EXPECT_EQ(w->ShowRemoveButton(), c.grid);
  }
}

TEST(Wizards, InterpolateCurveReadsSixteenBitWords) {
  TCurve curve;
  curve.ClearPoints();
  for (std::int32_t p : {0, 10, 20}) curve.AppendPoint(p);
  TWizard::SetCurve(&curve);
  // Three points make two intervals: 0.55 * 2 = 1.1, so the value lies a tenth of the way from 10
  // to 20. Positions below 0 or above 1 take the nearest end point.
  EXPECT_DOUBLE_EQ(InterpolateCurve(0.55), 11);
  EXPECT_DOUBLE_EQ(InterpolateCurve(-0.5), 0);
  EXPECT_DOUBLE_EQ(InterpolateCurve(1.0), 20);
  EXPECT_DOUBLE_EQ(InterpolateCurve(7.0), 20);
  curve.SetPoint(2, 65535);  // the word -1
  EXPECT_DOUBLE_EQ(InterpolateCurve(1.0), -1);
  TWizard::SetCurve(nullptr);
}

}  // namespace
}  // namespace dalu::curves
