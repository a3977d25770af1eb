/*
 * Draws the splash pictures in code, so no image files are loaded. SplashPicturePixmap paints back
 * to front: the background fills the whole pixmap, which starts out uninitialised, then come the
 * motor and the titles. The picture value selects the colours at each step, with plain palette
 * colours for Image16 and finer shades for the others.
 */
#include "shell/splash_pictures.h"

#include <cmath>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace dalu::shell {
namespace {

constexpr int kPictureWidth = 338;
constexpr int kPictureHeight = 180;

// The sixteen colours of a 16-colour screen that the picture uses.
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kTeal(0, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kYellow(255, 255, 0);

void PaintBackground(QPainter& painter, TSplashPicture picture) {
  const QRect all(0, 0, kPictureWidth, kPictureHeight);
  switch (picture) {
    case TSplashPicture::Image16:
      painter.fillRect(all, kNavy);
      painter.fillRect(0, 118, kPictureWidth, 62, kTeal);
      break;
    case TSplashPicture::Image256: {
      // Bands of a 256-colour palette.
      constexpr int kBands = 24;
      for (int band = 0; band < kBands; ++band) {
        // Taking both edges from the same formula leaves no gaps: 180 / 24 is 7.5, so the bands
        // run 0 to 7, 7 to 15 and so on, and the last ends at 180.
        const int top = band * kPictureHeight / kBands;
        const int bottom = (band + 1) * kPictureHeight / kBands;
        painter.fillRect(0, top, kPictureWidth, bottom - top, QColor(0, 24 + band * 4, 96 + band * 6));
      }
      break;
    }
    case TSplashPicture::Image32768: {
      QLinearGradient gradient(0, 0, 0, kPictureHeight);
      gradient.setColorAt(0, QColor(8, 24, 72));
      gradient.setColorAt(0.65, QColor(24, 96, 168));
      gradient.setColorAt(1, QColor(120, 180, 220));
      painter.fillRect(all, gradient);
      break;
    }
  }
}

// A linear motor: the stator as a row of coils, the slider above it and
// the position profile it runs.
void PaintMotor(QPainter& painter, TSplashPicture picture) {
  const bool flat = picture == TSplashPicture::Image16;
  // Smoothing would blend edges into shades that the 16 colours don't contain.
  painter.setRenderHint(QPainter::Antialiasing, !flat);
  for (int coil = 0; coil < 12; ++coil) {
    // The last coil starts at 24 + 11 * 25 = 299 and ends at 319, inside the width of 338.
    painter.fillRect(24 + coil * 25, 150, 20, 14, flat ? kSilver : QColor(200, 200, 210));
  }
  painter.fillRect(110, 132, 90, 14, flat ? kYellow : QColor(250, 200, 40));
  QPainterPath profile;
  profile.moveTo(24, 112);
  for (int x = 0; x <= 290; x += 2) {
    const double phase = x / 290.0;
    // An S-curve with zero slope at both ends: y is 112 at phase 0, 94 at 0.5 and 76 at 1. Smaller
    // y is higher on the picture.
    const double y = 112 - 36 * (phase - std::sin(2 * M_PI * phase) / (2 * M_PI));
    profile.lineTo(24 + x, y);
  }
  painter.setPen(QPen(flat ? kYellow : QColor(255, 230, 120), 2));
  painter.drawPath(profile);
}

void PaintTitle(QPainter& painter, TSplashPicture picture) {
  QFont title("DejaVu Sans", 22, QFont::Bold, true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 14, kPictureWidth, 40), Qt::AlignHCenter, "Corvak-Dalu");
  QFont subtitle("DejaVu Sans", 9);
  painter.setFont(subtitle);
  painter.setPen(picture == TSplashPicture::Image16 ? kSilver : QColor(220, 230, 245));
  painter.drawText(QRect(0, 52, kPictureWidth, 20), Qt::AlignHCenter, "Linear-motor drive configuration");
  painter.drawText(QRect(0, 68, kPictureWidth, 20), Qt::AlignHCenter, "Release 1.3.12");
}

}  // namespace

QPixmap SplashPicturePixmap(TSplashPicture picture) {
  QPixmap pixmap(kPictureWidth, kPictureHeight);
  QPainter painter(&pixmap);
  PaintBackground(painter, picture);
  PaintMotor(painter, picture);
  PaintTitle(painter, picture);
  if (picture == TSplashPicture::Image16) {
    painter.setPen(kBlue);
    // The outline comes out one pixel larger than the given size, so 1 is taken off to keep its
    // right and bottom edges inside.
    painter.drawRect(0, 0, kPictureWidth - 1, kPictureHeight - 1);
  }
  return pixmap;
}

}  // namespace dalu::shell
