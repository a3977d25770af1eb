#include "tools/tool_glyphs.h"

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

// A table of three rows or three columns, the one marked by `marked` in
// yellow.
void DrawTable(QPainter& painter, Qt::Orientation cells, int marked) {
  for (int i = 0; i < 3; ++i) {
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
    painter.fillRect(QRect(12, 5, 2, 8), green);
    painter.fillRect(QRect(9, 8, 7, 2), green);
  });
}

QIcon InsertRowGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Vertical, 1);
    painter.setPen(QColor(0x00, 0x90, 0x00));
    painter.setBrush(QColor(0x00, 0x90, 0x00));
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

QIcon AddColumnGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Horizontal, 2);
    const QColor green(0x00, 0x90, 0x00);
    painter.fillRect(QRect(8, 12, 7, 2), green);
    painter.fillRect(QRect(10, 10, 2, 6), green);
  });
}

QIcon InsertColumnGlyph() {
  return Glyph([](QPainter& painter) {
    DrawTable(painter, Qt::Horizontal, 1);
    painter.setPen(QColor(0x00, 0x90, 0x00));
    painter.setBrush(QColor(0x00, 0x90, 0x00));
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
  return Glyph([](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor blue(0x20, 0x50, 0xB0);
    painter.setPen(QPen(blue, 2));
    painter.drawArc(QRect(3, 3, 10, 10), 30 * 16, 150 * 16);
    painter.drawArc(QRect(3, 3, 10, 10), 210 * 16, 150 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    const QPointF top[] = {{1, 6}, {7, 6}, {4, 10}};
    const QPointF bottom[] = {{15, 10}, {9, 10}, {12, 6}};
    painter.drawPolygon(top, 3);
    painter.drawPolygon(bottom, 3);
  });
}

}  // namespace dalu::tools
