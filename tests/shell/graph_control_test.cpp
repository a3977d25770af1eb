/*
 * Drives a whole TGraphControl with real widgets: geometry, label texts, traces and the mouse.
 * Trace tests set properties on a 600 x 400 chart, render it to an image and read single pixels,
 * where y counts up from the bottom grid line. Table sources count how often the diagram asks for
 * a point, which shows where a trace ended. Drag tests put FakePointer in place of the screen's
 * pointer, so Use comes before the first event of a drag. Handlers on the chart record the new
 * origins and the positions shown.
 */
#include "shell/graph_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/float_format.h"
#include "shell/diagram.h"
#include "tests/shell/chart_fixture.h"
#include "tests/support/screenshot.h"

namespace dalu::shell {
namespace {

using test::kBlue;
using test::kRed;
using test::Render;
using test::Rgb;
using test::TTableSource;

// In grid-line order: bottom to top on the Y axes, left to right on X.
std::vector<std::string> Texts(const TLabelDescriptor& labels) {
  std::vector<std::string> texts;
  for (const QLabel* label : labels.Labels()) texts.push_back(label->text().toStdString());
  return texts;
}

// How many of the axis's labels span the line (horizontal: y, vertical: x).
int LabelsAcross(const TLabelDescriptor& labels, int line, bool horizontal) {
  int count = 0;
  for (const QLabel* label : labels.Labels()) {
    const QRect cell = label->geometry();
    // Along Y the whole height of the label counts; along X the centre may be one pixel off, since
    // a label of even width has no middle pixel.
    if (horizontal)
      count += cell.top() <= line && line <= cell.bottom();
    else
      count += std::abs(cell.left() + cell.width() / 2 - line) <= 1;
  }
  return count;
}

class Chart : public testing::Test {
protected:
  // A resize of a hidden widget is delivered when it is shown, so show() is needed before the
  // layout is read.
  void SetUp() override {
    chart.resize(600, 400);
    chart.show();
  }

  TGraphControl chart;
};

struct ChartSize {
  QSize size;
  int digits;
};
void PrintTo(const ChartSize& c, std::ostream* out) {
  *out << c.size.width() << "x" << c.size.height() << " with " << c.digits << " digits";
}

// Not the Chart fixture, because each case brings its own size.
class ChartLayoutOnScreen : public testing::TestWithParam<ChartSize> {};

TEST_P(ChartLayoutOnScreen, LabelsAtEveryGridLineAndCaptionsAtTheirAnchors) {
  TGraphControl chart;
  chart.resize(GetParam().size);
  chart.show();
  // With the default digits the setters stay untouched, so the layout of a freshly built chart is
  // checked as well.
  if (GetParam().digits != TLabelDescriptor::kDefaultDigits) {
    chart.SetLabDigitsX(GetParam().digits);
    chart.SetLabDigitsY1(GetParam().digits);
    chart.SetLabDigitsY2(GetParam().digits);
  }
  chart.SetCaptionX("Time [ms]");
  chart.SetCaptionY1("Position [mm]");
  chart.SetCaptionY2("V");

  const TChartLayout& layout = chart.Layout();
  const TLabelDescriptor& y1 = chart.Labels(TAxis::Y1);
  const TLabelDescriptor& y2 = chart.Labels(TAxis::Y2);
  const TLabelDescriptor& x = chart.Labels(TAxis::X);
  // Labels stop growing at 20 digits: 25 measure like 20.
  const int zeros = std::min(GetParam().digits, 20);
  EXPECT_EQ(y1.LabelWidth(), QFontMetrics(chart.font()).horizontalAdvance(QString(zeros, '0')));
  EXPECT_EQ(chart.LeftWidth(), 2 * y1.MarginX() + y1.LabelWidth());

  const QRect diagram = chart.Diagram()->geometry();
  EXPECT_EQ(diagram, layout.Diagram);
  // The rectangle includes the closing grid line, so the divisions fill one pixel less than its
  // size.
  EXPECT_EQ((diagram.width() - 1) % 50, 0);
  EXPECT_EQ((diagram.height() - 1) % 40, 0);
  EXPECT_EQ(chart.DivCountX(), (diagram.width() - 1) / 50);
  EXPECT_EQ(chart.DivCountY(), (diagram.height() - 1) / 40);
  EXPECT_EQ(diagram.left(), chart.LeftWidth());
  EXPECT_EQ(diagram.bottom() + 1 + chart.BottomHeight(), chart.height());
  // The closing grid line may take the first pixel of the margin; counted from that line, the rest
  // runs from 0 to less than one division.
  const int spareRight = chart.width() - chart.RightWidth() - diagram.right();
  const int spareTop = diagram.top() - chart.TopHeight() + 1;
  EXPECT_TRUE(spareRight >= 0 && spareRight < 50) << spareRight;
  EXPECT_TRUE(spareTop >= 0 && spareTop < 40) << spareTop;

  ASSERT_EQ(y1.Labels().size(), static_cast<std::size_t>(chart.DivCountY() + 1));
  ASSERT_EQ(y2.Labels().size(), static_cast<std::size_t>(chart.DivCountY() + 1));
  ASSERT_EQ(x.Labels().size(), static_cast<std::size_t>(chart.DivCountX() + 1));
  for (int i = 0; i <= chart.DivCountY(); ++i) {
    const int lineY = diagram.bottom() - i * 40;
    EXPECT_EQ(LabelsAcross(y1, lineY, true), 1) << "Y1 at " << lineY;
    EXPECT_EQ(LabelsAcross(y2, lineY, true), 1) << "Y2 at " << lineY;
  }
  for (int i = 0; i <= chart.DivCountX(); ++i) {
    const int lineX = diagram.left() + i * 50;
    EXPECT_EQ(LabelsAcross(x, lineX, false), 1) << "X at " << lineX;
  }
  for (const TLabelDescriptor* axis : {&x, &y1, &y2}) {
    for (const QLabel* label : axis->Labels()) {
      // The frame itself is left out: labels may touch it but not reach the trace area.
      EXPECT_FALSE(label->geometry().intersects(diagram.adjusted(1, 1, -1, -1)));
    }
  }
  // The last column of a Y1 label stands one before the margin: with a grid at 58 and a margin of
  // 8, right() is 49. Y2 counts from the last grid line, so 508 gives 516.
  for (const QLabel* label : y1.Labels())
    EXPECT_EQ(label->geometry().right() + 1, diagram.left() - y1.MarginX());
  for (const QLabel* label : y2.Labels())
    EXPECT_EQ(label->geometry().left(), diagram.right() + y2.MarginX());

  const QRect captionX = x.Caption()->geometry();
  EXPECT_LE(std::abs(captionX.center().x() - x.Anchor().x()), 1);
  // The caption follows directly below the label row, with no second margin between.
  EXPECT_EQ(captionX.top(), x.Anchor().y() + x.MarginY() + x.LabelHeight());
  EXPECT_GT(captionX.top(), x.Labels().front()->geometry().bottom());
  EXPECT_LE(captionX.bottom(), chart.height() - 1);
  const QRect captionY1 = y1.Caption()->geometry();
  const QRect captionY2 = y2.Caption()->geometry();
  EXPECT_EQ(y1.Anchor(), diagram.topLeft());
  EXPECT_EQ(y2.Anchor(), QPoint(diagram.right(), diagram.top()));
  for (const QRect& caption : {captionY1, captionY2}) {
    // One and a half label heights up: half for the top label, centred on the line, and a full one
    // for the caption itself. With 17 this is 8 + 17 = 25.
    EXPECT_EQ(caption.top(), diagram.top() - y1.LabelHeight() / 2 - y1.LabelHeight());
    EXPECT_LT(caption.bottom(), y1.Labels().back()->geometry().top());
  }
  // A caption narrower than its labels lines up with their inner end, a
  // wider one starts (Y1) or ends (Y2) at their outer edge.
  const QRect y1Cell = y1.Labels().front()->geometry();
  const QRect y2Cell = y2.Labels().front()->geometry();
  if (captionY1.width() < y1.LabelWidth())
    EXPECT_EQ(captionY1.right(), y1Cell.right());
  else
    EXPECT_EQ(captionY1.left(), y1Cell.left());
  if (captionY2.width() < y2.LabelWidth())
    EXPECT_EQ(captionY2.left(), y2Cell.left());
  else
    EXPECT_EQ(captionY2.right(), y2Cell.right());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartLayoutOnScreen,
                         testing::Values(ChartSize{{600, 400}, 6}, ChartSize{{800, 600}, 6},
                                         ChartSize{{457, 333}, 6}, ChartSize{{1200, 300}, 6},
                                         ChartSize{{600, 400}, 9}, ChartSize{{800, 600}, 25}),
                         [](const testing::TestParamInfo<ChartSize>& info) {
                           // googletest takes only letters, digits and underscores in a case name,
                           // and the names must differ; this gives 600x400Digits6.
                           const ChartSize& c = info.param;
                           return std::to_string(c.size.width()) + "x" +
                                  std::to_string(c.size.height()) + "Digits" +
                                  std::to_string(c.digits);
                         });

TEST_F(Chart, ChangedDigitsRemeasureAndLayOutAgain) {
  const int before = chart.LeftWidth();
  chart.SetLabDigitsY1(10);
  const QFontMetrics metrics(chart.font());
  EXPECT_EQ(chart.LabDigitsY1(), 10);
  EXPECT_EQ(chart.Labels(TAxis::Y1).LabelWidth(), metrics.horizontalAdvance("0000000000"));
  // Both margins on the side of the labels cancel out, leaving only the extra width of the digits.
  EXPECT_EQ(chart.LeftWidth() - before,
            metrics.horizontalAdvance("0000000000") - metrics.horizontalAdvance("000000"));
  EXPECT_EQ(chart.Diagram()->x(), chart.LeftWidth());
  EXPECT_EQ(chart.Labels(TAxis::Y1).Labels().size(),
            static_cast<std::size_t>(chart.DivCountY() + 1));
}

TEST_F(Chart, FontChangeLaysOutAgain) {
  QFont larger = chart.font();
  larger.setPointSize(larger.pointSize() * 2);
  chart.setFont(larger);
  EXPECT_EQ(chart.Labels(TAxis::X).LabelWidth(), QFontMetrics(larger).horizontalAdvance("000000"));
  // One text height is for the labels and one for the caption below them.
  EXPECT_EQ(chart.BottomHeight(),
            2 * chart.Labels(TAxis::X).MarginY() + 2 * QFontMetrics(larger).height());
}

TEST_F(Chart, ConstructedWithTheDefaults) {
  EXPECT_EQ(chart.DivWidth(), 50);
  EXPECT_EQ(chart.DivHeigth(), 40);
  for (TAxis axis : {TAxis::X, TAxis::Y1, TAxis::Y2}) {
    EXPECT_EQ(chart.Origin(axis), 0);
    EXPECT_EQ(chart.DivValue(axis), 1.0);
    EXPECT_EQ(chart.LabDigits(axis), 6);
    EXPECT_EQ(chart.LabFormat(axis), "0.00");
  }
  // One division's value spread over its pixels; traces and pans both work in these steps.
  EXPECT_DOUBLE_EQ(chart.PixelValueX(), 1.0 / 50);
  EXPECT_DOUBLE_EQ(chart.PixelValueY1(), 1.0 / 40);
  EXPECT_EQ(chart.Labels(TAxis::X).Position(), TLabelPosition::Bottom);
  EXPECT_EQ(chart.Labels(TAxis::Y1).Position(), TLabelPosition::Left);
  EXPECT_EQ(chart.Labels(TAxis::Y2).Position(), TLabelPosition::Right);
  EXPECT_EQ(chart.Diagram()->cursor().shape(), Qt::CrossCursor);
  EXPECT_FALSE(chart.InfoLabel()->autoFillBackground());
}

TEST_F(Chart, LabelTextsFollowOriginsDivisionValuesAndFormats) {
  chart.SetOriginX(10);
  chart.SetDivValueX(2.5);
  chart.SetOriginY1(100000);
  chart.SetOriginY2(-100000);
  // Painting asks for the labels to be updated, so the texts are read after it.
  Render(chart);
  std::vector<std::string> x = Texts(chart.Labels(TAxis::X));
  // The label count depends on the font, so only the first three are compared: 10 + i * 2.5.
  x.resize(3);
  EXPECT_EQ(x, (std::vector<std::string>{"10.00", "12.50", "15.00"}));
  // 100000 and the steps above it are all beyond 16 bits and read the same.
  for (const std::string& text : Texts(chart.Labels(TAxis::Y1))) EXPECT_EQ(text, "32767.00");
  for (const std::string& text : Texts(chart.Labels(TAxis::Y2))) EXPECT_EQ(text, "-32768.00");

  chart.SetLabFormatX("0.###");
  chart.SetOriginY2(-1);
  chart.SetDivValueY2(0.5);
  Render(chart);
  x = Texts(chart.Labels(TAxis::X));
  x.resize(3);
  EXPECT_EQ(x, (std::vector<std::string>{"10", "12.5", "15"}));
  std::vector<std::string> y2 = Texts(chart.Labels(TAxis::Y2));
  y2.resize(4);
  EXPECT_EQ(y2, (std::vector<std::string>{"-1.00", "-0.50", "0.00", "0.50"}));
  // The top grid line.
  EXPECT_EQ(Texts(chart.Labels(TAxis::Y2)).back(),
            rtl::FormatFloat("0.00", -1 + 0.5 * chart.DivCountY()));
}

TEST_F(Chart, CaptionsColoursAndInfoText) {
  chart.SetCaptionY1("Speed [mm/s]");
  chart.SetCaptionY1Color(kRed);
  chart.SetCaptionY2Color(kBlue);
  EXPECT_EQ(chart.CaptionY1(), "Speed [mm/s]");
  EXPECT_EQ(chart.Labels(TAxis::Y1).Caption()->palette().color(QPalette::WindowText),
            QColor(255, 0, 0));
  EXPECT_EQ(chart.Labels(TAxis::Y2).Caption()->palette().color(QPalette::WindowText),
            QColor(0, 0, 255));
  EXPECT_EQ(chart.CaptionY2Color(), kBlue);

  chart.SetInfoLabelText("Waiting for trigger");
  EXPECT_EQ(chart.InfoLabelText(), "Waiting for trigger");
  // The info label is a child of the diagram, so its geometry compares with rect(), which starts
  // at 0, 0.
  const QRect info = chart.InfoLabel()->geometry();
  const QRect diagram = chart.Diagram()->rect();
  EXPECT_EQ(chart.InfoLabel()->parentWidget(), chart.Diagram());
  EXPECT_LE(std::abs(info.center().x() - diagram.center().x()), 1);
  EXPECT_LE(std::abs(info.center().y() - diagram.center().y()), 1);
  EXPECT_GE(info.width(),
            QFontMetrics(chart.InfoLabel()->font()).horizontalAdvance("Waiting for trigger"));
}

TEST_F(Chart, SourceIndexOutsideOneToFour) {
  TTableSource source({}, kRed);
  for (int index : {0, 5, -1}) {
    try {
      chart.SetGraphObject(index, &source);
      ADD_FAILURE() << index << " accepted";
    } catch (const rtl::Exception& error) {
      EXPECT_EQ(error.Message(), "Index Error");
    }
  }
  for (int index = 1; index <= 4; ++index) {
    // One source may stand in all four places; the chart keeps the address it was given and the
    // test keeps the object.
    chart.SetGraphObject(index, &source);
    EXPECT_EQ(chart.GraphObject(index), &source);
  }
}

TEST_F(Chart, DivisionsBelowOnePixelAreKeptAtOne) {
  chart.SetDivWidth(0);
  chart.SetDivHeigth(-3);
  EXPECT_EQ(chart.DivWidth(), 1);
  EXPECT_EQ(chart.DivHeigth(), 1);
  EXPECT_EQ(chart.DivCountX(), chart.DiagramWidth());
  EXPECT_DOUBLE_EQ(chart.PixelValueX(), 1.0);
  chart.SetDivWidth(25);
  EXPECT_DOUBLE_EQ(chart.PixelValueX(), 1.0 / 25);
  EXPECT_EQ(chart.DiagramWidth() % 25, 0);
}

// Traces: 600 x 400 gives a grid of 450 x 280 pixels; one X division (50
// pixels) is 1.0 and one Y division (40 pixels) 1.0 unless a test says.
double Level(int) { return 2.5; }  // 100 pixels up on Y1 (not on a grid line)

TEST_F(Chart, TracesScaledOnTheirOwnAxis) {
  TTableSource y1(test::Samples(10, 1.0, Level), kRed);
  TTableSource y2(test::Samples(10, 1.0, [](int) { return 2.0; }), kBlue, true);
  chart.SetOriginY2(1);
  chart.SetDivValueY2(2);  // (2 - 1) / (2 / 40) = 20 pixels up
  chart.SetGraphObject(1, &y1);
  chart.SetGraphObject(3, &y2);
  const QImage image = Render(chart);
  // 1 and 449 are the columns just inside the frame at 0 and 450.
  for (int x : {1, 25, 449}) {
    EXPECT_EQ(test::DiagramPixel(image, chart, x, 100), Rgb(kRed)) << x;
    EXPECT_EQ(test::DiagramPixel(image, chart, x, 20), Rgb(kBlue)) << x;
  }
  // The rows beside each trace are white, so a trace is one pixel thick. 80 is where the second
  // would lie on Y1's scale: 2.0 / (1 / 40).
  for (int y : {99, 101, 19, 21, 80})
    EXPECT_EQ(test::DiagramPixel(image, chart, 25, y), qRgb(255, 255, 255)) << y;
}

TEST_F(Chart, InactiveOrAtOnceInvalidSourcesDrawNothing) {
  TTableSource inactive(test::Samples(10, 1.0, Level), kRed);
  inactive.SetActive(false);
  TTableSource empty({}, kRed);
  chart.SetGraphObject(1, &inactive);
  chart.SetGraphObject(2, &empty);
  const QImage image = Render(chart);
  EXPECT_EQ(test::CountInside(image, chart, kRed), 0);
  // An inactive source is passed over without a question; an active one has to be asked once to
  // learn that it has no point.
  EXPECT_EQ(inactive.Asked(), 0);
  EXPECT_EQ(empty.Asked(), 1);
}

TEST_F(Chart, DrawingStopsAtTheFirstPointAtOrBeyondTheRightEdge) {
  struct {
    double originX;
    double step;
    int asked;
  } const cases[] = {
      {0, 1.0, 10},   // pixels 0, 50, ..., 450: the edge itself ends it
      {0, 0.5, 19},   // every 25 pixels up to 450
      {2, 0.5, 19},   // starts at the point on the left edge
      {0, 0.98, 11},  // 441 is inside, 490 beyond
  };
  // Points 25 pixels apart reach 450 as the 19th, 18 * 25. From an origin of 2, the four points
  // before the left edge are not counted, or it would be 23. At 49 pixels apart the 10th stands at
  // 441, and the 11th, at 490, is still asked for and ends the trace.
  for (const auto& c : cases) {
    TTableSource source(test::Samples(100, c.step, Level), kRed);
    chart.SetGraphObject(1, &source);
    chart.SetOriginX(c.originX);
    const QImage image = Render(chart);
    EXPECT_EQ(source.Asked(), c.asked) << c.originX << " " << c.step;
    EXPECT_EQ(test::DiagramPixel(image, chart, 440, 100), Rgb(kRed));
  }
}

double NotANumberAtFive(int i) { return i == 5 ? std::numeric_limits<double>::quiet_NaN() : 2.5; }

TEST_F(Chart, ANonFinitePointEndsItsTrace) {
  TTableSource source(test::Samples(10, 1.0, NotANumberAtFive), kRed);
  chart.SetGraphObject(1, &source);
  const QImage image = Render(chart);
  // Points 0 to 4 are finite and number 5 is not: six questions, and the line ends at 4 * 50 =
  // 200, between the two columns checked.
  EXPECT_EQ(source.Asked(), 6);
  EXPECT_EQ(test::DiagramPixel(image, chart, 190, 100), Rgb(kRed));
  EXPECT_NE(test::DiagramPixel(image, chart, 210, 100), Rgb(kRed));
}

TEST_F(Chart, ZeroDivisionValuesPaintWithoutFailing) {
  TTableSource source(test::Samples(10, 1.0, Level), kRed);
  chart.SetGraphObject(1, &source);
  // 2.5 / 0 is clamped to a pixel far above the grid, so nothing shows, but X still advances and
  // all ten points are asked for.
  chart.SetDivValueY1(0);
  QImage image = Render(chart);
  EXPECT_EQ(test::CountInside(image, chart, kRed), 0);  // everything at +32767 pixels
  EXPECT_EQ(source.Asked(), 10);

  TTableSource another(test::Samples(10, 1.0, Level), kRed);
  chart.SetGraphObject(1, &another);
  chart.SetDivValueY1(1);
  chart.SetDivValueX(0);
  image = Render(chart);
  EXPECT_EQ(test::CountInside(image, chart, kRed), 0);
  EXPECT_EQ(another.Asked(), 1);  // the point at the origin has no pixel
}

// X stays at 0, so neither the right edge nor an invalid point can end the trace; without the cap
// the paint would not return.
TEST_F(Chart, ASourceThatNeverAdvancesEndsAtTheCap) {
  TGraphObject source;
  source.SetColor(kRed);
  int asked = 0;
  source.OnGetValue = [&asked](double& x, double& y, bool& valid) {
    ++asked;
    x = 0;
    y = 1;
    valid = true;
  };
  chart.SetGraphObject(2, &source);
  Render(chart);
  EXPECT_EQ(asked, TDiagram::kMostTracePoints);
}

TEST_F(Chart, FrameAndDottedDivisionLines) {
  const QImage image = Render(chart);
  const TDiagram& diagram = *chart.Diagram();
  const int width = diagram.GridWidth();
  const int height = diagram.GridHeight();
  for (QPoint corner : {QPoint(0, 0), QPoint(width, 0), QPoint(0, height), QPoint(width, height)})
    EXPECT_EQ(test::DiagramPixel(image, chart, corner.x(), corner.y()), qRgb(0, 0, 0))
        << corner.x() << "," << corner.y();
  int dots = 0;
  // Counts the black pixels on the first division line. A solid line would pass the upper bound
  // and a missing one would stay under the lower: 210 and 56 for a height of 280.
  for (int y = 1; y < height; ++y) dots += test::DiagramPixel(image, chart, 50, y) == qRgb(0, 0, 0);
  EXPECT_GT(dots, height / 5);
  EXPECT_LT(dots, height * 3 / 4);
  EXPECT_EQ(test::DiagramPixel(image, chart, 51, 1), qRgb(255, 255, 255));
}

// Two traces on one line: AND on the screen (red and blue give black), the
// later colour on a device without raster operations.
TEST_F(Chart, TracesCombineByAndOnRasterDevicesOnly) {
  TTableSource red(test::Samples(10, 1.0, Level), kRed);
  TTableSource blue(test::Samples(10, 1.0, Level), kBlue);
  chart.SetGraphObject(1, &red);
  chart.SetGraphObject(2, &blue);
  const QImage screen = Render(chart);
  EXPECT_EQ(test::DiagramPixel(screen, chart, 25, 100), qRgb(0, 0, 0));

  // The chart rendered onto a recording device, as printing renders it.
  QPicture picture;
  chart.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  QImage printed(chart.size(), QImage::Format_RGB32);
  // A new QImage holds no defined pixels, and DrawChildren alone leaves out the chart's
  // background.
  printed.fill(Qt::white);
  // The painter is a temporary and ends with this statement, before pixels are read.
  QPainter(&printed).drawPicture(0, 0, picture);
  EXPECT_EQ(test::DiagramPixel(printed, chart, 25, 100), Rgb(kBlue));
  EXPECT_EQ(test::DiagramPixel(printed, chart, 0, 0), qRgb(0, 0, 0));
}

TEST_F(Chart, PaintingAsksForTheLabelsAgain) {
  int updates = 0;
  chart.Diagram()->OnUpdateLabels = [&updates] { ++updates; };
  Render(chart);
  EXPECT_EQ(updates, 1);
}

// Mouse: a pointer that can be put back to the drag point (as on X11) or
// cannot (offscreen, Wayland).
class FakePointer : public TScreenPointer {
public:
  explicit FakePointer(bool warps) : warps_(warps) {}
  QPoint Pos() const override { return position; }
  // Records the call even when the pointer stays, so a test can tell that a put was tried.
  void SetPos(QPoint screen) override {
    puts.push_back(screen);
    if (warps_) position = screen;
  }
  QPoint position;
  std::vector<QPoint> puts;

private:
  bool warps_;
};

// The helpers are public because a case of ChartLostDrag calls them from outside the class.
class ChartMouse : public Chart {
public:
  void Use(FakePointer& pointer) {
    pointer_ = &pointer;
    chart.Diagram()->SetScreenPointer(&pointer);
  }
  void Send(QEvent::Type type, QPoint screen, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The pointer moves before the event, since the drag reads its position from the pointer.
    // Without Use there is none to move.
    if (pointer_ != nullptr) pointer_->position = screen;
    test::SendMouse(chart.Diagram(), type, screen, button, buttons);
  }
  void Press(QPoint screen) {
    Send(QEvent::MouseButtonPress, screen, Qt::LeftButton, Qt::LeftButton);
  }
  // A move names no button of its own; the held ones are in the last argument, and that is what
  // tells a drag from a hover.
  void DragTo(QPoint screen) { Send(QEvent::MouseMove, screen, Qt::NoButton, Qt::LeftButton); }
  void HoverAt(QPoint screen) { Send(QEvent::MouseMove, screen, Qt::NoButton, Qt::NoButton); }
  void Release(QPoint screen) {
    Send(QEvent::MouseButtonRelease, screen, Qt::LeftButton, Qt::NoButton);
  }
  QPoint Screen(int x, int y) const { return chart.Diagram()->mapToGlobal(QPoint(x, y)); }

private:
  FakePointer* pointer_ = nullptr;
};

// One drag and the origins it must leave. The moves all count from the press, not from each other:
// 5 and then 10 without putting back is two motions of 5. The change lists hold the origin passed
// to each handler call, and an empty list means the handler must stay silent.
struct DragCase {
  const char* name;
  bool warps;
  std::vector<QPoint> moves;  // screen positions relative to the drag point
  double originX, originY1, originY2;
  std::vector<double> xChanges, y1Changes, y2Changes;
};
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

// ChartMouse already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second one.
class ChartDrag : public ChartMouse, public testing::WithParamInterface<DragCase> {};

// Each motion is measured from where the pointer was left after the last one. In
// BackAndForthNotPutBack it stands at 6, 0 and -4: motions of 6, -6 and -4 pixels move the origin
// by -0.12, 0.12 and 0.08. If the diagram took the put-back for granted, the later moves would
// count from the wrong place.
TEST_P(ChartDrag, PansByTheMotionOfEveryMove) {
  const DragCase& c = GetParam();
  FakePointer pointer(c.warps);
  Use(pointer);
  // Y2 moves twice as far as Y1 for the same pixels: 8 down give 0.2 and 0.4.
  chart.SetDivValueY2(2);
  std::vector<double> xChanges, y1Changes, y2Changes;
  chart.OnOrigXChange = [&](double x) { xChanges.push_back(x); };
  chart.OnOrigY1Change = [&](double y) { y1Changes.push_back(y); };
  chart.OnOrigY2Change = [&](double y) { y2Changes.push_back(y); };

  const QPoint dragPoint = Screen(200, 100);
  Press(dragPoint);
  EXPECT_TRUE(chart.Diagram()->Dragging());
  EXPECT_EQ(chart.Diagram()->DragPoint(), dragPoint);
  EXPECT_EQ(chart.Diagram()->cursor().shape(), Qt::BlankCursor);
  for (QPoint move : c.moves) DragTo(dragPoint + move);
  // At the drag point if the pointer went back, else at the last move, so the release adds no
  // motion.
  Release(pointer.position);

  EXPECT_NEAR(chart.OriginX(), c.originX, 1e-12);
  EXPECT_NEAR(chart.OriginY1(), c.originY1, 1e-12);
  EXPECT_NEAR(chart.OriginY2(), c.originY2, 1e-12);
  // Sizes are compared first, so an extra or a lacking call fails and the loop stays inside both
  // vectors.
  auto near = [](const std::vector<double>& seen, const std::vector<double>& expected) {
    if (seen.size() != expected.size()) return false;
    for (std::size_t i = 0; i < seen.size(); ++i)
      if (std::abs(seen[i] - expected[i]) > 1e-12) return false;
    return true;
  };
  EXPECT_TRUE(near(xChanges, c.xChanges)) << testing::PrintToString(xChanges);
  EXPECT_TRUE(near(y1Changes, c.y1Changes)) << testing::PrintToString(y1Changes);
  EXPECT_TRUE(near(y2Changes, c.y2Changes)) << testing::PrintToString(y2Changes);
  // Every motion put the pointer back to where the drag began.
  for (QPoint put : pointer.puts) EXPECT_EQ(put, dragPoint);
  EXPECT_FALSE(chart.Diagram()->Dragging());
  EXPECT_EQ(chart.Diagram()->cursor().shape(), Qt::CrossCursor);
}

// A pixel is 1/50 on X, 1/40 on Y1 and 2/40 on Y2.
INSTANTIATE_TEST_SUITE_P(
    Moves, ChartDrag,
    testing::Values(
        DragCase{"TenRightInOneMove", true, {{10, 0}}, -0.2, 0, 0, {-0.2}, {}, {}},
        // The pointer went back after 5 pixels (the event of its return
        // comes too), then moved 5 more.
        DragCase{
            "TenRightPutBack", true, {{5, 0}, {0, 0}, {5, 0}}, -0.2, 0, 0, {-0.1, -0.2}, {}, {}},
        DragCase{"TenRightNotPutBack", false, {{5, 0}, {10, 0}}, -0.2, 0, 0, {-0.1, -0.2}, {}, {}},
        DragCase{"EightDown", true, {{0, 8}}, 0, 0.2, 0.4, {}, {0.2}, {0.4}},
        DragCase{"EightDownNotPutBack",
                 false,
                 {{0, 4}, {0, 8}},
                 0,
                 0.2,
                 0.4,
                 {},
                 {0.1, 0.2},
                 {0.2, 0.4}},
        DragCase{"LeftAndUp", true, {{-20, -4}}, 0.4, -0.1, -0.2, {0.4}, {-0.1}, {-0.2}},
        DragCase{"BackAndForthNotPutBack",
                 false,
                 {{6, 0}, {0, 0}, {-4, 0}},
                 0.08,
                 0,
                 0,
                 {-0.12, 0.0, 0.08},
                 {},
                 {}}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST_F(ChartMouse, PositionReadOutWithoutAndDuringADrag) {
  FakePointer pointer(true);
  Use(pointer);
  chart.SetOriginX(1);
  chart.SetOriginY1(-2);
  chart.SetOriginY2(3);
  chart.SetDivValueY2(2);
  std::vector<QPointF> pos1, pos2;
  chart.OnShowPos1 = [&](double x, double y) { pos1.emplace_back(x, y); };
  chart.OnShowPos2 = [&](double x, double y) { pos2.emplace_back(x, y); };
  // The lowest grid line, where the origins of both Y axes lie.
  const int bottom = chart.Diagram()->height() - 1;

  // 100 pixels right and 60 up: x = 3, y1 = -0.5 and y2 = 6.
  HoverAt(Screen(100, bottom - 60));
  ASSERT_EQ(pos1.size(), 1u);
  EXPECT_DOUBLE_EQ(pos1[0].x(), 1 + 100 / 50.0);
  EXPECT_DOUBLE_EQ(pos1[0].y(), -2 + 60 / 40.0);
  EXPECT_DOUBLE_EQ(pos2[0].y(), 3 + 60 * 2 / 40.0);

  // While dragging: the values at the lower-left corner.
  Press(Screen(100, bottom - 60));
  DragTo(Screen(150, bottom - 60));
  // The press and the move each show one position; the second is taken after the pan and gives the
  // new origin.
  ASSERT_EQ(pos1.size(), 3u);
  EXPECT_EQ(pos1[1], QPointF(1, -2));
  EXPECT_EQ(pos2[1], QPointF(1, 3));
  EXPECT_DOUBLE_EQ(pos1[2].x(), 0);  // panned one division right
  EXPECT_DOUBLE_EQ(pos1[2].y(), -2);

  // The drag is over by the time the release is shown, so this is the pointer's position again,
  // read against the panned origin: 0.6 and -1.5.
  Release(Screen(30, bottom - 20));
  ASSERT_EQ(pos1.size(), 4u);
  EXPECT_DOUBLE_EQ(pos1[3].x(), 0 + 30 / 50.0);
  EXPECT_DOUBLE_EQ(pos1[3].y(), -2 + 20 / 40.0);
}

TEST_F(ChartMouse, OtherButtonsDoNotDrag) {
  Send(QEvent::MouseButtonPress, Screen(10, 10), Qt::RightButton, Qt::RightButton);
  EXPECT_FALSE(chart.Diagram()->Dragging());
}

// A pan handler that shows a message box: the box blocks the window while
// the drag is under way, and the pointer is not put back afterwards.
TEST_F(ChartMouse, ABoxFromAPanHandlerEndsTheDrag) {
  FakePointer pointer(true);
  Use(pointer);
  TDiagram& diagram = *chart.Diagram();
  // The event arrives inside the move that is being handled, as it would from a box opened by the
  // handler.
  chart.OnOrigXChange = [&diagram](double) {
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(&diagram, &blocked);
  };
  Press(Screen(100, 100));
  DragTo(Screen(110, 100));
  // The pan itself stands: 10 pixels are 0.2. The diagram must look at its drag state again after
  // the handler returns, or it would still put the pointer back.
  EXPECT_DOUBLE_EQ(chart.OriginX(), -0.2);
  EXPECT_FALSE(diagram.Dragging());
  EXPECT_EQ(diagram.cursor().shape(), Qt::CrossCursor);
  EXPECT_TRUE(pointer.puts.empty());
}

struct LostCase {
  const char* name;
  std::function<void(ChartMouse&, TDiagram&)> lose;
};
void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class ChartLostDrag : public ChartMouse, public testing::WithParamInterface<LostCase> {};

// The release never comes: the drag ends, the pointer shows again and
// later motion reads the position instead of panning.
TEST_P(ChartLostDrag, EndsTheDragAndShowsThePointer) {
  FakePointer pointer(true);
  Use(pointer);
  TDiagram& diagram = *chart.Diagram();
  Press(Screen(100, 100));
  ASSERT_TRUE(diagram.Dragging());
  GetParam().lose(*this, diagram);
  EXPECT_FALSE(diagram.Dragging());
  EXPECT_EQ(diagram.cursor().shape(), Qt::CrossCursor);

  // Set after the loss, so that only later motion is recorded.
  std::vector<double> shownX;
  chart.OnShowPos1 = [&](double x, double) { shownX.push_back(x); };
  // 20 pixels right of the press: a drag still going would move the origin to -0.4, while a
  // read-out gives 120 / 50 = 2.4.
  HoverAt(Screen(120, 100));
  EXPECT_EQ(chart.OriginX(), 0);
  ASSERT_FALSE(shownX.empty());
  EXPECT_DOUBLE_EQ(shownX.back(), 120 / 50.0);
}

// sendEvent delivers at once, without the event loop, so the drag has ended when lose returns. The
// last case sends no window event: the move itself shows that no button is held.
INSTANTIATE_TEST_SUITE_P(Ways, ChartLostDrag,
                         testing::Values(LostCase{"ModalBoxOpened",
                                                  [](ChartMouse&, TDiagram& diagram) {
                                                    QEvent blocked(QEvent::WindowBlocked);
                                                    QApplication::sendEvent(&diagram, &blocked);
                                                  }},
                                         LostCase{"WindowDeactivated",
                                                  [](ChartMouse&, TDiagram& diagram) {
                                                    QEvent deactivated(QEvent::WindowDeactivate);
                                                    QApplication::sendEvent(&diagram, &deactivated);
                                                  }},
                                         LostCase{"HiddenAndShown",
                                                  [](ChartMouse&, TDiagram& diagram) {
                                                    diagram.hide();
                                                    diagram.show();
                                                  }},
                                         LostCase{"MovedWithoutTheButton",
                                                  [](ChartMouse& test, TDiagram&) {
                                                    test.HoverAt(test.Screen(110, 100));
                                                  }}),
                         [](const testing::TestParamInfo<LostCase>& info) {
                           return info.param.name;
                         });

// The chart on the oscilloscope's white panel, as a picture to look at.
TEST(ChartPicture, FourTracesOnBothAxesWithCaptionsAndInfoText) {
  test::TChartPanel panel({800, 500});
  TGraphControl& chart = panel.Chart();
  panel.show();
  test::TDemoTraces traces;
  traces.ShowOn(chart);
  // Saved for the eye; the checks below use a second grab of the same panel.
  EXPECT_TRUE(std::filesystem::exists(dalu::test::SaveScreenshot(panel, "chart")));
  const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);

  for (std::uint32_t color : {test::kRed, test::kBlue, test::kGreen})
    EXPECT_GT(test::CountInside(image, chart, color), 100) << std::hex << color;
  // The rightmost label, with X starting at 0: division count times division value.
  EXPECT_EQ(chart.Labels(TAxis::X).Labels().back()->text().toStdString(),
            rtl::FormatFloat("0.00", chart.DivCountX() * chart.DivValueX()));
  // The grid has to span at least 102.4 on X.
  EXPECT_GE(chart.DivCountX() * chart.DivValueX(), 256 * 0.4);
}

}  // namespace
}  // namespace dalu::shell
