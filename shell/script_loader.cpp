/*
 * Puts a window around the installer model, which holds the state and makes the decisions. The
 * model acts on the window through three callbacks: run it modally, switch the timer, redraw. In
 * the other direction, timer ticks, button clicks and close requests go to the model. ShowModel
 * copies the model's state into the controls, and the resize rule places the button and the gauge,
 * which no layout manages.
 */
#include "shell/script_loader.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/forms/exception_barrier.h"
#include "platform/profile/ini_file.h"
#include "platform/rtl/program_dir.h"
#include "shell/dialog_frame.h"
#include "shell/main_form.h"

namespace dalu::shell {
namespace {

constexpr int kUpperPanelHeight = 64;
constexpr int kLowerPanelHeight = 44;
constexpr int kLabelLeft = 12;
constexpr int kValueLeft = 80;

QLabel* PlacedLabel(QWidget* panel, const char* text, int left, int top) {
  auto* label = new QLabel(text, panel);
  label->move(left, top);
  return label;
}

}  // namespace

// The callbacks use the timer and the controls, which are made after the model, so the model may
// call them only once BuildControls has run.
TScriptLoader::TScriptLoader(QWidget* owner, devicelink::TDeviceInterface* device)
    : QDialog(owner, DialogBorder(false)),
      model_({[this] { exec(); }, [this](bool enabled) { enabled ? timer_.start() : timer_.stop(); },
              [this] { ShowModel(); }},
             device) {
  setObjectName(kClassName);
  setWindowTitle("Package Installer");
  timer_.setInterval(kTimerIntervalMs);
  // The guard keeps an exception from a tick from escaping into Qt's event loop.
  connect(&timer_, &QTimer::timeout, this, [this] { forms::Guarded([&] { model_.Tick(); }); });
  BuildControls();
  resize(420, 330);
  ShowModel();
}

TScriptLoader::~TScriptLoader() { timer_.stop(); }

void TScriptLoader::BuildControls() {
  upperPanel_ = new QWidget;
  upperPanel_->setFixedHeight(kUpperPanelHeight);
  PlacedLabel(upperPanel_, "Action:", kLabelLeft, 10);
  actionStr_ = PlacedLabel(upperPanel_, "", kValueLeft, 10);
  PlacedLabel(upperPanel_, "Progress:", kLabelLeft, 36);
  gauge_ = new QProgressBar(upperPanel_);
  gauge_->setRange(0, 100);
  gauge_->setTextVisible(false);
  gauge_->setStyleSheet("QProgressBar { border: 1px solid gray; background: white; }"
                        "QProgressBar::chunk { background: #0000ff; }");
  gauge_->setGeometry(kValueLeft, 34, 200, 18);

  auto* logPanel = new QGroupBox("Log window");
  logMemo_ = new QPlainTextEdit;
  logMemo_->setReadOnly(true);
  logMemo_->setObjectName("LogMemo");
  auto* logLayout = new QVBoxLayout(logPanel);
  logLayout->addWidget(logMemo_);

  lowerPanel_ = new QWidget;
  lowerPanel_->setFixedHeight(kLowerPanelHeight);
  button_ = new QPushButton(lowerPanel_);
  // Push buttons in a dialog are auto-default; turning that off keeps Enter from pressing this
  // one.
  button_->setAutoDefault(false);
  button_->setFixedSize(90, 26);
  // The model decides what a click means; the window closes only when it answers true.
  connect(button_, &QPushButton::clicked, this, [this] {
    if (model_.ButtonClick()) accept();
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(upperPanel_);
  layout->addWidget(logPanel, 1);
  layout->addWidget(lowerPanel_);
}

bool TScriptLoader::LoadPaths() { return model_.LoadPaths(SettingsFile.get(), rtl::ProgramDir()); }

// The log only grows during a run (it is cleared as a whole): new lines are
// appended, so a long log does not slow a download's progress down.
void TScriptLoader::ShowModel() {
  actionStr_->setText(QString::fromStdString(model_.ActionStr()));
  // The label has no layout, so it must be resized by hand to fit the new text.
  actionStr_->adjustSize();
  gauge_->setValue(model_.Gauge());
  button_->setText(QString::fromStdString(model_.ButtonCaption()));
  const std::vector<std::string>& lines = model_.LogMemo();
  // Fewer lines than already shown means the log was cleared. With 5 shown and 7 in the model,
  // only the last two are appended; with 5 shown and 1 in the model, the memo starts again from
  // the first line.
  if (lines.size() < linesShown_) {
    logMemo_->clear();
    linesShown_ = 0;
  }
  for (; linesShown_ < lines.size(); ++linesShown_) logMemo_->appendPlainText(QString::fromStdString(lines[linesShown_]));
}

// QDialog's own handler is not called: it would go through reject() and ask CloseQuery a second
// time.
void TScriptLoader::closeEvent(QCloseEvent* event) {
  if (model_.CloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Escape: as the close box.
void TScriptLoader::reject() {
  // While the model refuses, Escape has no effect. Otherwise the modal run ends with the accepted
  // result, as after the button.
  if (model_.CloseQuery()) accept();
}

void TScriptLoader::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ApplyResizeRule();
}

void TScriptLoader::ApplyResizeRule() {
  // Brings the panels to their new widths at once; the lines below read them.
  layout()->activate();
  // In a 412 pixel panel the 90 pixel button starts at (412 - 90) / 2 = 161, and (44 - 26) / 2 = 9
  // pixels down.
  button_->move(CentredLeft(lowerPanel_->width(), button_->width()), (kLowerPanelHeight - button_->height()) / 2);
  // In a window too narrow for the gauge, it keeps its last width.
  if (const std::optional<int> width = GaugeWidth(upperPanel_->width(), gauge_->x()))
    gauge_->resize(*width, gauge_->height());
}

int TScriptLoader::CentredLeft(int panelWidth, int buttonWidth) { return (panelWidth - buttonWidth) / 2; }

std::optional<int> TScriptLoader::GaugeWidth(int panelWidth, int gaugeLeft) {
  // A 412 pixel panel with the gauge at 80 leaves 412 - 80 - 15 = 317.
  const int width = panelWidth - gaugeLeft - kGaugeRightMargin;
  if (width <= 0) return std::nullopt;
  return width;
}

}  // namespace dalu::shell
