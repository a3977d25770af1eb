#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace dalu::shell {

// Where an axis's value labels stand beside the plotting area.
enum class TLabelPosition { Left = 0, Right = 1, Bottom = 3 };

// One axis's label cell as measured in the chart's font: LabelWidth is the
// width of the axis's digit count in zeros, LabelHeight the height of "0",
// and both margins are half a label height.
struct TLabelMetrics {
  int LabelWidth = 0;
  int LabelHeight = 0;
  int MarginX = 0;
  int MarginY = 0;
};
TLabelMetrics MakeLabelMetrics(int labelWidth, int labelHeight);

// Where a label's top-left corner lies relative to its grid point.
QPoint LabelOffset(TLabelPosition position, const TLabelMetrics& metrics);

// The chart's layout for one control size: the margins that the labels
// need, the plotting area shrunk to whole divisions, and where that area
// lies in the control (on the bottom margin, after the left margin; spare
// space goes to the right and the top). The area is one pixel wider and
// higher than its divisions so that the closing grid lines fit.
struct TChartLayout {
  int DivWidth = 1;
  int DivHeight = 1;
  int LeftWidth = 0;
  int RightWidth = 0;
  int TopHeight = 0;
  int BottomHeight = 0;
  int DiagramWidth = 0;
  int DiagramHeight = 0;
  int DivCountX = 0;
  int DivCountY = 0;
  QRect Diagram;
};

TChartLayout LayOutChart(QSize control, int divWidth, int divHeight, const TLabelMetrics& x,
                         const TLabelMetrics& y1, const TLabelMetrics& y2);

// The grid point of label `index` of an axis (0 at the origin) in control
// coordinates, and the cell the label fills there.
QPoint LabelGridPoint(const TChartLayout& layout, TLabelPosition position, int index);
QRect LabelRect(TLabelPosition position, QPoint gridPoint, const TLabelMetrics& metrics);

// An axis caption's anchor, and where a caption of the given size is put
// against it: the X caption centred below the X labels, a Y caption above
// the area's top corner on its side, lined up with its axis's labels.
QPoint CaptionAnchor(const TChartLayout& layout, TLabelPosition position);
QPoint CaptionTopLeft(TLabelPosition position, QPoint anchor, QSize caption,
                      const TLabelMetrics& metrics);

// A label's text: the value limited to -32768 ... 32767, then formatted by
// the axis's float pattern.
std::string LabelText(double value, std::string_view format);

// A value on an axis as a pixel count from the axis's origin: the nearest
// integer (halves to even) of (value - origin) / pixelValue, limited to
// -32768 ... 32767. A value that is not finite, or a quotient that is not a
// number (a zero pixel value at the origin), has no pixel.
std::optional<int> PixelOf(double value, double origin, double pixelValue);

}  // namespace dalu::shell
