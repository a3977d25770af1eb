#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "server/dalu_server.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace dalu::server {

// The debug window: the trace lines of the devices, "Debug Messages" to turn
// tracing on and off, "Clear" to empty the list. Its close box only hides it.
class TMainWindow : public QWidget, public TServerView {
  Q_OBJECT

public:
  static constexpr int kMaxLines = 401;

  TMainWindow();

  std::function<void()> OnTraceOn;
  std::function<void()> OnTraceOff;
  std::function<void()> OnCloseRequest;

  // Adds a line at the end (dropping the oldest when the list is full) and
  // scrolls to it.
  void AddTraceLine(const std::string& line) override;
  void ShowView() override;
  void HideView() override;

  QListWidget* ListBoxDisplay() const { return listBoxDisplay_; }
  QCheckBox* CheckBox1() const { return checkBox1_; }
  QPushButton* Button1() const { return button1_; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void CheckBox1Click();

  QListWidget* listBoxDisplay_;
  QCheckBox* checkBox1_;
  QPushButton* button1_;
};

}  // namespace dalu::server
