#pragma once

#include <QEvent>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <vector>

#include "shell/graph_control.h"
#include "shell/graph_object.h"

namespace dalu::shell::test {

constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint32_t kGreen = 0x00008000;
constexpr std::uint32_t kBlack = 0x00000000;

// A trace of given points: from the first one at or after the left edge,
// one point each time it is asked, counting the questions.
class TTableSource : public TGraphObject {
public:
  TTableSource(std::vector<QPointF> points, std::uint32_t color, bool y2Axis = false);

  int Asked() const { return asked_; }

private:
  std::vector<QPointF> points_;
  std::size_t next_ = 0;
  int asked_ = 0;
};

// n points x = i * step, y = value(i).
std::vector<QPointF> Samples(int n, double step, double (*value)(int i));

// The chart as it would be painted over a white panel.
QImage Render(TGraphControl& chart);
// A pixel of the Diagram in its own coordinates (from the bottom left).
QRgb DiagramPixel(const QImage& image, const TGraphControl& chart, int x, int y);
// How many pixels inside the Diagram's frame have the colour.
int CountInside(const QImage& image, const TGraphControl& chart, std::uint32_t color);
QRgb Rgb(std::uint32_t bgr);

// A mouse event at a screen position, sent to the widget.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint screen, Qt::MouseButton button,
               Qt::MouseButtons buttons);

// The oscilloscope's white panel with a chart filling it.
class TChartPanel : public QWidget {
public:
  explicit TChartPanel(QSize size);
  TGraphControl& Chart() { return *chart_; }

private:
  TGraphControl* chart_;
};

// Four recorded channels as the oscilloscope shows them: a sine (red) and
// a ramp (green) on Y1, a cosine (blue) and steps (black) on Y2, each of
// 256 samples at 0.4 ms fitted to the grid, with axis captions and an
// information text.
class TDemoTraces {
public:
  TDemoTraces();
  void ShowOn(TGraphControl& chart);

private:
  TTableSource sine_, ramp_, cosine_, steps_;
};

}  // namespace dalu::shell::test
