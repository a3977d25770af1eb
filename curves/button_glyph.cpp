#include "curves/button_glyph.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace dalu::curves {

QIcon ButtonGlyph(const char* symbol) {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = painter.font();
  font.setPixelSize(17);
  painter.setFont(font);
  painter.setPen(QColor(0, 0, 128));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(symbol));
  return QIcon(pixmap);
}

QIcon PrinterGlyph() {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0, 0, 128));
  painter.setBrush(Qt::white);
  painter.drawRect(6, 2, 10, 7);
  painter.setBrush(QColor(160, 160, 176));
  painter.drawRect(2, 8, 18, 8);
  painter.setBrush(Qt::white);
  painter.drawRect(6, 13, 10, 7);
  painter.drawLine(8, 16, 14, 16);
  painter.drawLine(8, 18, 13, 18);
  return QIcon(pixmap);
}

}  // namespace dalu::curves
