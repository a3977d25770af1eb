/*
 * Turns a curve's stored steps into what the user sees: length texts, the drive types on offer, a
 * proposed point count, a chart scale and the printout's lines. Stored positions are multiplied by
 * the motor type's length scale on the way out. The curve itself is only read.
 */
#include "curves/curve_display.h"

#include <algorithm>
#include <cmath>

#include "curves/curve.h"
#include "curves/curve_time.h"
#include "curves/drive_types.h"
#include "curves/wizards.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

namespace {

constexpr std::uint16_t kDeveloperReadMask = 16;
constexpr std::uint16_t kInstallWriteMask = 32;
constexpr int kFewestProposedPoints = 16;

bool IsMoveWizard(const std::string& wizard) { return wizard == "Point To Point" || wizard == "Limited Jerk"; }

// A unit text without its brackets: "[mm]" gives "mm".
std::string Bare(std::string unit) {
  std::erase(unit, '[');
  std::erase(unit, ']');
  return unit;
}

std::string Line(const std::string& label, const std::string& value) {
  // Every label is padded to the same 26 characters, so that the values
  // line up in the printout's fixed-pitch font.
  std::string line = " " + label;
  // The resize also cuts, so a label of more than 25 characters would lose its end.
  line.resize(26, ' ');
  return line + value;
}

}  // namespace

// WholeSteps divides by scale_, so scale_ must stay declared before lowest_ and highest_: members
// are initialised in the order of the class.
TLengthDisplay::TLengthDisplay(int motorType)
    : scale_(GetLengthScale(motorType)),
      step_(RoundToNiceValue(scale_)),
      lowest_(WholeSteps(GetMinLength(motorType))),
      highest_(WholeSteps(GetMaxLength(motorType))) {}

// With a step of 0.05, a length of 1.23 is 24.6 steps, rounds to 25 and is shown as 1.25.
double TLengthDisplay::RoundToStep(double length) const { return rtl::RoundHalfEven(length / step_) * step_; }

std::string TLengthDisplay::Text(double steps) const { return rtl::FloatToStr(RoundToStep(steps * scale_)); }

double TLengthDisplay::WholeSteps(double length) const { return rtl::RoundHalfEven(length / scale_) * scale_; }

std::string RateText(double value) { return rtl::FormatFloat("0.###", value); }

std::vector<std::string> DriveTypeNames(bool hasVoiceCoilParameter, std::uint16_t readMask,
                                        std::uint16_t writeMask) {
  if (hasVoiceCoilParameter) return {"VoiceCoil"};
  std::vector<std::string> names{"Corvak", "Stepper", "Magnet"};
  if (readMask == kDeveloperReadMask && writeMask == kInstallWriteMask) names.push_back("General");
  return names;
}

int ProposedPointCount(const TCurve& curve, int count) {
  if (IsMoveWizard(curve.WizardType())) {
    const double ms = MoveDuration(curve, curve.WizardType() == "Limited Jerk") * 1000;
    count = std::min(count, MaxPointCount(ms));
    // Allows one point per 5 ms plus the first: a move of 200 ms gets at most 41.
    count = std::min(count, rtl::Round(ms / 5 + 1));
  } else {
    count = std::min({count, curve.MaxPointCount(), rtl::Round(curve.Time() / 5 + 1)});
  }
  // The lower bound is applied last: a curve of 50 ms, held to 11 points above, is still proposed
  // 16.
  return std::max(count, kFewestProposedPoints);
}

std::optional<TCurveFit> FitCurve(const TCurve& curve, int divCountX, int divCountY) {
  if (divCountY == 0) return std::nullopt;
  const double scale = GetLengthScale(curve.GetMotorType());
  std::int32_t smallest = 0;
  std::int32_t largest = 0;
  curve.GetMinMax(smallest, largest);
  const double lo = smallest * scale;
  const double r = largest * scale - lo;
  const double k = divCountY;
  TCurveFit fit;
  if (r > k) {
    fit.divValueY = rtl::Trunc(r / k * 110 / 100);
    fit.originY = rtl::Trunc(lo - r * 5 / 100);
    // Trunc cuts towards zero and can lift the origin above a negative minimum: with a minimum of
    // -0.5 and a range of 9, -0.95 becomes 0 and is moved down to -1.
    if (!(fit.originY < lo)) fit.originY -= 1;
  } else if (r > 0) {
    // A range of 5 over 10 divisions gives 0.55 each, 5.5 in all, with 0.25 spare below and above
    // the curve. Truncating here could give a division of 0.
    fit.divValueY = r / k * 110 / 100;
    fit.originY = lo - r * 5 / 100;
  } else if (std::fabs(lo) >= 1 || lo == 0) {
    // A flat curve is put at mid-height: at 20 with 10 divisions the axis starts at 15.
    fit.divValueY = 1;
    fit.originY = rtl::Trunc(lo - k / 2);
  } else {
    // A flat curve close to zero: one division is the value's size, and the
    // axis still rises upwards for a negative value.
    fit.divValueY = std::fabs(lo);
    fit.originY = lo - k / 2 * std::fabs(lo);
  }
  double t = curve.Time();
  fit.captionX = "Time [ms]";
  // TCurveEditor::ChartTime changes to seconds at the same limit, and the two must agree or the
  // points would not match the axis.
  if (t > 10000) {
    fit.captionX = "Time [s]";
    t /= 1000;
  }
  if (divCountX != 0) fit.divValueX = t / divCountX;
  return fit;
}

std::vector<std::string> CurveInfoLines(const TCurve& curve) {
  const int motor = curve.GetMotorType();
  const double scale = GetLengthScale(motor);
  const std::string& wizard = curve.WizardType();
  const bool manual = wizard == "Manual";
  // A manual curve takes its ends from its points, so it needs at least one; the stored start and
  // stop positions are wizard input.
  const double start = manual ? curve.GetPoint(0) : curve.StartPosition();
  const double end = manual ? curve.GetPoint(curve.GetCount() - 1) : curve.StopPosition();
  const std::string length = " " + Bare(GetLengthUnit(motor));
  std::vector<std::string> lines{
      Line("Name:", curve.GetName()),
      Line("Time:", RateText(curve.Time()) + " ms"),
      Line("Drive Type:", GetMotTypStr(motor)),
      Line("Wizard Type:", wizard),
      Line("Start Point:", RateText(start * scale) + length),
      Line("End Point:", RateText(end * scale) + length),
  };
  if (IsMoveWizard(wizard)) {
    const std::string acc = " " + Bare(GetAccUnit(motor));
    lines.push_back(Line("Max Speed:", RateText(curve.Speed()) + " " + Bare(GetSpeedUnit(motor))));
    lines.push_back(Line("Max Start Acceleration:", RateText(curve.StartAcc()) + acc));
    lines.push_back(Line("Max Stop Acceleration:", RateText(curve.StopAcc()) + acc));
  }
  return lines;
}

}  // namespace dalu::curves
