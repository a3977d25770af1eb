#pragma once

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;

namespace dalu::shell {

// The "Load View" window of the control panel: a read-only memo of what a
// program load is doing. Whoever shows it disables the main window first;
// closing it enables the main window again. It has no owner, so that it
// stays live while the main window is disabled.
class TLoadViewBox : public QDialog {
public:
  explicit TLoadViewBox(QWidget* mainWindow);

  QPlainTextEdit& Memo1() const { return *memo1_; }
  // Shown centred on the screen.
  void ShowCentred();

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void EnableMainWindow();

  QPointer<QWidget> mainWindow_;
  QPlainTextEdit* memo1_;
};

}  // namespace dalu::shell
