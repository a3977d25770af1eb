/*
 * Supplies charts with known traces and reads back what they painted. A table source answers the
 * chart's questions from a list of points, rendering turns the chart into an image, and the pixel
 * helpers look into the diagram's part of it. The demo traces combine these sources with scales,
 * captions and an information text.
 */
#include "tests/shell/chart_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

#include "shell/diagram.h"

namespace dalu::shell::test {

TTableSource::TTableSource(std::vector<QPointF> points, std::uint32_t color, bool y2Axis)
    : points_(std::move(points)) {
  SetColor(color);
  SetY2Axis(y2Axis);
  // Starts at the first point whose x is not left of the edge, which relies on points in ascending
  // x. When there is none, the position is the end of the list and no point follows.
  OnSetFirst = [this](double x) {
    const auto first = std::find_if(points_.begin(), points_.end(),
                                    [x](const QPointF& point) { return point.x() >= x; });
    next_ = static_cast<std::size_t>(first - points_.begin());
  };
  OnGetValue = [this](double& x, double& y, bool& valid) {
    // Counted before the end check, so the question that finds no more points counts too. In that
    // case x, y and the valid flag are left as the caller set them.
    ++asked_;
    if (next_ >= points_.size()) return;
    x = points_[next_].x();
    y = points_[next_].y();
    valid = true;
    ++next_;
  };
}

std::vector<QPointF> Samples(int n, double step, double (*value)(int i)) {
  std::vector<QPointF> points;
  for (int i = 0; i < n; ++i) points.emplace_back(i * step, value(i));
  return points;
}

QImage Render(TGraphControl& chart) {
  QImage image(chart.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  // Only the children flag is given, so the chart's own background is not drawn and the white fill
  // shows through.
  chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QRgb DiagramPixel(const QImage& image, const TGraphControl& chart, int x, int y) {
  const QRect diagram = chart.Diagram()->geometry();
  // Image rows count downwards and diagram rows upwards: y = 0 is the bottom row, top + height -
  // 1.
  return image.pixel(diagram.left() + x, diagram.top() + diagram.height() - 1 - y);
}

int CountInside(const QImage& image, const TGraphControl& chart, std::uint32_t color) {
  // Leaves out one pixel on each side, the frame. The right and bottom of a QRect are inclusive,
  // hence the <= in the loops.
  const QRect inside = chart.Diagram()->geometry().adjusted(1, 1, -1, -1);
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) count += image.pixel(x, y) == Rgb(color);
  }
  return count;
}

QRgb Rgb(std::uint32_t bgr) { return ColorOf(bgr).rgb(); }

void SendMouse(QWidget* widget, QEvent::Type type, QPoint screen, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(widget->mapFromGlobal(screen)), QPointF(screen), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// The chart is a child of the panel, which deletes it.
TChartPanel::TChartPanel(QSize size) : chart_(new TGraphControl(this)) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  resize(size);
  chart_->resize(size);
}

namespace {

constexpr int kDemoSamples = 256;
constexpr double kDemoStep = 0.4;  // ms

// One period is 128 samples, so the 256 samples show two.
double Phase(int i) { return 2 * std::numbers::pi * i / 128.0; }

}  // namespace

TDemoTraces::TDemoTraces()
    : sine_(Samples(kDemoSamples, kDemoStep, [](int i) { return 120 * std::sin(Phase(i)); }), kRed),
      ramp_(Samples(kDemoSamples, kDemoStep, [](int i) { return -150.0 + 1.2 * i; }), kGreen),
      cosine_(Samples(kDemoSamples, kDemoStep, [](int i) { return 2.5 * std::cos(Phase(i)); }),
              kBlue, true),
      steps_(Samples(kDemoSamples, kDemoStep, [](int i) { return (i / 64) % 2 == 0 ? -3.0 : 1.0; }),
             kBlack, true) {}

void TDemoTraces::ShowOn(TGraphControl& chart) {
  // The chart gets pointers to members, so this object must live as long as the chart draws them.
  chart.SetGraphObject(1, &sine_);
  chart.SetGraphObject(2, &cosine_);
  chart.SetGraphObject(3, &ramp_);
  chart.SetGraphObject(4, &steps_);
  // Rounds up to whole milliseconds so that all 102.4 ms fit: with 10 divisions, 10.24 becomes 11
  // and the grid spans 110 ms.
  chart.SetDivValueX(std::trunc(kDemoSamples * kDemoStep / chart.DivCountX()) + 1);
  chart.SetDivValueY1(50);
  // Puts the origin half the grid height below zero, which centres zero: with 8 divisions of 50 it
  // is -200.
  chart.SetOriginY1(-chart.DivCountY() * 50 / 2.0);
  chart.SetDivValueY2(1);
  chart.SetOriginY2(-chart.DivCountY() * 1 / 2.0);
  chart.SetCaptionX("Time [ms]");
  chart.SetCaptionY1("Position [um]");
  chart.SetCaptionY1Color(kRed);
  chart.SetCaptionY2("Current [A]");
  chart.SetCaptionY2Color(kBlue);
  QFont bold = chart.InfoLabel()->font();
  bold.setPointSize(12);
  bold.setBold(true);
  chart.InfoLabel()->setFont(bold);
  chart.SetInfoLabelText("Reading data channel B");
}

}  // namespace dalu::shell::test
