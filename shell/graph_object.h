#pragma once

#include <cstdint>
#include <functional>

#include <QColor>

namespace dalu::shell {

// A 0x00BBGGRR colour value as the painter takes it.
QColor ColorOf(std::uint32_t bgr);

// One data source of the chart: it hands out the points of one trace, one
// by one, each time the chart paints. Colours are 0x00BBGGRR values (red is
// 0x000000FF, 0 black).
class TGraphObject {
public:
  virtual ~TGraphObject() = default;

  // The value at the chart's left edge: the next point asked for is the
  // first one to draw.
  std::function<void(double x)> OnSetFirst;
  // The next point; leaving `valid` false ends the trace.
  std::function<void(double& x, double& y, bool& valid)> OnGetValue;

  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t color) { color_ = color; }
  // False: the trace uses the Y1 scale.
  bool Y2Axis() const { return y2Axis_; }
  void SetY2Axis(bool y2Axis) { y2Axis_ = y2Axis; }
  // An inactive source answers no points.
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }

  virtual void SetFirst(double x);
  // Asks OnGetValue while the source is active; `usesY2` always tells the
  // source's axis. `valid` is left as found when nothing answers.
  virtual void GetValue(double& x, double& y, bool& usesY2, bool& valid);

private:
  std::uint32_t color_ = 0;
  bool y2Axis_ = false;
  bool active_ = true;
};

}  // namespace dalu::shell
