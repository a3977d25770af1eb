// screen_grab FILE [TIMEOUT_MS]: saves the screen of $DISPLAY as a PNG file
// once it shows something (not a single colour) and two pictures taken
// 200 ms apart are the same, so that a window that is still being mapped or
// painted is not caught half done. Exit code 1 when that did not happen in
// time (default 20 s).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

namespace {

bool ShowsSomething(const QImage& picture) {
  const QRgb background = picture.pixel(0, 0);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) != background) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc < 2) return 2;
  const int timeoutMs = argc > 2 ? QString(argv[2]).toInt() : 20000;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 2;
  QElapsedTimer clock;
  clock.start();
  QImage last;
  while (clock.elapsed() < timeoutMs) {
    const QImage picture = screen->grabWindow(0).toImage();
    if (picture == last && ShowsSomething(picture)) return picture.save(argv[1], "PNG") ? 0 : 2;
    last = picture;
    QThread::msleep(200);
  }
  return 1;
}
