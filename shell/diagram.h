#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QPoint>
#include <QWidget>

class QPainter;

namespace dalu::shell {

// The pointer on the screen: where it is and putting it somewhere else.
// Putting it back does nothing on some platforms (offscreen, Wayland).
class TScreenPointer {
public:
  virtual ~TScreenPointer() = default;
  virtual QPoint Pos() const = 0;
  virtual void SetPos(QPoint screen) = 0;
};

// The chart's plotting area: a frame of whole divisions with dotted
// division lines, up to four traces asked for point by point while it
// paints, and panning by dragging with the left button. Pixel coordinates
// run from the bottom left: a point (x, y) lies at client position
// (x, height() - 1 - y).
class TDiagram : public QWidget {
  Q_OBJECT

public:
  static constexpr int kTraceCount = 4;
  // Far more points than a source can index: a source that never reaches
  // the right edge ends here instead of hanging the program.
  static constexpr int kMostTracePoints = 1 << 20;

  explicit TDiagram(QWidget* parent = nullptr);

  // Bound by the chart. Colours are 0x00BBGGRR values.
  std::function<void(int n, std::uint32_t& color)> OnGetParameter;
  std::function<void(int n, int& x, int& y, bool& valid)> OnGetFirst;
  std::function<void(int n, int& x, int& y, bool& valid)> OnGetNext;
  std::function<void()> OnUpdateLabels;
  std::function<void(int dx, int dy)> OnMove;
  std::function<void(int x, int y, bool valid)> OnShowPos;

  int DivCountX() const { return divCountX_; }
  int DivCountY() const { return divCountY_; }
  int DivWidth() const { return divWidth_; }
  int DivHeight() const { return divHeight_; }
  int GridWidth() const { return divWidth_ * divCountX_; }
  int GridHeight() const { return divHeight_ * divCountY_; }
  void SetDivisions(int divWidth, int divHeight, int divCountX, int divCountY);

  bool Dragging() const { return dragging_; }
  QPoint DragPoint() const { return dragPoint_; }
  // The platform's cursor unless a test gives its own (not owned).
  void SetScreenPointer(TScreenPointer* pointer);

  // The whole picture on any painter whose origin is the Diagram's top left.
  // Division lines and traces are combined with what lies below by AND on a
  // raster device (crossing traces darken, as on the screen); a printer or
  // PDF device has no such mode and gets them drawn plainly.
  void Draw(QPainter& painter);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  QPoint ToClient(int x, int y) const { return {x, height() - 1 - y}; }
  void DrawDivisionLines(QPainter& painter);
  void DrawTrace(QPainter& painter, int n);
  void BeginDrag(QPoint screen);
  void DragOn();
  void EndDrag();
  void ShowPos(int x, int y);

  int divCountX_ = 0;
  int divCountY_ = 0;
  int divWidth_ = 1;
  int divHeight_ = 1;
  bool dragging_ = false;
  QPoint dragPoint_;
  // Where the pointer was last seen during a drag: DragPoint once putting
  // it back took effect, the last event's position where it does not.
  QPoint lastSeen_;
  TScreenPointer* pointer_;
  std::vector<QPoint> tracePoints_;
};

}  // namespace dalu::shell
