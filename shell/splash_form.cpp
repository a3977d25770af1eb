/*
 * Shows a start-up splash whose picture depends on the primary screen's colour depth. The
 * constructor takes palette size and bits per pixel, builds a label for each picture, shows the
 * one that ChooseSplashPicture names and centres the form. TSplashHolder governs its life:
 * ShowSplash paints it without waiting for the event loop, and FreeSplash hides it and leaves the
 * deletion to the loop.
 */
#include "shell/splash_form.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>

#include "shell/splash_pictures.h"

namespace dalu::shell {
namespace {

constexpr int kHighColourBits = 15;
constexpr int kFullPalette = 256;

// Screens of eight bits or fewer work with a palette of that many colours.
int PaletteEntriesOf(const QScreen* screen) {
  const int depth = screen != nullptr ? screen->depth() : 24;
  // A depth of 4 gives 16 entries and 8 gives 256; deeper screens give 0, meaning no palette.
  return depth <= 8 ? 1 << depth : 0;
}

int BitsPerPixelOf(const QScreen* screen) { return screen != nullptr ? screen->depth() : 24; }

}  // namespace

TSplashPicture ChooseSplashPicture(int paletteEntries, int bitsPerPixel) {
  // A palette of 256 gets Image256 and one of 16 gets Image16. With no palette, 12 bits also get
  // Image16, since 0 is below 256, while 24 bits get Image32768.
  if (paletteEntries > 0 || bitsPerPixel < kHighColourBits)
    return paletteEntries < kFullPalette ? TSplashPicture::Image16 : TSplashPicture::Image256;
  return TSplashPicture::Image32768;
}

TSplashForm::TSplashForm()
    : TSplashForm(PaletteEntriesOf(QGuiApplication::primaryScreen()), BitsPerPixelOf(QGuiApplication::primaryScreen())) {}

TSplashForm::TSplashForm(int paletteEntries, int bitsPerPixel)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      panel_(new QFrame(this)) {
  setFixedSize(kWidth, kHeight);
  panel_->setFrameStyle(QFrame::Box | QFrame::Plain);
  panel_->setLineWidth(2);
  panel_->setGeometry(0, 0, kWidth, kHeight);
  // The order must follow the enumerators, whose values index this array.
  QLabel** images[] = {&Image16, &Image256, &Image32768};
  for (const TSplashPicture picture :
       {TSplashPicture::Image16, TSplashPicture::Image256, TSplashPicture::Image32768}) {
    QLabel*& image = *images[static_cast<int>(picture)];
    image = new QLabel(panel_);
    // Inset by the panel's two-pixel line, which leaves 338 x 180, the pictures' exact size.
    image->setGeometry(2, 2, kWidth - 4, kHeight - 4);
    image->setPixmap(SplashPicturePixmap(picture));
    image->hide();
  }
  Show(ChooseSplashPicture(paletteEntries, bitsPerPixel));
  CentreOnScreen();
}

void TSplashForm::Show(TSplashPicture picture) {
  shown_ = picture;
  Image16->setVisible(picture == TSplashPicture::Image16);
  Image256->setVisible(picture == TSplashPicture::Image256);
  Image32768->setVisible(picture == TSplashPicture::Image32768);
}

void TSplashForm::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(screen->geometry().center());
  move(frame.topLeft());
}

void TSplashHolder::ShowSplash() {
  form_ = new TSplashForm;
  form_->setAttribute(Qt::WA_DeleteOnClose);
  form_->show();
  form_->repaint();
}

// Freed by the event loop, never under the handler that asks.
void TSplashHolder::FreeSplash() {
  if (form_ == nullptr) return;
  // deleteLater waits for the event loop, so the form is hidden first to vanish at once.
  form_->hide();
  form_->deleteLater();
  form_ = nullptr;
}

}  // namespace dalu::shell
