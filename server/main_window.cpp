/*
 * Shows trace lines in a bounded list and turns the user's actions into callbacks, each of which
 * may be empty. The window changes no tracing itself: the check box only calls the matching
 * callback. Closing is likewise just a request, left to whoever set the callback.
 */
#include "server/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/forms/exception_barrier.h"

namespace dalu::server {

TMainWindow::TMainWindow() {
  setWindowTitle("Dalu-Server, Version 2.2.1, 11.11.97");
  resize(435, 300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* topPanel = new QWidget(this);
  topPanel->setFixedHeight(29);
  button1_ = new QPushButton("Clear", topPanel);
  button1_->setGeometry(4, 4, 89, 21);
  checkBox1_ = new QCheckBox("Debug Messages", topPanel);
  checkBox1_->setGeometry(108, 4, 165, 17);
  layout->addWidget(topPanel);

  listBoxDisplay_ = new QListWidget(this);
  listBoxDisplay_->setUniformItemSizes(true);
  layout->addWidget(listBoxDisplay_);

  connect(button1_, &QPushButton::clicked, this, [this] { listBoxDisplay_->clear(); });
  // Unlike toggled, clicked is not emitted by setChecked, so setting the box from code calls
  // neither trace callback.
  connect(checkBox1_, &QCheckBox::clicked, this, [this] { forms::Guarded([this] { CheckBox1Click(); }); });
}

void TMainWindow::AddTraceLine(const std::string& line) {
  // takeItem gives up ownership, so the oldest row must be deleted here.
  if (listBoxDisplay_->count() >= kMaxLines) delete listBoxDisplay_->takeItem(0);
  listBoxDisplay_->addItem(QString::fromStdString(line.substr(0, 255)));
  listBoxDisplay_->setCurrentRow(listBoxDisplay_->count() - 1);
}

void TMainWindow::ShowView() {
  showNormal();
  raise();
}

void TMainWindow::HideView() { hide(); }

void TMainWindow::CheckBox1Click() {
  const std::function<void()>& event = checkBox1_->isChecked() ? OnTraceOn : OnTraceOff;
  if (event) event();
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open, even when no callback is set.
  event->ignore();
  forms::Guarded([this] {
    if (OnCloseRequest) OnCloseRequest();
  });
}

}  // namespace dalu::server
