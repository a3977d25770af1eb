#pragma once

#include <string>

namespace dalu::tools {

// The fixed-point text of the scale, offset and time edits: 2 decimals,
// the scientific form beyond `precision` significant digits.
std::string FixedText(double value, int precision);

// A value axis fitted to a range of values.
struct TAxisFit {
  double perDivision = 1.0;
  double origin = 0.0;
};
// About 5 % margin below the trace, which fills the height. A flat trace
// at a small value (|value| < 1) gets |value| per division.
TAxisFit ComputeRange(double maximum, double minimum, int divisions);

enum TAxisIndex { kAxisX = 0, kAxisY1 = 1, kAxisY2 = 2 };

// The chart's view: value per division and origin (value at the left or
// bottom edge) of the time axis and the two value axes, with the division
// counts that fit the chart.
struct TOsciView {
  static constexpr double kMinPerDivision = 0.01;
  static constexpr double kMaxValue = 32767.0;

  double perDivision[3] = {1.0, 1.0, 1.0};
  double origin[3] = {0.0, 0.0, 0.0};
  int divCountX = 10;
  int divCountY = 8;

  int DivCount(int axis) const { return axis == kAxisX ? divCountX : divCountY; }
  // Halves every value per division about the centre; false (nothing
  // changed) when one would go below 0.01.
  bool ZoomIn();
  // Doubles them; false when a value or a visible span would reach 32767.
  bool ZoomOut();
  // origin = -(offset + divisions x value per division / 2): the offset is
  // the negated value at the vertical centre.
  double OriginOfOffset(double offset, int axis) const;
  double OffsetOfOrigin(int axis) const;
};

}  // namespace dalu::tools
