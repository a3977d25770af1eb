#include "shell/diagram.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

#include "platform/forms/exception_barrier.h"
#include "shell/graph_object.h"

namespace dalu::shell {
namespace {

// The platform's own cursor.
class TCursorPointer : public TScreenPointer {
public:
  QPoint Pos() const override { return QCursor::pos(); }
  void SetPos(QPoint screen) override { QCursor::setPos(screen); }
};

TCursorPointer& PlatformPointer() {
  static TCursorPointer pointer;
  return pointer;
}

}  // namespace

TDiagram::TDiagram(QWidget* parent) : QWidget(parent), pointer_(&PlatformPointer()) {
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
}

void TDiagram::SetDivisions(int divWidth, int divHeight, int divCountX, int divCountY) {
  divWidth_ = divWidth;
  divHeight_ = divHeight;
  divCountX_ = divCountX;
  divCountY_ = divCountY;
}

void TDiagram::SetScreenPointer(TScreenPointer* pointer) {
  pointer_ = pointer != nullptr ? pointer : &PlatformPointer();
}

void TDiagram::Draw(QPainter& painter) {
  if (divCountX_ <= 0 || divCountY_ <= 0) return;
  painter.save();
  painter.setClipRect(rect(), Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(QRect(ToClient(0, GridHeight()), QSize(GridWidth(), GridHeight())));
  if (painter.paintEngine()->type() == QPaintEngine::Raster)
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  DrawDivisionLines(painter);
  if (OnGetParameter && OnGetFirst && OnGetNext) {
    for (int n = 1; n <= kTraceCount; ++n) {
      std::uint32_t color = 0;
      OnGetParameter(n, color);
      painter.setPen(QPen(ColorOf(color), 1));
      DrawTrace(painter, n);
      painter.setPen(QPen(Qt::black, 1));
    }
  }
  painter.restore();
  if (OnUpdateLabels) OnUpdateLabels();
}

void TDiagram::DrawDivisionLines(QPainter& painter) {
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  for (int i = 1; i < divCountX_; ++i)
    painter.drawLine(ToClient(i * divWidth_, 0), ToClient(i * divWidth_, GridHeight()));
  for (int i = 1; i < divCountY_; ++i)
    painter.drawLine(ToClient(0, i * divHeight_), ToClient(GridWidth(), i * divHeight_));
  painter.setPen(QPen(Qt::black, 1));
}

// From the first point, a line to every next one while the last point lay
// left of the right edge and was valid.
void TDiagram::DrawTrace(QPainter& painter, int n) {
  int x = 0;
  int y = 0;
  bool valid = false;
  OnGetFirst(n, x, y, valid);
  if (!valid) return;
  tracePoints_.clear();
  tracePoints_.push_back(ToClient(x, y));
  while (x < GridWidth() && static_cast<int>(tracePoints_.size()) < kMostTracePoints) {
    valid = false;
    OnGetNext(n, x, y, valid);
    if (!valid) break;
    tracePoints_.push_back(ToClient(x, y));
  }
  if (tracePoints_.size() > 1)
    painter.drawPolyline(tracePoints_.data(), static_cast<int>(tracePoints_.size()));
}

void TDiagram::paintEvent(QPaintEvent*) {
  forms::Guarded([this] {
    QPainter painter(this);
    Draw(painter);
  });
}

void TDiagram::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  forms::Guarded([&] { BeginDrag(event->globalPosition().toPoint()); });
}

void TDiagram::mouseMoveEvent(QMouseEvent* event) {
  forms::Guarded([&] {
    // Dragging without the button held: its release went elsewhere.
    if (dragging_ && !(event->buttons() & Qt::LeftButton)) EndDrag();
    if (dragging_) {
      DragOn();
    } else {
      const QPoint client = event->position().toPoint();
      ShowPos(client.x(), height() - 1 - client.y());
    }
  });
}

void TDiagram::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return QWidget::mouseReleaseEvent(event);
  forms::Guarded([&] {
    EndDrag();
    const QPoint client = event->position().toPoint();
    ShowPos(client.x(), height() - 1 - client.y());
  });
}

// A drag whose button-up will never come: a modal box opened from a pan
// handler, the window deactivated or hidden.
bool TDiagram::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      if (dragging_) EndDrag();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void TDiagram::BeginDrag(QPoint screen) {
  dragging_ = true;
  setCursor(Qt::BlankCursor);
  dragPoint_ = screen;
  lastSeen_ = screen;
  ShowPos(0, 0);
}

// The motion of the pointer since it was last seen pans the chart; then it
// goes back to DragPoint so that the drag never meets the screen's edge.
// The pointer is asked where it is rather than taken from the event, which
// may have waited in the queue while the pointer was put back. Where it
// cannot be put back, the next motion counts from where it stayed.
void TDiagram::DragOn() {
  const QPoint screen = pointer_->Pos();
  const QPoint motion = lastSeen_ - screen;
  if (!motion.isNull() && OnMove) OnMove(motion.x(), motion.y());
  // A box that the pan opened has ended the drag: the pointer stays.
  if (!dragging_) return;
  lastSeen_ = screen;
  if (screen != dragPoint_) {
    pointer_->SetPos(dragPoint_);
    if (pointer_->Pos() == dragPoint_) lastSeen_ = dragPoint_;
  }
  ShowPos(0, 0);
}

void TDiagram::EndDrag() {
  dragging_ = false;
  setCursor(Qt::CrossCursor);
}

void TDiagram::ShowPos(int x, int y) {
  if (OnShowPos) OnShowPos(x, y, true);
}

}  // namespace dalu::shell
