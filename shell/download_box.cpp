/*
 * Shows a percentage bar and turns every way of dismissing the window into one flag for the
 * progress handler to poll. The flag stays set until SetCancelled clears it, as ShowFor leaves it
 * alone.
 */
#include "shell/download_box.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialog_frame.h"

namespace dalu::shell {

TDownloadBox::TDownloadBox()
    : QDialog(nullptr, DialogBorder(true)),
      gauge1_(new QProgressBar(this)),
      cancelButton_(new QPushButton("Cancel", this)) {
  setObjectName("DownloadBox");
  gauge1_->setObjectName("Gauge1");
  gauge1_->setRange(0, 100);
  gauge1_->setValue(0);
  gauge1_->setStyleSheet("QProgressBar { border: 1px solid gray; background: white; text-align: center; }"
                         "QProgressBar::chunk { background: #4a86f0; }");
  gauge1_->setFixedHeight(22);
  // Push buttons in a dialog are auto-default; without this, Enter could press Cancel.
  cancelButton_->setAutoDefault(false);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelled_ = true; });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gauge1_);
  layout->addLayout(CentredRow(*cancelButton_));
  setFixedSize(340, 96);
}

// QProgressBar ignores a value outside its range: after 40, a call with 101 leaves the gauge at
// 40.
void TDownloadBox::SetGauge(int percent) { gauge1_->setValue(percent); }

int TDownloadBox::Gauge() const { return gauge1_->value(); }

void TDownloadBox::ShowFor(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
  ShowCentred(*this);
}

void TDownloadBox::closeEvent(QCloseEvent* event) {
  cancelled_ = true;
  event->accept();
}

void TDownloadBox::reject() {
  // Set before the base call, whose signals may run handlers that read the flag.
  cancelled_ = true;
  QDialog::reject();
}

}  // namespace dalu::shell
