/*
 * Turns value ranges into axis scales and keeps the view's centre fixed while zooming. Both zooms
 * test all three axes before altering one, so a refusal leaves the view untouched.
 */
#include "tools/osci/osci_view.h"

#include <cmath>

#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"

namespace dalu::tools {

std::string FixedText(double value, int precision) {
  if (std::fabs(value) >= std::pow(10.0, precision))
    return rtl::FloatToStrExponent(value, precision, 0);
  return rtl::FormatFloat("0.00", value);
}

TAxisFit ComputeRange(double maximum, double minimum, int divisions) {
  const double range = maximum - minimum;
  const double n = divisions;
  TAxisFit fit;
  if (range > n) {
    // Maximum 100, minimum 0 and 8 divisions give 13.75, so 14 per division, with the origin at
    // -5.
    fit.perDivision = std::trunc(range / n / 100.0 * 110.0) + 1.0;
    fit.origin = std::trunc(minimum - range * 5.0 / 100.0);
    // trunc rounds towards zero, which lifts a negative origin: minimum -10 with range 10 gives
    // -10.5, then -10, and this step makes it -11.
    if (fit.origin >= minimum) fit.origin -= 1.0;
  } else if (range > 0.0) {
    fit.perDivision = std::max(range / n / 100.0 * 110.0, TOsciView::kMinPerDivision);
    fit.origin = minimum - range * 5.0 / 100.0;
  } else if (minimum == 0.0 || std::fabs(minimum) >= 1.0) {
    fit.perDivision = 1.0;
    fit.origin = std::trunc(minimum - n / 2.0);
  } else {
    fit.perDivision = std::fabs(minimum);
    fit.origin = minimum - std::fabs(minimum) * n / 2.0;
  }
  return fit;
}

bool TOsciView::ZoomIn() {
  for (double value : perDivision)
    if (value / 2.0 < kMinPerDivision) return false;
  for (int axis = 0; axis < 3; ++axis) {
    // Origin 0 with 8 divisions of 1 becomes origin 2 with 0.5 each, so the centre stays at 4.
    origin[axis] += DivCount(axis) * perDivision[axis] / 4.0;
    perDivision[axis] /= 2.0;
  }
  return true;
}

bool TOsciView::ZoomOut() {
  for (int axis = 0; axis < 3; ++axis)
    if (perDivision[axis] * 2.0 >= kMaxValue || DivCount(axis) * perDivision[axis] >= kMaxValue)
      return false;
  for (int axis = 0; axis < 3; ++axis) {
    origin[axis] -= DivCount(axis) * perDivision[axis] / 2.0;
    perDivision[axis] *= 2.0;
  }
  return true;
}

double TOsciView::OriginOfOffset(double offset, int axis) const {
  // Offset -4 with 8 divisions of 1 puts the origin at 0.
  return -(offset + DivCount(axis) * perDivision[axis] / 2.0);
}

double TOsciView::OffsetOfOrigin(int axis) const {
  return -(origin[axis] + DivCount(axis) * perDivision[axis] / 2.0);
}

}  // namespace dalu::tools
