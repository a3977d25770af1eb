#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dalu::curves {

class TCurve;

// How the curve editor shows lengths of one motor type: a stored value p in
// controller steps is shown as nearest(p x scale / step) x step, where step
// is the scale rounded to a nice value, so that the shown digits stay few.
class TLengthDisplay {
public:
  explicit TLengthDisplay(int motorType);

  double Scale() const { return scale_; }
  double Step() const { return step_; }
  // The length rounded to the display step.
  double RoundToStep(double length) const;
  // The text shown for a value in steps (general form, 15 digits).
  std::string Text(double steps) const;
  // A length rounded to whole steps: nearest(length / scale) x scale.
  double WholeSteps(double length) const;
  // The type's position range in whole steps.
  double Lowest() const { return lowest_; }
  double Highest() const { return highest_; }

private:
  double scale_;
  double step_;
  double lowest_;
  double highest_;
};

// Speeds and accelerations as the editor shows them ("0.###").
std::string RateText(double value);

// The drive types that the editor offers: VoiceCoil alone on a controller
// with the voice coil parameter; otherwise Corvak, Stepper and Magnet, and
// General at the Developer and Install levels (read mask 16, write mask 32).
std::vector<std::string> DriveTypeNames(bool hasVoiceCoilParameter, std::uint16_t readMask,
                                        std::uint16_t writeMask);

// The point count the editor proposes after its search found `count`
// points good enough: from the move itself for the point-to-point wizards,
// from the curve time for the others; never more than the controller takes
// nor fewer than 16.
int ProposedPointCount(const TCurve& curve, int count);

// The chart scale that shows the whole curve.
struct TCurveFit {
  double divValueY = 1;
  double originY = 0;
  std::string captionX;
  std::optional<double> divValueX;  // none when no X division fits
};
// Nothing when no Y division fits the chart.
std::optional<TCurveFit> FitCurve(const TCurve& curve, int divCountX, int divCountY);

// The lines of the printout's description of the curve.
std::vector<std::string> CurveInfoLines(const TCurve& curve);

}  // namespace dalu::curves
