/*
 * Paints the small button pictures with QPainter at run time and hands them out as icons. A
 * request creates a transparent pixmap, a switch picks the matching strokes, and the finished
 * pixmap is wrapped in an icon. All drawing steps share one painter whose pen, brush and transform
 * are never restored, so each picture has to set what it uses. The coordinates are plain pixels
 * laid out for the fixed canvas and do not scale with its size.
 */
#include "curves/curve_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dalu::curves {

namespace {

constexpr int kSize = 16;

// A curved arrow for undo (pointing left) and redo (pointing right).
void DrawTurn(QPainter& p, bool left) {
  // Redo is the undo picture mirrored: x is negated and then shifted by the width, so x = 4 lands
  // at 16 - 4 = 12. With the two calls swapped, the picture would fall outside the pixmap.
  if (!left) {
    p.translate(kSize, 0);
    p.scale(-1, 1);
  }
  p.setPen(QPen(QColor(0, 90, 170), 2));
  QPainterPath arc;
  arc.moveTo(4, 7);
  arc.cubicTo(7, 2, 14, 4, 13, 9);
  arc.cubicTo(12.5, 12, 10, 13, 8, 13);
  p.drawPath(arc);
  p.setBrush(QColor(0, 90, 170));
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF({QPointF(1, 5), QPointF(7, 4), QPointF(4, 10)}));
}

// Rows of a list with a marker for adding, inserting or removing.
void DrawRows(QPainter& p, TCurveGlyph glyph) {
  p.setPen(QColor(90, 90, 90));
  p.setBrush(Qt::white);
  for (int row = 0; row < 3; ++row) p.drawRect(1, 1 + row * 5, 9, 4);
  const QColor mark = glyph == TCurveGlyph::Remove ? QColor(200, 30, 30) : QColor(20, 140, 40);
  p.setPen(QPen(mark, 2));
  // Insert puts its marker beside the middle row, the others beside the last one. Remove keeps the
  // bare bar as a minus; the vertical stroke below turns it into a plus for the other two.
  const int y = glyph == TCurveGlyph::Insert ? 8 : 13;
  p.drawLine(10, y, 15, y);
  if (glyph != TCurveGlyph::Remove) p.drawLine(12, y - 3, 12, y + 2);
}

void Draw(QPainter& p, TCurveGlyph glyph) {
  switch (glyph) {
    case TCurveGlyph::Add:
    case TCurveGlyph::Insert:
    case TCurveGlyph::Remove: return DrawRows(p, glyph);
    case TCurveGlyph::Calculate: {
      p.setPen(QPen(QColor(170, 30, 30), 2));
      QPainterPath s;
      s.moveTo(1, 14);
      s.cubicTo(6, 14, 10, 2, 15, 2);
      p.drawPath(s);
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.drawLine(1, 15, 15, 15);
      p.drawLine(1, 1, 1, 15);
      return;
    }
    case TCurveGlyph::Undo: return DrawTurn(p, true);
    case TCurveGlyph::Redo: return DrawTurn(p, false);
    case TCurveGlyph::FitView: {
      p.setPen(QPen(QColor(40, 40, 40), 1));
      p.drawRect(3, 3, 10, 10);
      p.setPen(QPen(QColor(0, 90, 170), 2));
      for (const QPoint& corner : {QPoint(1, 1), QPoint(15, 1), QPoint(1, 15), QPoint(15, 15)}) {
        // The ticks run inward from each corner: at x = 15 the offset is -3, so the stroke ends at
        // 12.
        const int dx = corner.x() < 8 ? 3 : -3;
        const int dy = corner.y() < 8 ? 3 : -3;
        p.drawLine(corner, corner + QPoint(dx, 0));
        p.drawLine(corner, corner + QPoint(0, dy));
      }
      return;
    }
    case TCurveGlyph::Print: {
      p.setPen(QColor(60, 60, 60));
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 8, 5);
      p.setBrush(QColor(180, 180, 180));
      p.drawRect(1, 6, 14, 6);
      p.setBrush(Qt::white);
      p.drawRect(4, 10, 8, 5);
      return;
    }
    case TCurveGlyph::Ok: {
      p.setPen(QPen(QColor(20, 140, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygon({QPoint(2, 8), QPoint(6, 12), QPoint(14, 3)}));
      return;
    }
    case TCurveGlyph::Cancel: {
      p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(3, 3, 13, 13);
      p.drawLine(13, 3, 3, 13);
      return;
    }
  }
}

}  // namespace

QIcon CurveGlyph(TCurveGlyph glyph) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  Draw(painter, glyph);
  // Painting must end before the pixmap is copied into the icon, as a pixmap should not be copied
  // while a painter is active on it.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace dalu::curves
