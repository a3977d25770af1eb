/*
 * Paints the small button icons in code instead of loading image files. Each public function
 * passes a lambda to Drawn, which owns the pixmap and painter and turns the result into an icon.
 * The lambdas paint back to front on the same 16 by 16 grid, and two of them share Arrow. No state
 * outlives a call.
 */
#include "tools/tool_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dalu::tools {

namespace {

constexpr int kSize = 16;

// The transparent fill is needed because a new QPixmap starts with undefined contents. The painter
// is ended before the icon is made, so that nothing is still painting on the pixmap when it is
// copied.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  painter.end();
  return QIcon(pixmap);
}

// The head reaches 1.5 past `to`, and its base lies 3 behind it and 6 wide. From (8, 1) to (8, 7)
// the direction is (0, 1), so the tip is (8, 8.5) and the base corners are (5, 4) and (11, 4). The
// painter keeps the pen's colour as its brush afterwards.
void Arrow(QPainter& painter, QPointF from, QPointF to) {
  painter.drawLine(from, to);
  // The lower bound of 1 avoids a division by zero when both points coincide.
  const QPointF direction = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
  const QPointF normal(-direction.y(), direction.x());
  QPolygonF head;
  head << to + direction * 1.5 << to - direction * 3 + normal * 3 << to - direction * 3 - normal * 3;
  painter.setBrush(painter.pen().color());
  painter.drawPolygon(head);
}

}  // namespace

QIcon StartPicture() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(0, 100, 0), 1));
    p.setBrush(QColor(40, 170, 40));
    p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
  });
}

QIcon StopPicture() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(210, 40, 40));
    p.drawRect(QRectF(3.5, 3.5, 9, 9));
  });
}

QIcon LoadPicture() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(QRectF(2.5, 10.5, 11, 4));
    for (int x = 4; x <= 12; x += 2) p.drawLine(QPointF(x, 14.5), QPointF(x, 15.5));
    p.setPen(QPen(QColor(0, 70, 170), 2));
    Arrow(p, QPointF(8, 1), QPointF(8, 7));
  });
}

QIcon ResetPicture() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(170, 90, 0), 2));
    p.setBrush(Qt::NoBrush);
    // QPainter counts arcs in sixteenths of a degree, counterclockwise from three o'clock: this
    // one runs from 100 to 390 degrees, leaving a gap from 30 to 100 for the arrowhead.
    p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 290 * 16);
    p.setBrush(QColor(170, 90, 0));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(6, 0.5), QPointF(10.5, 3), QPointF(6, 6)}));
  });
}

QIcon ShowPicture() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(30, 30, 120), 2));
    p.setBrush(QColor(200, 220, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
  });
}

QIcon ClearPicture() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(190, 30, 30), 2.2));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  });
}

QIcon SavePicture() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(QColor(20, 20, 60), 1));
    p.setBrush(QColor(60, 80, 160));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
  });
}

QIcon MotorMovePicture(int angleMode) {
  return Drawn([angleMode](QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(5.5, 5.5, 5, 5));
    p.setPen(QPen(QColor(0, 70, 170), 1.5));
    if (angleMode == 0) {
      Arrow(p, QPointF(5, 13.5), QPointF(14, 13.5));
    } else if (angleMode > 0) {
      Arrow(p, QPointF(13.5, 11), QPointF(13.5, 2));
    } else {
      Arrow(p, QPointF(13.5, 3), QPointF(13.5, 12));
    }
  });
}

}  // namespace dalu::tools
