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

// A table of three rows, the one marked by `marked` in yellow.
void DrawRows(QPainter& painter, int marked) {
  for (int row = 0; row < 3; ++row) {
    const QRect cell(1, 2 + row * 4, 9, 4);
    painter.fillRect(cell, row == marked ? QColor(0xFF, 0xE0, 0x40) : QColor(Qt::white));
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
    DrawRows(painter, 2);
    const QColor green(0x00, 0x90, 0x00);
    painter.fillRect(QRect(12, 5, 2, 8), green);
    painter.fillRect(QRect(9, 8, 7, 2), green);
  });
}

QIcon InsertRowGlyph() {
  return Glyph([](QPainter& painter) {
    DrawRows(painter, 1);
    painter.setPen(QColor(0x00, 0x90, 0x00));
    painter.setBrush(QColor(0x00, 0x90, 0x00));
    const QPointF arrow[] = {{11, 8}, {15, 5}, {15, 11}};
    painter.drawPolygon(arrow, 3);
  });
}

QIcon RemoveRowGlyph() {
  return Glyph([](QPainter& painter) {
    DrawRows(painter, 1);
    painter.fillRect(QRect(9, 8, 7, 2), QColor(0xC0, 0x00, 0x00));
  });
}

}  // namespace dalu::tools
