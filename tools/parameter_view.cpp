/*
 * Paints the inspector's list lines and the small pictures in them. LoadBitmaps draws the pictures
 * in code and keeps them in bitmaps_; as they are pixmaps, the Qt application object must exist
 * first. DrawItem then paints one line per call: background, text colour, and a layout chosen by
 * the line's kind, with pictures fetched through Bitmap.
 */
#include "tools/parameter_view.h"

#include <functional>

#include <QBitmap>
#include <QPainter>
#include <QPalette>

namespace dalu::tools {
namespace {

// Marks the see-through pixels. A picture must not draw in exactly this red, or those parts would
// vanish with the background.
const QColor kTransparent(0xFF, 0x00, 0x00);
const QColor kDark(0x20, 0x20, 0x20);
const QColor kDim(0x90, 0x90, 0x90);

QPixmap Picture(int width, int height, const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(width, height);
  pixmap.fill(kTransparent);
  {
    // The inner block ends the painter before setMask, whose effect Qt leaves undefined while the
    // pixmap is being painted on.
    QPainter painter(&pixmap);
    draw(painter);
  }
  pixmap.setMask(pixmap.createMaskFromColor(kTransparent));
  return pixmap;
}

QPixmap Folder() {
  return Picture(10, 13, [](QPainter& painter) {
    painter.setPen(QColor(0x60, 0x48, 0x00));
    painter.setBrush(QColor(0xF0, 0xC8, 0x50));
    // The one-pixel outline makes drawRect cover one pixel more each way: 9 by 8 from row 3 fills
    // columns 0 to 9 and rows 3 to 11.
    painter.drawRect(0, 3, 9, 8);
    painter.drawRect(0, 1, 4, 2);
  });
}

QPixmap Radio(bool on, bool dim) {
  return Picture(11, 11, [=](QPainter& painter) {
    painter.setPen(dim ? kDim : kDark);
    painter.setBrush(Qt::white);
    painter.drawEllipse(0, 0, 10, 10);
    if (!on) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dim ? kDim : kDark);
    painter.drawEllipse(3, 3, 4, 4);
  });
}

QPixmap Switch(bool on, bool dim) {
  return Picture(11, 11, [=](QPainter& painter) {
    painter.setPen(dim ? kDim : kDark);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, 10, 10);
    if (!on) return;
    painter.setPen(QPen(dim ? kDim : kDark, 2));
    const QPoint tick[] = {{2, 5}, {4, 8}, {8, 2}};
    painter.drawPolyline(tick, 3);
  });
}

// A stored-twice value: a small lightning mark.
QPixmap Live(bool dim) {
  return Picture(11, 11, [=](QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(dim ? kDim : QColor(0xE0, 0x80, 0x00));
    const QPoint bolt[] = {{6, 0}, {1, 6}, {5, 6}, {3, 10}, {9, 4}, {5, 4}, {7, 0}};
    painter.drawPolygon(bolt, 7);
  });
}

}  // namespace

void TParameterView::LoadBitmaps() {
  // The list is positional: the "on" picture precedes its "off" partner, and normal ones precede
  // dim ones. Inserting a picture in the middle shifts all that follow.
  bitmaps_ = {Folder(),           Radio(true, false),  Radio(false, false), Switch(true, false),
              Switch(false, false), Radio(true, true), Radio(false, true),  Switch(true, true),
              Switch(false, true),  Live(false),       Live(true)};
}

void TParameterView::DrawItem(QPainter& painter, const QRect& rect, bool selected, const QPalette& palette,
                              const TInspectorLine& line) const {
  const int left = rect.left();
  const int top = rect.top();
  // QRect::right() is the last column inside the rectangle, so one is added to get the edge: left
  // 0 and width 200 give 200.
  const int right = rect.right() + 1;
  painter.fillRect(rect, palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  // Comes after the selection colour and overrides it, so a grey line keeps its disabled text even
  // when selected.
  if (line.grey) text = palette.color(QPalette::Disabled, QPalette::Text);
  painter.setPen(text);
  const QFontMetrics metrics = painter.fontMetrics();
  const auto textAt = [&](int x, const std::string& s) {
    // drawText expects the base line, hence the ascent: a top of 40 and an ascent of 12 put it at
    // 53.
    painter.drawText(x, top + 1 + metrics.ascent(), QString::fromStdString(s));
  };
  const bool glyph = line.glyph != TLineGlyph::None;
  switch (line.kind) {
    case TInspectorLine::Kind::Folder:
      textAt(left + 2, line.name);
      painter.drawPixmap(right - Bitmap(TLineGlyph::Dir).width(), top + 2, Bitmap(TLineGlyph::Dir));
      return;
    case TInspectorLine::Kind::Entry:
      painter.drawPixmap(left + 4, top + 3, Bitmap(line.glyph));
      textAt(left + 20, line.name);
      return;
    case TInspectorLine::Kind::Value:
      if (glyph) painter.drawPixmap(left + 4, top + 3, Bitmap(line.glyph));
      // The name moves from 2 to 20 pixels to clear the picture, which is 11 pixels wide and
      // starts at 4.
      textAt(glyph ? left + 20 : left + 2, line.name);
      // Right-aligned with a gap of 2: a value 30 pixels wide in a line ending at 200 starts at
      // 168.
      textAt(right - metrics.horizontalAdvance(QString::fromStdString(line.value)) - 2, line.value);
      return;
    case TInspectorLine::Kind::Unexpected: textAt(left + 2, line.name); return;
  }
}

}  // namespace dalu::tools
