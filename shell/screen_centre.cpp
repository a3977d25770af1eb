/*
 * Centres a window, frame included, within the part of its screen that panels and taskbars leave
 * free; without a screen the window stays put.
 */
#include "shell/screen_centre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dalu::shell {

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // move() places the frame's corner, so the frame's rectangle is centred, not the client area's.
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace dalu::shell
