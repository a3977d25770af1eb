#pragma once

#include <cstdint>
#include <memory>

#include <QDialog>
#include <QTimer>

#include "shell/script_loader_model.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace dalu::devicelink {
class TDeviceInterface;
}

namespace dalu::shell {

// The package installer's window, "Package Installer": the action and the
// gauge above, the log in the middle, one button below. It shows its model
// and forwards the timer, the button and the close box to it.
class TScriptLoader : public QDialog {
public:
  static constexpr const char* kClassName = "TScriptLoader";
  static constexpr int kTimerIntervalMs = 250;
  // The gauge ends this far short of its panel's right edge.
  static constexpr int kGaugeRightMargin = 15;

  // `device`: null for the program's DeviceInterface.
  explicit TScriptLoader(QWidget* owner, devicelink::TDeviceInterface* device = nullptr);
  ~TScriptLoader() override;

  TScriptLoaderModel& Model() { return model_; }
  // The section "paths" of the program's settings, on the first call.
  bool LoadPaths();
  void Install(std::uint8_t deviceIndex) { model_.Install(deviceIndex); }

  QPushButton& Button() const { return *button_; }
  const QProgressBar& Gauge() const { return *gauge_; }
  const QPlainTextEdit& LogMemo() const { return *logMemo_; }
  const QTimer& Timer() const { return timer_; }

  // The resize rule: the button's left edge centres it; the gauge's width,
  // or nothing when it would not be positive.
  static int CentredLeft(int panelWidth, int buttonWidth);
  static std::optional<int> GaugeWidth(int panelWidth, int gaugeLeft);

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildControls();
  void ShowModel();
  void ApplyResizeRule();

  TScriptLoaderModel model_;
  QTimer timer_;
  QWidget* upperPanel_ = nullptr;
  QWidget* lowerPanel_ = nullptr;
  QLabel* actionStr_ = nullptr;
  QProgressBar* gauge_ = nullptr;
  QPlainTextEdit* logMemo_ = nullptr;
  QPushButton* button_ = nullptr;
  std::size_t linesShown_ = 0;
};

}  // namespace dalu::shell
