/*
 * Paints the tool icons in code on a transparent 16 x 16 pixmap. Each public function passes a
 * drawing lambda to Glyph for hard pixel edges or to Smooth for antialiased ones, and Arrow and
 * DrawTable supply the shapes that several icons share. Nothing is cached, so each call paints a
 * new icon. As QPixmap is used, the application object must exist first.
 */
#include "tools/tool_glyphs.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dalu::tools {
namespace {

constexpr int kSize = 16;

QIcon Glyph(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  draw(painter);
  return QIcon(pixmap);
}

// The same with smoothed edges, for round and slanted shapes.
QIcon Smooth(const std::function<void(QPainter&)>& draw) {
  // Glyph switches antialiasing off before it calls this wrapper, so the hint has to be set inside
  // it. Capturing `draw` by reference is enough because Glyph runs the wrapper before it returns.
  return Glyph([&draw](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
  });
}

// A line from `from` with an arrow head at `to`, in the pen's colour.
void Arrow(QPainter& painter, QPointF from, QPointF to) {
  painter.drawLine(from, to);
  // The lower bound of 1 avoids a division by zero when both points coincide; the direction is
  // then zero.
  const QPointF direction = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
  const QPointF normal(-direction.y(), direction.x());
  QPolygonF head;
  // The tip lies 1.5 beyond `to` and the base 3 behind it, 3 to each side. From (8,1) to (8,7) the
  // direction is (0,1), which gives the tip (8,8.5) and the corners (5,4) and (11,4).
  head << to + direction * 1.5 << to - direction * 3 + normal * 3 << to - direction * 3 - normal * 3;
  // The brush stays changed after the call, so a caller that fills another shape must set its own
  // again.
  painter.setBrush(painter.pen().color());
  painter.drawPolygon(head);
}

// A table of three rows or three columns, the one marked by `marked` in
// yellow.
void DrawTable(QPainter& painter, Qt::Orientation cells, int marked) {
  for (int i = 0; i < 3; ++i) {
    // The cells are 4 apart, and a one-pixel outline reaches one pixel past its rectangle, so
    // neighbours share a border: rows 2 to 6, 6 to 10 and 10 to 14. Each fill covers the shared
    // line, which the outline then redraws.
    const QRect cell = cells == Qt::Vertical ? QRect(1, 2 + i * 4, 9, 4) : QRect(1 + i * 4, 1, 4, 9);
    painter.fillRect(cell, i == marked ? QColor(0xFF, 0xE0, 0x40) : QColor(Qt::white));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(cell);
  }
}

}  // namespace

QIcon OpenFileGlyph() {
  return Glyph([](QPainter& painter) {
    painter.setPen(QColor(0x60, 0x48, 0x00));
    painter.setBrush(QColor(0xF0, 0xC8, 0x50));
    painter.drawRect(1, 4, 12, 9);
    painter.drawRect(1, 2, 5, 2);
    painter.setBrush(QColor(0xFF, 0xE4, 0x90));
    const QPointF flap[] = {{3, 7}, {15, 7}, {13, 13}, {1, 13}};
    painter.drawPolygon(flap, 4);
  });
}

QIcon SaveFileGlyph() {
  return Glyph([](QPainter& painter) {
    painter.setPen(QColor(0x10, 0x20, 0x50));
    painter.setBrush(QColor(0x30, 0x50, 0xA0));
    painter.drawRect(1, 1, 13, 13);
    painter.fillRect(QRect(4, 2, 7, 5), Qt::white);
    painter.fillRect(QRect(4, 9, 7, 5), QColor(0xC0, 0xC0, 0xC0));
    painter.fillRect(QRect(8, 10, 2, 3), QColor(0x10, 0x20, 0x50));
  });
}

QIcon AddRowGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Vertical, 2);
    const QColor green(0x00, 0x90, 0x00);
    // The two bars cross at columns 12 and 13, rows 8 and 9, and form a plus that overlaps the
    // table's right edge.
    painter.fillRect(QRect(12, 5, 2, 8), green);
    painter.fillRect(QRect(9, 8, 7, 2), green);
  });
}

QIcon InsertRowGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Vertical, 1);
    painter.setPen(QColor(0x00, 0x90, 0x00));
    painter.setBrush(QColor(0x00, 0x90, 0x00));
    // The tip at y 8 points left at the middle of the marked row, which spans 6 to 10.
    const QPointF arrow[] = {{11, 8}, {15, 5}, {15, 11}};
    painter.drawPolygon(arrow, 3);
  });
}

QIcon RemoveRowGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Vertical, 1);
    painter.fillRect(QRect(9, 8, 7, 2), QColor(0xC0, 0x00, 0x00));
  });
}

QIcon StartGlyph() {
  return Smooth([](QPainter& p) {
    p.setPen(QPen(QColor(0, 100, 0), 1));
    p.setBrush(QColor(40, 170, 40));
    p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
  });
}

QIcon StopGlyph() {
  return Smooth([](QPainter& p) {
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(210, 40, 40));
    // With antialiasing, a one-pixel line is sharp only when centred on a pixel, hence the half
    // coordinates.
    p.drawRect(QRectF(3.5, 3.5, 9, 9));
  });
}

QIcon LoadGlyph() {
  return Smooth([](QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(QRectF(2.5, 10.5, 11, 4));
    for (int x = 4; x <= 12; x += 2) p.drawLine(QPointF(x, 14.5), QPointF(x, 15.5));
    p.setPen(QPen(QColor(0, 70, 170), 2));
    Arrow(p, QPointF(8, 1), QPointF(8, 7));
  });
}

QIcon ResetGlyph() {
  return Smooth([](QPainter& p) {
    p.setPen(QPen(QColor(170, 90, 0), 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 100 to 390 degrees, leaving a gap from 30 to 100 at the upper right; the arrow
    // head below sits at the 100 degree end and points into it.
    p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 290 * 16);
    p.setBrush(QColor(170, 90, 0));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(6, 0.5), QPointF(10.5, 3), QPointF(6, 6)}));
  });
}

QIcon ShowGlyph() {
  return Smooth([](QPainter& p) {
    p.setPen(QPen(QColor(30, 30, 120), 2));
    p.setBrush(QColor(200, 220, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    // The circle has centre (6,6) and radius 4, so the handle starts right at its rim.
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
  });
}

QIcon ClearGlyph() {
  return Smooth([](QPainter& p) {
    p.setPen(QPen(QColor(190, 30, 30), 2.2));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  });
}

QIcon MotorMoveGlyph(int angleMode) {
  return Smooth([angleMode](QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(5.5, 5.5, 5, 5));
    p.setPen(QPen(QColor(0, 70, 170), 1.5));
    // Only the sign counts. The horizontal arrow runs below the box, the vertical ones to its
    // right, so neither crosses it.
    if (angleMode == 0) {
      Arrow(p, QPointF(5, 13.5), QPointF(14, 13.5));
    } else if (angleMode > 0) {
      Arrow(p, QPointF(13.5, 11), QPointF(13.5, 2));
    } else {
      Arrow(p, QPointF(13.5, 3), QPointF(13.5, 12));
    }
  });
}

QIcon AddColumnGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Horizontal, 2);
    const QColor green(0x00, 0x90, 0x00);
    // The plus lies below the table, under the marked last column, which spans x 9 to 13.
    painter.fillRect(QRect(8, 12, 7, 2), green);
    painter.fillRect(QRect(10, 10, 2, 6), green);
  });
}

QIcon InsertColumnGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Horizontal, 1);
    painter.setPen(QColor(0x00, 0x90, 0x00));
    painter.setBrush(QColor(0x00, 0x90, 0x00));
    // The tip at x 7 points up at the middle of the marked column, which spans 5 to 9.
    const QPointF arrow[] = {{7, 11}, {4, 15}, {10, 15}};
    painter.drawPolygon(arrow, 3);
  });
}

QIcon RemoveColumnGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Horizontal, 1);
    painter.fillRect(QRect(3, 12, 9, 2), QColor(0xC0, 0x00, 0x00));
  });
}

QIcon UpdateLoopGlyph() {
  return Smooth([](QPainter& p) {
    const QColor blue(0x20, 0x50, 0xB0);
    p.setPen(QPen(blue, 2));
    // Two arcs of 150 degrees leave gaps of 30. They end at 180 and 360 degrees, where the heads
    // point down on the left and up on the right, so both arrows turn counter-clockwise.
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 150 * 16);
    p.drawArc(QRectF(3, 3, 10, 10), 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(7, 6), QPointF(4, 10)}));
    p.drawPolygon(QPolygonF({QPointF(15, 10), QPointF(9, 10), QPointF(12, 6)}));
  });
}

QIcon CheckGlyph() {
  return Smooth([](QPainter& painter) {
    painter.setPen(QPen(QColor(0x10, 0x80, 0x20), 2.5));
    const QPointF tick[] = {{2.5, 8.5}, {6, 12.5}, {13.5, 3.5}};
    painter.drawPolyline(tick, 3);
  });
}

QIcon PrintGlyph() {
  return Glyph([](QPainter& painter) {
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.setBrush(Qt::white);
    painter.drawRect(4, 1, 8, 6);
    painter.setBrush(QColor(0xA0, 0xA0, 0xA0));
    // The order makes the overlap: the body hides the foot of the upper sheet, and the lower sheet
    // then covers part of the body.
    painter.drawRect(1, 6, 14, 6);
    painter.setBrush(Qt::white);
    painter.drawRect(4, 10, 8, 5);
    painter.fillRect(QRect(12, 8, 2, 1), QColor(0x20, 0xC0, 0x20));
  });
}

QIcon WordPrintGlyph() {
  return Glyph([](QPainter& painter) {
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.setBrush(Qt::white);
    painter.drawRect(3, 1, 10, 14);
    painter.setPen(QColor(0x20, 0x40, 0xC0));
    for (int y = 4; y <= 12; y += 2) painter.drawLine(5, y, 11, y);
  });
}

QIcon GoLeftGlyph() {
  return Glyph([](QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x20, 0x20));
    const QPointF head[] = {{4, 8}, {11, 2}, {11, 14}};
    painter.drawPolygon(head, 3);
  });
}

QIcon GoRightGlyph() {
  return Glyph([](QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x20, 0x20));
    // Mirrors GoLeftGlyph's head about x 8: 4 becomes 12 and 11 becomes 5. A change to one needs
    // the same change in the other to keep the pair symmetrical.
    const QPointF head[] = {{12, 8}, {5, 2}, {5, 14}};
    painter.drawPolygon(head, 3);
  });
}

}  // namespace dalu::tools
