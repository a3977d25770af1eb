#include "tests/shell/chart_fixture.h"

#include <algorithm>

#include "shell/diagram.h"

namespace dalu::shell::test {

TTableSource::TTableSource(std::vector<QPointF> points, std::uint32_t color, bool y2Axis)
    : points_(std::move(points)) {
  SetColor(color);
  SetY2Axis(y2Axis);
  OnSetFirst = [this](double x) {
    const auto first = std::find_if(points_.begin(), points_.end(),
                                    [x](const QPointF& point) { return point.x() >= x; });
    next_ = static_cast<std::size_t>(first - points_.begin());
  };
  OnGetValue = [this](double& x, double& y, bool& valid) {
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
  chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QRgb DiagramPixel(const QImage& image, const TGraphControl& chart, int x, int y) {
  const QRect diagram = chart.Diagram()->geometry();
  return image.pixel(diagram.left() + x, diagram.top() + diagram.height() - 1 - y);
}

int CountInside(const QImage& image, const TGraphControl& chart, std::uint32_t color) {
  const QRect inside = chart.Diagram()->geometry().adjusted(1, 1, -1, -1);
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) count += image.pixel(x, y) == Rgb(color);
  }
  return count;
}

QRgb Rgb(std::uint32_t bgr) { return ColorOf(bgr).rgb(); }

}  // namespace dalu::shell::test
