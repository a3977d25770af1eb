// A repaint of the chart with four recorded channels of 16,000 samples each,
// fitted to the grid as the oscilloscope's fit does, into an image of the
// chart's size; beside it a bare QPainter polyline of the same points in the
// same run. The target is one 60 Hz frame (16.7 ms) for the whole chart.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/bench_environment.h"
#include "shell/diagram.h"
#include "shell/graph_control.h"
#include "shell/graph_object.h"

namespace {

using namespace dalu::shell;

constexpr int kSamples = 16000;
// A full trace spans 16000 * 0.4 = 6400 ms, the width the time axis has to hold.
constexpr double kTimeStep = 0.4;  // ms per sample
constexpr double kFrameMs = 1000.0 / 60;
constexpr int kRuns = 30;

// A recorded channel as the oscilloscope keeps one: raw samples, a scale,
// a time step, and the index of the next sample the chart draws.
class Channel {
public:
  // Not copyable, because the handlers set on source_ capture this: a copy's handlers would still
  // read and advance the original channel, and the chart keeps a pointer to source_ as well.
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  Channel(std::uint32_t color, bool y2Axis, double scale, double period, unsigned seed)
      : scale_(scale) {
    // The fixed seed makes the noise repeat from run to run, so that timings compare the same
    // polylines.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 40);
    for (int i = 0; i < kSamples; ++i)
      raw_.push_back(static_cast<std::int32_t>(8000 * std::sin(i / period) + noise(random)));
    source_.SetColor(color);
    source_.SetY2Axis(y2Axis);
    // Turns a time into the nearest sample index and clamps it before the cast: x = 4.1 gives
    // 10.25 and so sample 10, while x = 7000 gives 17500 and stops at 15999. GetValue then goes on
    // from there.
    source_.OnSetFirst = [this](double x) {
      next_ = static_cast<int>(std::clamp(std::nearbyint(x / kTimeStep), 0.0, kSamples - 1.0));
    };
    // Hands out one sample a call and steps on. Past the last sample it returns without touching
    // x, y or valid, so the caller must pass valid as false to see the end.
    source_.OnGetValue = [this](double& x, double& y, bool& valid) {
      // Counted before the end test, so the call that finds no more samples counts too; a complete
      // trace may show 16001 calls.
      ++asked_;
      if (next_ >= kSamples) return;
      x = next_ * kTimeStep;
      y = raw_[static_cast<std::size_t>(next_)] * scale_;
      valid = true;
      ++next_;
    };
  }

  TGraphObject& Source() { return source_; }
  int Asked() const { return asked_; }
  std::pair<double, double> MinMax() const {
    // Low and high keep their order only for a positive scale, which all four channels have.
    const auto [low, high] = std::minmax_element(raw_.begin(), raw_.end());
    return {*low * scale_, *high * scale_};
  }

private:
  std::vector<std::int32_t> raw_;
  double scale_;
  TGraphObject source_;
  int next_ = 0;
  int asked_ = 0;
};

// The oscilloscope's fit of one axis to a range on N divisions.
void Fit(TGraphControl& chart, TAxis axis, std::pair<double, double> range) {
  // Ten divisions and a range of -80 to 80 would give 160 / 10 * 1.1 = 17.6, truncated and raised
  // to 18 a division, and an origin of -80 - 8 - 1 = -89. The axis then runs from -89 to 91, with
  // a margin at both ends. The added and subtracted 1 make up for the truncation, so that the
  // range is never cut.
  const int divisions = chart.DivCountY();
  const double span = range.second - range.first;
  chart.SetDivValue(axis, std::trunc(span / divisions / 100 * 110) + 1);
  chart.SetOrigin(axis, std::trunc(range.first - span * 5 / 100) - 1);
}

// Keeps the shortest of kRuns runs, since interruptions can only lengthen a run.
double BestMs(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  return best;
}

// Called inside each timed run, so allocating and filling the image is part of every figure alike,
// the bare ones included.
QImage White(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  dalu::bench::BenchEnvironment environment;
  QApplication application(argc, argv);

  TGraphControl chart;
  chart.resize(800, 500);
  chart.show();
  std::vector<std::unique_ptr<Channel>> channels;
  // Two channels go on each axis. With sines of about 8000 raw units, the first and third reach
  // about 80 and 64 on Y1, the second and fourth about 16 and 8 on Y2.
  channels.push_back(std::make_unique<Channel>(0x000000FF, false, 0.01, 900, 1));
  channels.push_back(std::make_unique<Channel>(0x00FF0000, true, 0.002, 1300, 2));
  channels.push_back(std::make_unique<Channel>(0x00008000, false, 0.008, 2100, 3));
  channels.push_back(std::make_unique<Channel>(0x00000000, true, 0.001, 500, 4));
  for (int n = 1; n <= 4; ++n)
    chart.SetGraphObject(n, &channels[static_cast<std::size_t>(n - 1)]->Source());
  chart.SetDivValueX(std::trunc(kSamples * kTimeStep / chart.DivCountX()) + 1);
  // Fitting each axis to its larger channel is enough, as the smaller one on the same axis lies
  // within that range. A change to the scales above must keep this order.
  Fit(chart, TAxis::Y1, channels[0]->MinMax());
  Fit(chart, TAxis::Y2, channels[1]->MinMax());

  // The same points as pixels, for the bare polylines.
  TDiagram* diagram = chart.Diagram();
  std::vector<std::vector<QPoint>> polylines;
  for (const auto& channel : channels) {
    const TAxis axis = channel->Source().Y2Axis() ? TAxis::Y2 : TAxis::Y1;
    std::vector<QPoint>& points = polylines.emplace_back();
    // Reads through the same handlers the chart uses, so the bare polylines get the same points.
    // This moves the channel's next index, which does no harm as long as a paint calls SetFirst
    // anew.
    channel->Source().SetFirst(chart.OriginX());
    for (int i = 0; i < kSamples; ++i) {
      double x = 0, y = 0;
      bool usesY2 = false, valid = false;
      channel->Source().GetValue(x, y, usesY2, valid);
      const int px = static_cast<int>(std::nearbyint((x - chart.OriginX()) / chart.PixelValueX()));
      const int py =
          static_cast<int>(std::nearbyint((y - chart.Origin(axis)) / chart.PixelValue(axis)));
      // Pixel rows count downwards: a value at the axis origin has py = 0 and lands on the bottom
      // row, height - 1.
      points.emplace_back(px, diagram->height() - 1 - py);
    }
  }
  // The channels' colours again in the same order; the numbers given to the channels hold red in
  // the low byte.
  const QColor colors[] = {Qt::red, Qt::blue, QColor(0, 128, 0), Qt::black};
  auto barePolylines = [&](QPainter::CompositionMode mode) {
    return BestMs([&] {
      QImage image = White(chart.size());
      QPainter painter(&image);
      painter.translate(diagram->pos());
      painter.setCompositionMode(mode);
      for (std::size_t n = 0; n < 4; ++n) {
        painter.setPen(QPen(colors[n], 1));
        painter.drawPolyline(polylines[n].data(), static_cast<int>(polylines[n].size()));
      }
    });
  };
  const double bare = barePolylines(QPainter::CompositionMode_SourceOver);
  const double bareAnd = barePolylines(QPainter::RasterOp_SourceAndDestination);

  // Taken after the points were collected above, so those calls stay out of the count per paint.
  const int askedBefore = channels[0]->Asked();
  const double diagramOnly = BestMs([&] {
    QImage image = White(chart.size());
    QPainter painter(&image);
    painter.translate(diagram->pos());
    diagram->Draw(painter);
  });
  const double whole = BestMs([&] {
    QImage image = White(chart.size());
    // DrawChildren alone leaves out the widget's own window background; the image is already
    // white.
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  });
  // The two timings above paint kRuns times each, hence 2 * kRuns. The check guards the figures: a
  // chart that skipped samples would look fast without doing the work. Only the first channel is
  // counted.
  const int askedPerPaint = (channels[0]->Asked() - askedBefore) / (2 * kRuns);
  if (askedPerPaint < kSamples) {
    std::fprintf(stderr, "the chart drew %d of %d samples per trace\n", askedPerPaint, kSamples);
    return 1;
  }

  std::printf("chart %dx%d, 4 traces x %d points (%d divisions of %.0f ms)\n", chart.width(),
              chart.height(), kSamples, chart.DivCountX(), chart.DivValueX());
  std::printf("bare polylines       %6.2f ms\n", bare);
  std::printf("bare polylines, AND  %6.2f ms   ratio to bare %.2f (the raster operation alone)\n",
              bareAnd, bareAnd / bare);
  std::printf("Diagram paint        %6.2f ms   ratio to bare %.2f   %.2f of a 16.7 ms frame\n",
              diagramOnly, diagramOnly / bare, diagramOnly / kFrameMs);
  std::printf(
      "whole chart repaint  %6.2f ms   ratio to bare %.2f   %.2f of a 16.7 ms frame (target < 1)\n",
      whole, whole / bare, whole / kFrameMs);
  // A missed target shows only in the printed ratio; the exit code is 1 only when samples were
  // skipped.
  return 0;
}
