/*
 * Computes the pixel geometry of a chart with labels on up to three sides, and the numbers and
 * texts drawn in it. LayOutChart comes first: its result feeds LabelGridPoint and CaptionAnchor,
 * whose points then go into LabelRect and CaptionTopLeft to place the actual boxes. LabelText and
 * PixelOf stand apart from the layout and limit values to the same signed 16-bit range. The
 * functions share no state, so the caller must pass the same metrics to every step of one layout.
 */
#include "shell/chart_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/float_format.h"

namespace dalu::shell {
namespace {

constexpr double kLowest = -32768;
constexpr double kHighest = 32767;

}  // namespace

TLabelMetrics MakeLabelMetrics(int labelWidth, int labelHeight) {
  return {labelWidth, labelHeight, labelHeight / 2, labelHeight / 2};
}

// MarginX serves for the vertical shift too. That centres a side label on its grid line only
// because MakeLabelMetrics makes both margins half the label height: a label 12 high starts 6
// above the line.
QPoint LabelOffset(TLabelPosition position, const TLabelMetrics& metrics) {
  switch (position) {
    case TLabelPosition::Left:
      return {-metrics.MarginX - metrics.LabelWidth, -metrics.MarginX};
    case TLabelPosition::Right:
      return {metrics.MarginX, -metrics.MarginX};
    case TLabelPosition::Bottom:
      break;
  }
  return {-metrics.LabelWidth / 2, metrics.MarginX};
}

TChartLayout LayOutChart(QSize control, int divWidth, int divHeight, const TLabelMetrics& x,
                         const TLabelMetrics& y1, const TLabelMetrics& y2) {
  TChartLayout layout;
  // At least 1, because both sizes are divisors below.
  layout.DivWidth = std::max(divWidth, 1);
  layout.DivHeight = std::max(divHeight, 1);
  layout.LeftWidth = 2 * y1.MarginX + y1.LabelWidth;
  layout.RightWidth = 2 * y2.MarginX + y2.LabelWidth;
  // Room for a Y caption, which CaptionTopLeft starts one and a half label heights above the top
  // grid line.
  layout.TopHeight = y1.LabelHeight / 2 + y1.LabelHeight + y1.MarginY;
  layout.BottomHeight = 2 * x.MarginY + 2 * x.LabelHeight;

  // One division is kept even when the control is too small for it; the diagram then reaches
  // beyond the control.
  const int width =
      std::max(control.width() - layout.LeftWidth - layout.RightWidth, layout.DivWidth);
  const int height =
      std::max(control.height() - layout.TopHeight - layout.BottomHeight, layout.DivHeight);
  // Integer division drops the incomplete division: 205 pixels at 20 per division give 10
  // divisions and a diagram 200 wide.
  layout.DivCountX = width / layout.DivWidth;
  layout.DivCountY = height / layout.DivHeight;
  layout.DiagramWidth = layout.DivCountX * layout.DivWidth;
  layout.DiagramHeight = layout.DivCountY * layout.DivHeight;

  // Measured up from the bottom edge, so the height lost to rounding ends up above the diagram.
  // The extra pixel is the closing grid line.
  const int top = control.height() - (layout.DiagramHeight + 1) - layout.BottomHeight;
  layout.Diagram = QRect(layout.LeftWidth, top, layout.DiagramWidth + 1, layout.DiagramHeight + 1);
  return layout;
}

QPoint LabelGridPoint(const TChartLayout& layout, TLabelPosition position, int index) {
  const int top = layout.Diagram.top();
  // Index 0 is the bottom line, since y grows downwards: with 8 divisions of 20, index 0 lies at
  // top + 160 and index 8 at top.
  const int rowY = top + (layout.DivCountY - index) * layout.DivHeight;
  switch (position) {
    case TLabelPosition::Left:
      return {layout.LeftWidth, rowY};
    case TLabelPosition::Right:
      return {layout.LeftWidth + layout.DiagramWidth, rowY};
    case TLabelPosition::Bottom:
      break;
  }
  return {layout.LeftWidth + index * layout.DivWidth, top + layout.DiagramHeight};
}

QRect LabelRect(TLabelPosition position, QPoint gridPoint, const TLabelMetrics& metrics) {
  return {gridPoint + LabelOffset(position, metrics),
          QSize(metrics.LabelWidth, metrics.LabelHeight)};
}

QPoint CaptionAnchor(const TChartLayout& layout, TLabelPosition position) {
  if (position != TLabelPosition::Bottom) return LabelGridPoint(layout, position, layout.DivCountY);
  return {layout.DiagramWidth / 2 + layout.LeftWidth, layout.Diagram.top() + layout.DiagramHeight};
}

QPoint CaptionTopLeft(TLabelPosition position, QPoint anchor, QSize caption,
                      const TLabelMetrics& metrics) {
  if (position == TLabelPosition::Bottom)
    return {anchor.x() - caption.width() / 2, anchor.y() + metrics.MarginY + metrics.LabelHeight};

  const int top = anchor.y() - (metrics.LabelHeight / 2 + metrics.LabelHeight);
  // A caption narrower than the labels sits at their edge next to the diagram; a wider one starts
  // at their outer edge and runs inwards over it. On the left, with anchor 40, margin 6 and label
  // width 28, the labels span 6 to 34: a caption 20 wide starts at 14, one 50 wide at 6.
  const bool narrower = caption.width() < metrics.LabelWidth;
  if (position == TLabelPosition::Left) {
    const int labelsEnd = anchor.x() - metrics.MarginX;
    const int labelsStart = labelsEnd - metrics.LabelWidth;
    return {narrower ? labelsEnd - caption.width() : labelsStart, top};
  }
  const int labelsStart = anchor.x() + metrics.MarginX;
  const int labelsEnd = labelsStart + metrics.LabelWidth;
  return {narrower ? labelsStart : labelsEnd - caption.width(), top};
}

std::string LabelText(double value, std::string_view format) {
  return rtl::FormatFloat(format, std::clamp(value, kLowest, kHighest));
}

std::optional<int> PixelOf(double value, double origin, double pixelValue) {
  if (!std::isfinite(value)) return std::nullopt;
  const double pixels = (value - origin) / pixelValue;
  // Only zero over zero ends here. Any other value over a zero pixelValue gives an infinity, which
  // the clamp below turns into a limit. The clamp must precede the cast, as converting an
  // out-of-range double to int is undefined.
  if (std::isnan(pixels)) return std::nullopt;
  // nearbyint rounds halves to even in the default rounding mode, as
  // rtl::RoundHalfEven does, but without branches: a noisy trace of many
  // thousand points made those the largest cost of a repaint.
  return static_cast<int>(std::nearbyint(std::clamp(pixels, kLowest, kHighest)));
}

}  // namespace dalu::shell
