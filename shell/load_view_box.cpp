/*
 * A memo window that gives the main window back to the user when it goes. Both ways out,
 * closeEvent and reject, pass through EnableMainWindow.
 */
#include "shell/load_view_box.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shell/dialog_frame.h"

namespace dalu::shell {

TLoadViewBox::TLoadViewBox(QWidget* mainWindow)
    : QDialog(nullptr, DialogBorder(true)),
      mainWindow_(mainWindow),
      memo1_(new QPlainTextEdit(this)) {
  setObjectName("LoadViewBox");
  setWindowTitle("Load View");
  memo1_->setObjectName("Memo1");
  memo1_->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo1_);
  resize(420, 260);
}

// The qualified name reaches the free function, which this method's own name would otherwise hide.
void TLoadViewBox::ShowCentred() { shell::ShowCentred(*this); }

void TLoadViewBox::closeEvent(QCloseEvent* event) {
  EnableMainWindow();
  event->accept();
}

// Escape closes the window as its system menu does.
void TLoadViewBox::reject() {
  EnableMainWindow();
  QDialog::reject();
}

void TLoadViewBox::EnableMainWindow() {
  // The QPointer turns null when the main window is destroyed first.
  if (mainWindow_) mainWindow_->setEnabled(true);
}

}  // namespace dalu::shell
