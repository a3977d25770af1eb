/*
 * Checks the chart's layout arithmetic on bare numbers, without a widget or a font. Label metrics
 * built from a width and a height go into LayOutChart together with the control size; the
 * resulting grid then feeds LabelGridPoint and LabelRect for the axis labels, and CaptionAnchor
 * and CaptionTopLeft for the captions. The last two tests cover the conversions from a value to
 * label text and to a pixel, both of which end in the signed 16-bit range. The tests share nothing
 * but the two constant metrics.
 */
#include "shell/chart_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dalu::shell {
namespace {

// Six zeros 42 pixels wide, a label 17 high: margins of 8.
const TLabelMetrics kSixDigits = MakeLabelMetrics(42, 17);
// The margin comes from the height, not the width: 17 gives 8 here too, so the side with these
// labels takes 2 x 8 + 100 = 116. A height of 30 gives 15.
const TLabelMetrics kWideLabels = MakeLabelMetrics(100, 17);

struct LayoutCase {
  const char* name;
  QSize control;
  TLabelMetrics x, y1, y2;
  int divCountX, divCountY;
  QRect diagram;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class ChartLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(ChartLayoutTable, WholeDivisionsOnTheBottomMarginWithSpareSpaceRightAndTop) {
  const LayoutCase& c = GetParam();
  const TChartLayout layout = LayOutChart(c.control, 50, 40, c.x, c.y1, c.y2);
  EXPECT_EQ(layout.DivCountX, c.divCountX);
  EXPECT_EQ(layout.DivCountY, c.divCountY);
  EXPECT_EQ(layout.Diagram, c.diagram);

  // n divisions need n + 1 grid lines, so the rectangle is one pixel larger than the divisions: 9
  // x 50 = 450, and 451 wide.
  EXPECT_EQ(layout.DiagramWidth, 50 * layout.DivCountX);
  EXPECT_EQ(layout.DiagramHeight, 40 * layout.DivCountY);
  EXPECT_EQ(layout.Diagram.size(), QSize(layout.DiagramWidth + 1, layout.DiagramHeight + 1));
  EXPECT_EQ(layout.Diagram.left(), layout.LeftWidth);
  // QRect::bottom() is the last row inside, hence the + 1: 69 + 281 = 350, and 50 below it make
  // 400.
  EXPECT_EQ(layout.Diagram.bottom() + 1 + layout.BottomHeight, c.control.height());
  const int spareRight = c.control.width() - layout.RightWidth - (layout.Diagram.right() + 1);
  const int spareTop = layout.Diagram.top() - layout.TopHeight;
  // A single division is kept even where it does not fit, so a negative rest is accepted there: 40
  // wide gives 40 - 58 - 109 = -127. Otherwise -1 is the least, when the closing line takes a
  // margin pixel.
  if (c.divCountX > 1 || spareRight >= 0) {
    EXPECT_GE(spareRight, -1);
    EXPECT_LT(spareRight, 50);
  }
  if (c.divCountY > 1 || spareTop >= 0) {
    EXPECT_GE(spareTop, -1);
    EXPECT_LT(spareTop, 40);
  }
}

// Margins with six digits: left and right 2 x 8 + 42 = 58, top 8 + 17 + 8 =
// 33, bottom 2 x 8 + 2 x 17 = 50.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ChartLayoutTable,
    testing::Values(
        // 484 x 317 free: 9 x 7 divisions, top 400 - 281 - 50.
        LayoutCase{"Size600x400",
                   {600, 400},
                   kSixDigits,
                   kSixDigits,
                   kSixDigits,
                   9,
                   7,
                   {58, 69, 451, 281}},
        // Exactly 10 x 8 divisions free: the closing grid lines take the
        // first pixel of the right and the top margin.
        LayoutCase{
            "Exact", {616, 403}, kSixDigits, kSixDigits, kSixDigits, 10, 8, {58, 32, 501, 321}},
        // One pixel less on each side: a division less on both axes.
        LayoutCase{
            "OneShort", {615, 402}, kSixDigits, kSixDigits, kSixDigits, 9, 7, {58, 71, 451, 281}},
        // Wider Y1 labels widen the left margin only.
        LayoutCase{
            "WideY1", {600, 400}, kSixDigits, kWideLabels, kSixDigits, 8, 7, {116, 69, 401, 281}},
        LayoutCase{
            "WideY2", {600, 400}, kSixDigits, kSixDigits, kWideLabels, 8, 7, {58, 69, 401, 281}},
        // Taller X labels take a division off the height.
        LayoutCase{"TallX",
                   {600, 400},
                   MakeLabelMetrics(42, 30),
                   kSixDigits,
                   kSixDigits,
                   9,
                   6,
                   {58, 69, 451, 241}},
        // Too small: one division each way all the same, reaching out of the
        // control at the top.
        LayoutCase{"Tiny", {40, 30}, kSixDigits, kSixDigits, kSixDigits, 1, 1, {58, -61, 51, 41}},
        LayoutCase{"Large",
                   {1920, 1080},
                   kSixDigits,
                   kSixDigits,
                   kSixDigits,
                   36,
                   24,
                   {58, 69, 1801, 961}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A width of 0 and a height of -5 both become 1, so the free space is not divided by zero; each
// free pixel is then a division, 84 across and 67 down.
TEST(ChartLayout, DivisionsBelowOnePixelCountAsOne) {
  const TChartLayout layout = LayOutChart({200, 150}, 0, -5, kSixDigits, kSixDigits, kSixDigits);
  EXPECT_EQ(layout.DivWidth, 1);
  EXPECT_EQ(layout.DivHeight, 1);
  EXPECT_EQ(layout.DivCountX, 200 - 116);
  EXPECT_EQ(layout.DivCountY, 150 - 83);
}

TEST(ChartLayout, LabelsSitAtTheGridLines) {
  const TChartLayout layout = LayOutChart({600, 400}, 50, 40, kSixDigits, kSixDigits, kSixDigits);
  // The lowest grid line, 69 + 280 = 349; index 0 starts there and higher indices go up.
  const int bottom = layout.Diagram.top() + layout.DiagramHeight;
  for (int i = 0; i <= layout.DivCountY; ++i) {
    SCOPED_TRACE(i);
    const int lineY = bottom - i * 40;
    const QRect y1 = LabelRect(TLabelPosition::Left,
                               LabelGridPoint(layout, TLabelPosition::Left, i), kSixDigits);
    const QRect y2 = LabelRect(TLabelPosition::Right,
                               LabelGridPoint(layout, TLabelPosition::Right, i), kSixDigits);
    // An odd height of 17 leaves 8 rows on either side of the line. The right labels count their
    // margin from the last grid line at 508, not from the pixel after it.
    EXPECT_EQ(y1, QRect(58 - 8 - 42, lineY - 8, 42, 17));
    EXPECT_EQ(y2, QRect(58 + 450 + 8, lineY - 8, 42, 17));
  }
  for (int i = 0; i <= layout.DivCountX; ++i) {
    SCOPED_TRACE(i);
    const QRect x = LabelRect(TLabelPosition::Bottom,
                              LabelGridPoint(layout, TLabelPosition::Bottom, i), kSixDigits);
    EXPECT_EQ(x, QRect(58 + i * 50 - 21, bottom + 8, 42, 17));
  }
}

struct CaptionCase {
  const char* name;
  TLabelPosition position;
  int captionWidth;
  QPoint topLeft;
};
void PrintTo(const CaptionCase& c, std::ostream* out) { *out << c.name; }

class CaptionPlacement : public testing::TestWithParam<CaptionCase> {};

// Anchors: X (58 + 225, 69 + 280), Y1 (58, 69), Y2 (508, 69); Y captions
// stand 8 + 17 above their anchor, the X caption 8 + 17 below.
TEST_P(CaptionPlacement, AgainstItsAnchor) {
  const CaptionCase& c = GetParam();
  const TChartLayout layout = LayOutChart({600, 400}, 50, 40, kSixDigits, kSixDigits, kSixDigits);
  const QPoint anchor = CaptionAnchor(layout, c.position);
  EXPECT_EQ(CaptionTopLeft(c.position, anchor, {c.captionWidth, 17}, kSixDigits), c.topLeft);
}

// At a width of 42 both rules for Y1 agree: ending at 50 and starting at 8 are the same place. At
// 120 on Y2 the caption ends at 516 + 42 = 558 and starts at 438, over the grid.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionPlacement,
    testing::Values(CaptionCase{"XCentred", TLabelPosition::Bottom, 60, {283 - 30, 349 + 25}},
                    // Narrower than the labels: ends where they end (left), starts where
                    // they start (right).
                    CaptionCase{"Y1Narrow", TLabelPosition::Left, 30, {50 - 30, 69 - 25}},
                    CaptionCase{"Y2Narrow", TLabelPosition::Right, 30, {516, 69 - 25}},
                    // As wide or wider: from the labels' outer edge, over the area.
                    CaptionCase{"Y1Wide", TLabelPosition::Left, 120, {8, 44}},
                    CaptionCase{"Y1AsWide", TLabelPosition::Left, 42, {8, 44}},
                    CaptionCase{"Y2Wide", TLabelPosition::Right, 120, {516 + 42 - 120, 44}}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

// The clamp comes first, so 1e300 still has a text. A small negative that rounds to zero shows no
// minus sign, and 2.675 gives 2.68 although the nearest double lies just below it.
TEST(ChartLabelText, ClampedToSixteenBitsThenFormatted) {
  struct {
    double value;
    const char* format;
    const char* text;
  } const cases[] = {
      {100000, "0.00", "32767.00"},    {-100000, "0.00", "-32768.00"},
      {32767.004, "0.00", "32767.00"}, {-32768, "0.00", "-32768.00"},
      {1.5, "0.00", "1.50"},           {-0.004, "0.00", "0.00"},
      {12.5, "0.###", "12.5"},         {2.675, "0.00", "2.68"},
      {1e300, "0", "32767"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LabelText(c.value, c.format), c.text) << c.value << " " << c.format;
}

// The pixel is (value - origin) / pixelValue: 1.25 / 0.5 = 2.5 goes to 2 and 1.75 / 0.5 = 3.5 to
// 4. Values and origins that are themselves not finite have no pixel, nor has 0 / 0; 1e308 -
// -1e308 overflows to infinity but is clamped to 32767.
TEST(ChartPixelOf, NearestPixelHalvesToEvenWithinSixteenBits) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct {
    double value, origin, pixelValue;
    std::optional<int> pixel;
  } const cases[] = {
      {1.0, 0, 0.02, 50},
      {0.5, -0.5, 0.025, 40},
      {1.25, 0, 0.5, 2},
      {1.75, 0, 0.5, 4},
      {-1.25, 0, 0.5, -2},
      {1.3, 0, 0.5, 3},
      {-1.3, 0, 0.5, -3},
      {1e9, 0, 0.02, 32767},
      {-1e9, 0, 0.02, -32768},
      {1e308, -1e308, 1e-10, 32767},
      // A zero division value: only the origin itself has no pixel.
      {1, 0, 0, 32767},
      {-1, 0, 0, -32768},
      {0, 0, 0, std::nullopt},
      {nan, 0, 0.02, std::nullopt},
      {inf, 0, 0.02, std::nullopt},
      {-inf, 0, 0.02, std::nullopt},
      {1, nan, 0.02, std::nullopt},
      {1, 0, nan, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PixelOf(c.value, c.origin, c.pixelValue), c.pixel)
        << c.value << " " << c.origin << " " << c.pixelValue;
}

}  // namespace
}  // namespace dalu::shell
