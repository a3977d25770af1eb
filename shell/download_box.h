#pragma once

#include <string>

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace dalu::shell {

// The download window: a gauge of the loader's progress and a Cancel button.
// Cancel and closing the window both set Cancelled, which the device
// interface's progress handler reads; the button leaves the window open.
// It has no owner, so that it stays live while the main window is disabled
// during a download.
class TDownloadBox : public QDialog {
public:
  TDownloadBox();

  bool Cancelled() const { return cancelled_; }
  void SetCancelled(bool cancelled) { cancelled_ = cancelled; }

  void SetGauge(int percent);
  int Gauge() const;
  // Shown with the caption, centred on the screen.
  void ShowFor(const std::string& caption);

  QPushButton& CancelButton() const { return *cancelButton_; }

protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape closes the window, which cancels as well.
  void reject() override;

private:
  QProgressBar* gauge1_;
  QPushButton* cancelButton_;
  bool cancelled_ = false;
};


}  // namespace dalu::shell
