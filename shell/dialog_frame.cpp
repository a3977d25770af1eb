/*
 * Window flags, centring and a button row for dialogs; the functions keep no state and work on the
 * widget or flag passed in.
 */
#include "shell/dialog_frame.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QWidget>

namespace dalu::shell {

Qt::WindowFlags DialogBorder(bool minimiseBox) {
  // CustomizeWindowHint switches off the default title bar hints, so the window asks for just the
  // buttons named here.
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (minimiseBox) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

void PlaceCentred(QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame includes the title bar, and move() places the frame's corner too, so the whole
  // window is centred.
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

void ShowCentred(QWidget& window) {
  PlaceCentred(window);
  window.show();
  window.raise();
}

QHBoxLayout* CentredRow(QWidget& button) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(&button);
  row->addStretch();
  return row;
}

}  // namespace dalu::shell
