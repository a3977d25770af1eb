/*
 * Paints a button's symbol as dark blue text centred on a transparent square of 22 by 22 pixels
 * and hands it back as an icon.
 */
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

}  // namespace dalu::curves
