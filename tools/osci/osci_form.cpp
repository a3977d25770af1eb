/*
 * Shows an oscilloscope window: it builds the chart, the four setting pages and the button column,
 * and passes the user's actions to a TOsciModel, which holds the settings, the view and the
 * traces. Actions mainly go through Handle, which reads the chart's division counts, calls the
 * model and then shows the whole model again; showing_ keeps signals raised by that showing from
 * counting as input. The open windows are listed because they share one variable box and its list,
 * and a change there has to reach them all, later for a window that is busy. The model calls back
 * through functions set in the constructor.
 */
#include "tools/osci/osci_form.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "parameters/device_services.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/key_preview.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/program_dir.h"
#include "shell/diagram.h"
#include "shell/graph_control.h"
#include "shell/graph_object.h"
#include "shell/print_frm.h"
#include "tools/show_failure.h"
#include "tools/tool_glyphs.h"
#include "tools/var_box.h"

namespace dalu::tools {

namespace {

// The two lines below the chart, painted by the window.
class TInfoTextBox : public QWidget {
public:
  TInfoTextBox(QWidget* parent, std::function<void(QWidget&)> paint)
      : QWidget(parent), paint_(std::move(paint)) {}

protected:
  void paintEvent(QPaintEvent*) override { paint_(*this); }

private:
  std::function<void(QWidget&)> paint_;
};

// A QPointer turns null when its window is deleted, so whoever walks this list must test each
// entry before using it.
std::vector<QPointer<TMdiOsciForm>>& OpenWindows() {
  static std::vector<QPointer<TMdiOsciForm>> windows;
  return windows;
}

QStringList ItemsOf(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << QString::fromStdString(item);
  return list;
}

template <std::size_t N>
QStringList ItemsOf(const std::array<const char*, N>& texts) {
  QStringList list;
  for (const char* text : texts) list << text;
  return list;
}

// ShowModel calls this after each action, so the items are compared first and rebuilt only where
// they differ. Signals are blocked because clearing and filling would report index changes. An
// index of -1 leaves the box without a selection.
void ShowChoice(QComboBox& box, const TComboChoice& choice) {
  const QSignalBlocker blocker(box);
  const QStringList items = ItemsOf(choice.items);
  bool same = box.count() == items.size();
  for (int i = 0; same && i < items.size(); ++i) same = box.itemText(i) == items[i];
  if (!same) {
    box.clear();
    box.addItems(items);
  }
  box.setCurrentIndex(choice.index);
  box.setEnabled(choice.enabled);
}

void ShowText(QLineEdit& edit, const std::string& text) {
  // Equal text is left alone because setText would move the cursor to the end and drop the undo
  // history while the user is typing.
  if (edit.text().toStdString() == text) return;
  const QSignalBlocker blocker(edit);
  edit.setText(QString::fromStdString(text));
}

QToolButton* ToolButton(const QString& text, const QString& hint) {
  auto* button = new QToolButton;
  button->setText(text);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setMinimumWidth(30);
  return button;
}

QLineEdit* LimitedEdit(int maxLength, int width) {
  auto* edit = new QLineEdit;
  edit->setMaxLength(maxLength);
  edit->setFixedWidth(width);
  return edit;
}

QColor BgrColour(std::uint32_t bgr) { return shell::ColorOf(bgr); }

}  // namespace

TMdiOsciForm::TMdiOsciForm(QWidget* owner, const shell::TMdiChildParams& params)
    : TAbstractMdiChild(owner, params) {
  setWindowTitle("Osci");
  TVarBox& variableBox = VarBox();
  // The model is given the variables of the shared box, so a change made in one window concerns
  // the others too.
  model_ =
      std::make_unique<TOsciModel>(*Services(), variableBox.Model().Variables(), ReadOsciIni());
  TOsciModel& m = *model_;

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  auto* graphPanel = new QWidget;
  auto* graphLayout = shell::WhiteChartPanel(*graphPanel);
  chart_ = new shell::TGraphControl(graphPanel);
  graphLayout->addWidget(chart_, 1);
  infoTextPaintBox_ = new TInfoTextBox(graphPanel, [this](QWidget& box) { PaintInfoText(box); });
  // Room for the two lines that PaintInfoText draws: with a font height of 15 the box is 36 high,
  // the first line starts at 2 and the second at 17.
  infoTextPaintBox_->setFixedHeight(2 * QFontMetrics(font()).height() + 6);
  graphLayout->addWidget(infoTextPaintBox_);
  left->addWidget(graphPanel, 1);

  tabSet1_ = new QTabBar;
  notebook2_ = new QStackedWidget;
  // The pages must be added in the order of the tab names below, since the tab's index is used
  // directly as the index of the page.
  notebook2_->addWidget(CreateChannelPage());
  notebook2_->addWidget(CreateTriggerPage());
  notebook2_->addWidget(CreateAcquirePage());
  notebook2_->addWidget(CreateDisplayPage());
  for (const char* name : {"Chan-A/Chan-B", "Trigger", "Acquire", "Display"})
    tabSet1_->addTab(name);
  connect(tabSet1_, &QTabBar::currentChanged, notebook2_, &QStackedWidget::setCurrentIndex);
  auto* bottom = new QWidget;
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(2, 2, 2, 2);
  bottomLayout->addWidget(notebook2_);
  bottomLayout->addWidget(tabSet1_);
  left->addWidget(bottom);
  layout->addLayout(left, 1);
  layout->addWidget(CreateButtonPanel());

  chart_->SetCaptionX("Time [ms]");
  // Room for a signed value of five digits with its two decimals.
  chart_->SetLabDigitsY1(8);
  chart_->SetLabDigitsY2(8);
  // The chart gets pointers to objects inside the model, so they have to be taken back before the
  // model goes.
  chart_->SetGraphObject(1, &m.ChannelA().GraphObject());
  chart_->SetGraphObject(2, &m.ChannelB().GraphObject());
  chart_->SetInfoLabelText("");
  // Called when the origin is changed from the chart. The origin goes into the view first, because
  // OriginChanged reads it from there to form the offset text.
  chart_->OnOrigY1Change = [this](double y) {
    model_->view.origin[kAxisY1] = y;
    model_->OriginChanged(0);
    ShowModel();
  };
  chart_->OnOrigY2Change = [this](double y) {
    model_->view.origin[kAxisY2] = y;
    model_->OriginChanged(1);
    ShowModel();
  };
  QFont infoFont = chart_->InfoLabel()->font();
  infoFont.setPointSize(12);
  infoFont.setBold(true);
  chart_->InfoLabel()->setFont(infoFont);

  // Through these functions the model reaches the window without knowing its type. They capture
  // this, so the model must not call them once the window is gone.
  m.onTracesCleared = [this] { chart_->Diagram()->update(); };
  m.onInfoChanged = [this] { infoTextPaintBox_->update(); };
  m.onEditVariables = [this] { return EditVariables(); };
  m.onStateChanged = [this] { ShowControls(); };
  m.SetColour(0, 3);
  m.SetColour(1, 0);
  // Without a device Start remains disabled; ShowControls asks for the device again each time it
  // sets the button.
  m.controls.startEnabled = Services()->IsDevice();
  m.controls.shotEnabled = false;

  keyPreview_ =
      std::make_unique<forms::KeyPreview>(*this, [this](char& key) { FormKeyPress(key); });
  OpenWindows().push_back(this);
  // The callback captures nothing, so it stays usable even if the shared box calls it after this
  // window has been closed.
  variableBox.SetOwner(this, Services(), [] { RefreshAllVariableBoxes(); });
  // The division counts are needed before offsets are formed from the origins. The edits then show
  // the model's initial view, which stands unless Default.ose brings other values.
  ReadView();
  m.ShowViewInEdits();
  const std::filesystem::path defaults = rtl::ProgramFile("Default.ose");
  std::error_code error;
  if (std::filesystem::exists(defaults, error)) {
    int lastEdited = variableBox.LastEditedRow();
    m.LoadDefaults(defaults, lastEdited);
    // Loading the defaults replaced the shared variable list, so the windows opened earlier have
    // to rebuild their boxes as well.
    RefreshAllVariableBoxes();
  }
  ShowModel();
  // Resize events that arrive before this point, while the window is being put together, are
  // ignored by resizeEvent.
  resizeActive_ = true;
}

TMdiOsciForm::~TMdiOsciForm() {
  // The chart draws from the channels: it goes first.
  chart_->SetGraphObject(1, nullptr);
  chart_->SetGraphObject(2, nullptr);
  // Removes this window and, along with it, entries whose window has already been deleted.
  std::erase_if(OpenWindows(),
                [this](const QPointer<TMdiOsciForm>& window) { return window == this || !window; });
}

QSize TMdiOsciForm::sizeHint() const { return {760, 520}; }

QWidget* TMdiOsciForm::CreateButtonPanel() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(4, 4, 4, 4);
  startAbortButton_ = new QPushButton(StartGlyph(), "Start");
  shotBtn_ = new QPushButton("Shot");
  shotBtn_->setEnabled(false);
  column->addWidget(startAbortButton_);
  column->addWidget(shotBtn_);
  // The buttons are created without a parent. Adding them to the row hands them to the group box,
  // which then deletes them.
  const auto group = [&](const char* title, std::initializer_list<QToolButton*> buttons) {
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 2, 2, 2);
    for (QToolButton* button : buttons) row->addWidget(button);
    column->addWidget(box);
  };
  fitViewSpeedBtn_ = ToolButton("Fit", "Fit View");
  zoomInSpeedBtn_ = ToolButton("+", "Zoom In");
  zoomOutSpeedBtn_ = ToolButton("-", "Zoom Out");
  openSpeedBtn_ = ToolButton("", "Open");
  openSpeedBtn_->setIcon(OpenFileGlyph());
  saveSpeedBtn_ = ToolButton("", "Save");
  saveSpeedBtn_->setIcon(SaveFileGlyph());
  exportSpeedBtn_ = ToolButton("CSV", "Export");
  printSpeedBtn_ = ToolButton("Print", "Print");
  group("View", {fitViewSpeedBtn_, zoomInSpeedBtn_, zoomOutSpeedBtn_});
  group("File", {openSpeedBtn_, saveSpeedBtn_, exportSpeedBtn_});
  group("Print", {printSpeedBtn_});
  column->addStretch(1);
  connect(startAbortButton_, &QPushButton::clicked, this, [this] { StartAbortButtonClick(); });
  connect(shotBtn_, &QPushButton::clicked, this, [this] { ShotBtnClick(); });
  connect(fitViewSpeedBtn_, &QToolButton::clicked, this, [this] { FitViewSpeedBtnClick(); });
  connect(zoomInSpeedBtn_, &QToolButton::clicked, this, [this] { ZoomInSpeedBtnClick(); });
  connect(zoomOutSpeedBtn_, &QToolButton::clicked, this, [this] { ZoomOutSpeedBtnClick(); });
  connect(openSpeedBtn_, &QToolButton::clicked, this, [this] { OpenSpeedBtnClick(); });
  connect(saveSpeedBtn_, &QToolButton::clicked, this, [this] { SaveSpeedBtnClick(); });
  connect(exportSpeedBtn_, &QToolButton::clicked, this, [this] { ExportSpeedBtnClick(); });
  connect(printSpeedBtn_, &QToolButton::clicked, this, [this] { PrintSpeedBtnClick(); });
  return panel;
}

// The number is the place in varBoxes_ and the selector passed to the model. Boxes below 4 also
// get a drive box, which isn't returned: the caller has to take it from driveBoxes_ and put it
// into a layout. Box 4 is the condition's variable and has no drive.
QComboBox* TMdiOsciForm::CreateVariableBox(int box) {
  auto* combo = new QComboBox;
  combo->setMinimumWidth(130);
  varBoxes_[box] = combo;
  // Qt sends activated only when the user picks an item, not for setCurrentIndex, so ShowModel can
  // set the box without coming back here.
  connect(combo, &QComboBox::activated, this, [this, box](int index) {
    Handle([&] {
      if (box == 4)
        model_->SelectConditionVariable(index);
      else
        model_->SelectVariable(box, index);
    });
  });
  if (box < 4) {
    auto* drive = new QComboBox;
    drive->setMinimumWidth(90);
    driveBoxes_[box] = drive;
    connect(drive, &QComboBox::activated, this,
            [this, box](int index) { Handle([&] { model_->SelectDrive(box, index); }); });
  }
  return combo;
}

QWidget* TMdiOsciForm::CreateChannelPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  for (int channel = 0; channel < 2; ++channel) {
    grid->addWidget(new QLabel(channel == 0 ? "Chan-A" : "Chan-B"), channel, 0);
    grid->addWidget(CreateVariableBox(channel), channel, 1);
    grid->addWidget(driveBoxes_[channel], channel, 2);
  }
  grid->setColumnStretch(3, 1);
  return page;
}

QWidget* TMdiOsciForm::CreateTriggerPage() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  auto* modeGroup = new QGroupBox("Trigger Mode");
  auto* modeRow = new QHBoxLayout(modeGroup);
  trigModeComboBox_ = new QComboBox;
  trigModeComboBox_->addItems(ItemsOf(kTrigModeTexts));
  modeRow->addWidget(trigModeComboBox_, 0, Qt::AlignTop);
  // ShowModel uses the number of the trigger mode as the page index, so the pages must be added in
  // the order of the TTrigMode values. Manual has no settings and gets an empty page to keep that
  // match.
  notebook1_ = new QStackedWidget;
  auto* level = new QWidget;
  auto* levelGrid = new QGridLayout(level);
  levelGrid->setContentsMargins(0, 0, 0, 0);
  levelGrid->addWidget(CreateVariableBox(TOsciModel::kSelLevel), 0, 0);
  levelGrid->addWidget(driveBoxes_[TOsciModel::kSelLevel], 0, 1);
  onLevelEdgeComboBox_ = new QComboBox;
  onLevelEdgeComboBox_->addItems(ItemsOf(kEdgeTexts));
  levelGrid->addWidget(onLevelEdgeComboBox_, 0, 2);
  onLevelEditLevel_ = LimitedEdit(9, 80);
  levelGrid->addWidget(onLevelEditLevel_, 1, 0);
  onLevelUnitLabel_ = new QLabel;
  levelGrid->addWidget(onLevelUnitLabel_, 1, 1);
  notebook1_->addWidget(level);
  auto* curve = new QWidget;
  auto* curveRow = new QHBoxLayout(curve);
  curveRow->setContentsMargins(0, 0, 0, 0);
  onCurveDriveComboBox_ = new QComboBox;
  onCurveDriveComboBox_->addItems(ItemsOf(kCurveDriveTexts));
  onCurveEditCurve_ = new QSpinBox;
  onCurveEditCurve_->setRange(0, 63);
  curveRow->addWidget(onCurveDriveComboBox_, 0, Qt::AlignTop);
  curveRow->addWidget(onCurveEditCurve_, 0, Qt::AlignTop);
  notebook1_->addWidget(curve);
  auto* bit = new QWidget;
  auto* bitRow = new QHBoxLayout(bit);
  bitRow->setContentsMargins(0, 0, 0, 0);
  bitRow->addWidget(CreateVariableBox(TOsciModel::kSelBit), 0, Qt::AlignTop);
  bitRow->addWidget(driveBoxes_[TOsciModel::kSelBit], 0, Qt::AlignTop);
  onBitEdgeComboBox_ = new QComboBox;
  onBitEdgeComboBox_->addItems(ItemsOf(kEdgeTexts));
  bitRow->addWidget(onBitEdgeComboBox_, 0, Qt::AlignTop);
  notebook1_->addWidget(bit);
  notebook1_->addWidget(new QWidget);
  modeRow->addWidget(notebook1_);
  row->addWidget(modeGroup);

  conditionGroup_ = new QGroupBox("Trigger Condition");
  auto* condGrid = new QGridLayout(conditionGroup_);
  condOnRadioBtn_ = new QRadioButton("On");
  condOffRadioBtn_ = new QRadioButton("Off");
  condGrid->addWidget(condOnRadioBtn_, 0, 0);
  condGrid->addWidget(condOffRadioBtn_, 1, 0);
  condGrid->addWidget(CreateVariableBox(4), 0, 1);
  condEditLevel_ = LimitedEdit(9, 80);
  condGrid->addWidget(condEditLevel_, 1, 1);
  condUnitLabel_ = new QLabel;
  condGrid->addWidget(condUnitLabel_, 1, 2);
  row->addWidget(conditionGroup_);
  row->addStretch(1);

  // The connections below keep this reference for the life of the window, so model_ must not be
  // replaced after the pages have been created.
  TOsciSetup& s = model_->setup;
  connect(trigModeComboBox_, &QComboBox::activated, this, [this](int index) {
    Handle([&] { model_->SetTrigMode(static_cast<TTrigMode>(index)); });
  });
  // Builds the reaction for a trigger setting: store the new value, then clear the traces, which
  // were recorded with the old one. The change is captured by copy because the connection outlives
  // this function.
  const auto clearing = [this](auto&& change) {
    return [this, change](int index) {
      Handle([&] {
        change(index);
        model_->ClearTraces();
      });
    };
  };
  connect(onLevelEdgeComboBox_, &QComboBox::activated, this,
          clearing([&s](int i) { s.levelEdge = i; }));
  connect(onBitEdgeComboBox_, &QComboBox::activated, this,
          clearing([&s](int i) { s.bitEdge = i; }));
  connect(onCurveDriveComboBox_, &QComboBox::activated, this,
          clearing([&s](int i) { s.curveDrive = i; }));
  connect(onCurveEditCurve_, &QSpinBox::valueChanged, this,
          clearing([&s](int value) { s.curveText = std::to_string(value); }));
  // Each keystroke is stored at once but not checked. CheckTriggerLevel waits until the editing is
  // finished, so a half-typed number such as "-" raises no message. Qt doesn't send textEdited for
  // setText, so showing the model doesn't clear the traces.
  connect(onLevelEditLevel_, &QLineEdit::textEdited, this, [this, &s](const QString& text) {
    s.levelText = text.toStdString();
    model_->ClearTraces();
  });
  connect(onLevelEditLevel_, &QLineEdit::editingFinished, this,
          [this] { Handle([&] { model_->CheckTriggerLevel(); }); });
  connect(condEditLevel_, &QLineEdit::textEdited, this,
          [&s](const QString& text) { s.condLevelText = text.toStdString(); });
  // One connection covers both buttons: they exclude each other within their group box, so a click
  // on Off also unchecks On and sends toggled with false.
  connect(condOnRadioBtn_, &QRadioButton::toggled, this,
          [this, &s](bool on) { Handle([&] { s.condOn = on; }); });
  return page;
}

QWidget* TMdiOsciForm::CreateAcquirePage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel("Sample rate"), 0, 0);
  sampleRateSpinEdit_ = LimitedEdit(8, 80);
  grid->addWidget(sampleRateSpinEdit_, 0, 1);
  grid->addWidget(new QLabel("[us]"), 0, 2);
  acqModeComboBox_ = new QComboBox;
  acqModeComboBox_->addItems(ItemsOf(kAcqModeTexts));
  grid->addWidget(new QLabel("Acquire mode"), 1, 0);
  grid->addWidget(acqModeComboBox_, 1, 1);
  delPretLabel_ = new QLabel;
  delPretSpinEdit_ = LimitedEdit(8, 72);
  delPretUnitLabel_ = new QLabel;
  grid->addWidget(delPretLabel_, 1, 3);
  grid->addWidget(delPretSpinEdit_, 1, 4);
  grid->addWidget(delPretUnitLabel_, 1, 5);
  multiShotCheckBox_ = new QCheckBox("Multi Shot");
  grid->addWidget(multiShotCheckBox_, 2, 1);
  grid->setColumnStretch(6, 1);
  TOsciSetup& s = model_->setup;
  connect(sampleRateSpinEdit_, &QLineEdit::textEdited, this, [this, &s](const QString& text) {
    s.sampleRateText = text.toStdString();
    model_->ClearTraces();
  });
  // Enter shows the maximum with a blank before "us"; leaving the edit
  // without one.
  connect(sampleRateSpinEdit_, &QLineEdit::returnPressed, this,
          [this] { Handle([&] { model_->CheckSampleRate(true); }); });
  connect(sampleRateSpinEdit_, &QLineEdit::editingFinished, this, [this] {
    // Enter also sends editingFinished while the edit still has the focus. The test leaves that
    // case to returnPressed, so that the rate isn't checked twice with different arguments.
    if (!sampleRateSpinEdit_->hasFocus()) Handle([&] { model_->CheckSampleRate(false); });
  });
  connect(acqModeComboBox_, &QComboBox::activated, this,
          [this](int index) { Handle([&] { model_->SetAcqMode(static_cast<TAcqMode>(index)); }); });
  connect(delPretSpinEdit_, &QLineEdit::textEdited, this,
          [&s](const QString& text) { s.delPretText = text.toStdString(); });
  connect(delPretSpinEdit_, &QLineEdit::editingFinished, this,
          [this] { Handle([&] { model_->CheckDelayPretrigger(); }); });
  // Qt sends clicked for the user's clicks but not for setChecked, so ShowModel can set the tick
  // without calling SetMultiShot.
  connect(multiShotCheckBox_, &QCheckBox::clicked, this,
          [this](bool ticked) { Handle([&] { model_->SetMultiShot(ticked); }); });
  return page;
}

QWidget* TMdiOsciForm::CreateDisplayPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel("Colour"), 0, 1);
  grid->addWidget(new QLabel("Offset"), 0, 2);
  grid->addWidget(new QLabel("Scale"), 0, 4);
  for (int channel = 0; channel < 2; ++channel) {
    const int row = channel + 1;
    grid->addWidget(new QLabel(channel == 0 ? "Chan-A" : "Chan-B"), row, 0);
    colourBoxes_[channel] = new QComboBox;
    colourBoxes_[channel]->addItems(ItemsOf(kColourTexts));
    grid->addWidget(colourBoxes_[channel], row, 1);
    offsetEdits_[channel] = LimitedEdit(9, 80);
    grid->addWidget(offsetEdits_[channel], row, 2);
    offsetLabels_[channel] = new QLabel;
    offsetLabels_[channel]->setMinimumWidth(60);
    grid->addWidget(offsetLabels_[channel], row, 3);
    scaleEdits_[channel] = LimitedEdit(9, 80);
    grid->addWidget(scaleEdits_[channel], row, 4);
    scaleLabels_[channel] = new QLabel;
    scaleLabels_[channel]->setMinimumWidth(70);
    grid->addWidget(scaleLabels_[channel], row, 5);
    connect(colourBoxes_[channel], &QComboBox::activated, this, [this, channel](int index) {
      Handle([&] { model_->SetColour(channel, index); });
      if (fitViewSpeedBtn_->isEnabled()) chart_->Diagram()->update();
    });
    for (QLineEdit* edit : {offsetEdits_[channel], scaleEdits_[channel]}) {
      // Both edits of a row share the same two handlers. This flag, copied into each connection,
      // tells them whether they work on the offset or on the scale.
      const bool isOffset = edit == offsetEdits_[channel];
      connect(edit, &QLineEdit::textEdited, this, [this, channel, isOffset](const QString& text) {
        (isOffset ? model_->setup.offsetText : model_->setup.scaleText)[channel] =
            text.toStdString();
      });
      connect(edit, &QLineEdit::editingFinished, this, [this, channel, isOffset] {
        Handle([&] {
          ReadView();
          if (isOffset)
            model_->ApplyOffsetText(channel);
          else
            model_->ApplyScaleText(channel);
        });
        chart_->Diagram()->update();
      });
    }
  }
  grid->setColumnStretch(6, 1);
  return page;
}

// Runs one user action against the model. It returns at once while ShowModel is filling the
// widgets, so a value being shown can't be taken for a new choice. An exception ends here as a
// message instead of passing through Qt's event handling.
void TMdiOsciForm::Handle(const std::function<void()>& reaction) {
  if (showing_) return;
  ReadView();
  try {
    reaction();
  } catch (...) {
    // The widgets return to the model's state before the message opens, so a refused input is no
    // longer visible behind it.
    ShowModel();
    forms::ShowMessage(forms::MessageOf(std::current_exception()));
  }
  ShowModel();
}

// The division counts are the part of the view that the chart decides. The scales and origins go
// the other way, from the model to the chart in ShowView.
void TMdiOsciForm::ReadView() {
  model_->view.divCountX = chart_->DivCountX();
  model_->view.divCountY = chart_->DivCountY();
}

void TMdiOsciForm::ShowView() {
  const TOsciView& view = model_->view;
  chart_->SetDivValueX(view.perDivision[kAxisX]);
  chart_->SetDivValueY1(view.perDivision[kAxisY1]);
  chart_->SetDivValueY2(view.perDivision[kAxisY2]);
  chart_->SetOriginX(view.origin[kAxisX]);
  chart_->SetOriginY1(view.origin[kAxisY1]);
  chart_->SetOriginY2(view.origin[kAxisY2]);
  // A timeUnit of 0 means milliseconds; the caption shows seconds for any other value.
  chart_->SetCaptionX(model_->timeUnit == 0 ? "Time [ms]" : "Time [s]");
  const TOsciModel::TInfoText info = model_->InfoText();
  chart_->SetCaptionY1(info.captionY1);
  chart_->SetCaptionY2(info.captionY2);
  chart_->SetCaptionY1Color(model_->ChannelA().Colour());
  chart_->SetCaptionY2Color(model_->ChannelB().Colour());
  for (int channel = 0; channel < 2; ++channel) {
    offsetLabels_[channel]->setText(QString::fromStdString(info.offsetLabel[channel]));
    scaleLabels_[channel]->setText(QString::fromStdString(info.scaleLabel[channel]));
  }
  onLevelUnitLabel_->setText(QString::fromStdString(info.levelUnitLabel));
  chart_->Diagram()->update();
  infoTextPaintBox_->update();
}

// Sets the button states without touching the edits, so the model can call it through
// onStateChanged in the middle of a run without overwriting what is being typed.
void TMdiOsciForm::ShowControls() {
  const TOsciModel::TControls& c = model_->controls;
  startAbortButton_->setText(c.abortCaption ? "Abort" : "Start");
  startAbortButton_->setIcon(c.abortCaption ? StopGlyph() : StartGlyph());
  // The model's wish alone isn't enough: Services() may be null, which is tested before the device
  // is asked for.
  startAbortButton_->setEnabled(c.startEnabled && Services() != nullptr && Services()->IsDevice());
  shotBtn_->setEnabled(c.shotEnabled);
  notebook2_->setEnabled(c.pagesEnabled);
  tabSet1_->setEnabled(c.pagesEnabled);
  for (QToolButton* button : {openSpeedBtn_, saveSpeedBtn_, printSpeedBtn_})
    button->setEnabled(c.fileButtonsEnabled);
  // Export depends on two flags: the file buttons must be usable in general, and exportEnabled
  // must be set as well.
  exportSpeedBtn_->setEnabled(c.fileButtonsEnabled && c.exportEnabled);
  for (QToolButton* button : {fitViewSpeedBtn_, zoomInSpeedBtn_, zoomOutSpeedBtn_})
    button->setEnabled(c.viewButtonsEnabled);
  QLabel& label = *chart_->InfoLabel();
  label.setAutoFillBackground(c.infoOpaque);
  chart_->SetInfoLabelText(c.infoLabel);
  // As long as the button reads "Abort", each change of state also repaints the chart.
  if (c.abortCaption) chart_->Diagram()->update();
}

// Copies the whole model into the widgets. The guard sets showing_ until the function is left,
// also by an exception, and Handle ignores signals meanwhile.
void TMdiOsciForm::ShowModel() {
  const rtl::FlagGuard showing(showing_);
  const TOsciSetup& s = model_->setup;
  // Both lists follow the numbers used in CreateVariableBox: channel A, channel B, level, bit and,
  // for the variables only, the condition as number 4.
  const TComboChoice* drives[] = {&s.chanADrive, &s.chanBDrive, &s.levelDrive, &s.bitDrive};
  const TVariableBox* boxes[] = {&s.chanA, &s.chanB, &s.level, &s.bit, &s.cond};
  for (int i = 0; i < 5; ++i) ShowChoice(*varBoxes_[i], *boxes[i]);
  for (int i = 0; i < 4; ++i) ShowChoice(*driveBoxes_[i], *drives[i]);
  const QSignalBlocker modeBlocker(trigModeComboBox_);
  trigModeComboBox_->setCurrentIndex(static_cast<int>(s.trigMode));
  notebook1_->setCurrentIndex(static_cast<int>(s.trigMode));
  onLevelEdgeComboBox_->setCurrentIndex(s.levelEdge);
  ShowText(*onLevelEditLevel_, s.levelText);
  onCurveDriveComboBox_->setCurrentIndex(s.curveDrive);
  {
    // Unlike the combo boxes' activated, valueChanged is also sent for setValue, so it is blocked
    // here to keep it from the handler that clears the traces. An empty curveText gives 0 through
    // atoi.
    const QSignalBlocker curveBlocker(onCurveEditCurve_);
    onCurveEditCurve_->setValue(std::atoi(s.curveText.c_str()));
  }
  onBitEdgeComboBox_->setCurrentIndex(s.bitEdge);
  conditionGroup_->setVisible(s.condAllowed);
  // A condition goes with Level and Bit only, the same two modes for which WriteConfigBlock stores
  // one.
  const bool conditionPossible = s.trigMode == TTrigMode::Level || s.trigMode == TTrigMode::Bit;
  {
    const QSignalBlocker onBlocker(condOnRadioBtn_);
    // Both calls are needed. Qt doesn't let the checked button of an exclusive pair be unchecked
    // directly, so when the condition is off it is the second call, checking Off, that unchecks
    // On. The blocker is on condOnRadioBtn_ because only that one is connected.
    condOnRadioBtn_->setChecked(s.condOn);
    condOffRadioBtn_->setChecked(!s.condOn);
  }
  condOnRadioBtn_->setEnabled(conditionPossible);
  condOffRadioBtn_->setEnabled(conditionPossible);
  for (QWidget* w : std::initializer_list<QWidget*>{varBoxes_[4], condEditLevel_, condUnitLabel_})
    w->setEnabled(conditionPossible && s.condOn);
  ShowText(*condEditLevel_, s.condLevelText);
  condUnitLabel_->setText(QString::fromStdString(model_->ConditionUnit()));
  ShowText(*sampleRateSpinEdit_, s.sampleRateText);
  acqModeComboBox_->setCurrentIndex(static_cast<int>(s.acqMode));
  const bool pretriggered = s.acqMode == TAcqMode::Pretriggered;
  const bool withValue = s.acqMode != TAcqMode::Normal;
  delPretLabel_->setText(pretriggered ? "Pretrigger" : "Delay");
  delPretUnitLabel_->setText(pretriggered ? "%" : "[us]");
  // The limit has to be set before the text below. With the pretrigger's limit of two characters
  // still in force, a delay of "12000" would be cut to "12".
  delPretSpinEdit_->setMaxLength(pretriggered ? 2 : 8);
  delPretSpinEdit_->setFixedWidth(pretriggered ? 55 : 72);
  for (QWidget* w :
       std::initializer_list<QWidget*>{delPretLabel_, delPretSpinEdit_, delPretUnitLabel_})
    w->setVisible(withValue);
  ShowText(*delPretSpinEdit_, s.delPretText);
  multiShotCheckBox_->setChecked(s.multiShot);
  multiShotCheckBox_->setEnabled(s.multiShotEnabled);
  for (int channel = 0; channel < 2; ++channel) {
    colourBoxes_[channel]->setCurrentIndex(channel == 0 ? s.colourA : s.colourB);
    ShowText(*offsetEdits_[channel], s.offsetText[channel]);
    ShowText(*scaleEdits_[channel], s.scaleText[channel]);
  }
  const QPalette::ColorRole text = QPalette::Text;
  for (int channel = 0; channel < 2; ++channel) {
    const QColor colour =
        BgrColour((channel == 0 ? model_->ChannelA() : model_->ChannelB()).Colour());
    for (QComboBox* box : {varBoxes_[channel], driveBoxes_[channel]}) {
      QPalette palette = box->palette();
      palette.setColor(text, colour);
      // Widget styles differ in which of the two roles they use for a combo box's text, so both
      // get the channel's colour.
      palette.setColor(QPalette::ButtonText, colour);
      box->setPalette(palette);
    }
  }
  ShowControls();
  ShowView();
}

void TMdiOsciForm::PaintInfoText(QWidget& box) {
  QPainter painter(&box);
  painter.fillRect(box.rect(), Qt::white);
  const TOsciModel::TInfoText info = model_->InfoText();
  QFont normal = box.font();
  QFont bold = normal;
  bold.setBold(true);
  const int lineHeight = QFontMetrics(normal).height();
  // Draws the parts side by side, moving x on by the width of each in its own font. Starting at 2,
  // with a first part 40 wide, the second part starts at 42, or at 46 if it begins entry B.
  const auto drawLine = [&](const std::vector<TOsciModel::TInfoPart>& parts, int y, int x) {
    for (const TOsciModel::TInfoPart& part : parts) {
      if (part.startsEntryB) x += 4;
      painter.setFont(part.bold ? bold : normal);
      painter.setPen(BgrColour(part.colour));
      const QString text = QString::fromStdString(part.text);
      // drawText expects the baseline, while y is the top of the line, so the ascent of the
      // current font is added.
      painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), text);
      x += QFontMetrics(painter.font()).horizontalAdvance(text);
    }
  };
  // More than two parts are taken to mean that both entries are present; the line then starts at
  // the very edge.
  const bool both = info.line1.size() > 2;
  drawLine(info.line1, 2, both ? 0 : 2);
  drawLine(info.line2, lineHeight + 2, 2);
}

// Runs the shared variable box for this window. The owner is set again each time because another
// window may have taken the box over since. The delayed refresh belongs to the application rather
// than to this window, so it still reaches the others if this one closes first.
bool TMdiOsciForm::EditVariables() {
  TVarBox& box = VarBox();
  box.SetOwner(this, Services(), [] { RefreshAllVariableBoxes(); });
  const bool accepted = box.exec() == QDialog::Accepted;
  // Cancel keeps what was edited in the shared list: every window follows
  // it once this box has gone back to its former choice.
  if (!accepted) QTimer::singleShot(0, qApp, [] { RefreshAllVariableBoxes(); });
  return accepted;
}

void TMdiOsciForm::RefreshAllVariableBoxes() {
  for (const QPointer<TMdiOsciForm>& window : OpenWindows()) {
    if (!window) continue;
    // A busy window is only marked, because its boxes must not be rebuilt while one of its actions
    // is still running. StartAbortButtonClick makes up for it at the end of a run.
    if (window->Busy())
      window->refreshPending_ = true;
    else
      window->RefreshVariableBoxes();
  }
}

void TMdiOsciForm::RefreshVariableBoxes() {
  // Cleared before the work, so that a request arriving during the refresh isn't lost.
  refreshPending_ = false;
  Handle([&] { model_->RefreshVariableBoxes(VarBox().LastEditedRow()); });
}

void TMdiOsciForm::StartAbortButtonClick() {
  // The button can be clicked again, as "Abort", while the first click is still running. This must
  // be asked before the guard below sets the flag, or each click would look nested.
  const bool nested = Busy();
  {
    const rtl::FlagGuard busy = BusyGuard();
    ReadView();
    model_->StartAbortClicked();
  }
  ShowModel();
  // Only the outermost click makes up for a refresh that was put off. The braces above have ended
  // its guard by now, so the window is no longer busy when the boxes are rebuilt.
  if (!nested && refreshPending_) RefreshVariableBoxes();
}

void TMdiOsciForm::ShotBtnClick() {
  Handle([&] { model_->ShotClicked(); });
}

void TMdiOsciForm::FitViewSpeedBtnClick() {
  Handle([&] {
    if (model_->FitView()) {
      // The fitted scales and offsets must reach the texts, since a resize sets the view from the
      // texts again.
      model_->ShowViewInEdits();
      zoomInSpeedBtn_->setEnabled(true);
      zoomOutSpeedBtn_->setEnabled(true);
    }
  });
}

void TMdiOsciForm::ZoomInSpeedBtnClick() {
  Handle([&] {
    const bool zoomed = model_->view.ZoomIn();
    // The new scales go into the edits only if the zoom changed something; otherwise the user's
    // own texts stay as typed.
    if (zoomed) model_->ShowViewInEdits();
    model_->controls.viewButtonsEnabled = true;
    ShowControls();
    zoomInSpeedBtn_->setEnabled(zoomed);
  });
}

void TMdiOsciForm::ZoomOutSpeedBtnClick() {
  Handle([&] {
    const bool zoomed = model_->view.ZoomOut();
    if (zoomed) model_->ShowViewInEdits();
    ShowControls();
    zoomOutSpeedBtn_->setEnabled(zoomed);
  });
}

void TMdiOsciForm::OpenSpeedBtnClick() {
  // The file dialog handles events while it is open. The busy flag makes FormCloseQuery refuse to
  // close the window during that time and puts off refreshes of its boxes.
  const rtl::FlagGuard busy = BusyGuard();
  Handle([&] {
    int lastEdited = VarBox().LastEditedRow();
    // This leaves only the inner function: after a cancelled dialog the repaint and the refresh
    // below still take place.
    if (!model_->OpenClicked(lastEdited)) return;
    // The view is fitted to the loaded traces after the file's own scales and offsets have been
    // applied, so the edits are rewritten from the result.
    model_->FitView();
    model_->ShowViewInEdits();
  });
  chart_->Diagram()->update();
  // Loading replaced the shared variable list, so the other windows have to follow. This window is
  // still busy and is only marked; its own boxes were already rebuilt during the loading.
  RefreshAllVariableBoxes();
}

void TMdiOsciForm::SaveSpeedBtnClick() {
  // Keeps the window from being closed while the file dialog or the question about overwriting is
  // open.
  const rtl::FlagGuard busy = BusyGuard();
  Handle([&] { model_->SaveClicked(); });
}

void TMdiOsciForm::ExportSpeedBtnClick() {
  const rtl::FlagGuard busy = BusyGuard();
  Handle([&] { model_->ExportClicked(); });
}

void TMdiOsciForm::PrintSpeedBtnClick() {
  const rtl::FlagGuard busy = BusyGuard();
  Handle([&] { shell::PrintFrm().PrintChart(*chart_, model_->PrintLines()); });
}

void TMdiOsciForm::FormKeyPress(char& key) {
  if (key == '\r' && (QApplication::focusWidget() == sampleRateSpinEdit_ ||
                      QApplication::focusWidget() == delPretSpinEdit_ ||
                      QApplication::focusWidget() == onCurveEditCurve_)) {
    return;
  }
  if (key == 'n' || key == 'N') {
    const int count = tabSet1_->count();
    // Small n goes to the next tab and capital N to the previous one, both wrapping round. Adding
    // count - 1 steps back without a negative remainder: with four tabs, N on tab 0 gives (0 + 3)
    // % 4 = 3, and n on tab 3 gives 0.
    tabSet1_->setCurrentIndex((tabSet1_->currentIndex() + (key == 'n' ? 1 : count - 1)) % count);
  }
}

bool TMdiOsciForm::FormCloseQuery() {
  // A busy window has an action still running that uses its widgets and its model, so it must not
  // be destroyed yet.
  if (Busy()) {
    forms::ShowMessage("Oscilloscope is running, click \"Abort\" before closing!");
    return false;
  }
  // Once closing is agreed, later resize events no longer reach the model.
  resizeActive_ = false;
  return true;
}

// The shared variable box lives on after this window, so it must give up its reference to it here.
void TMdiOsciForm::FormClose() { VarBox().ReleaseOwner(this); }

void TMdiOsciForm::resizeEvent(QResizeEvent* event) {
  TAbstractMdiChild::resizeEvent(event);
  if (!resizeActive_ || !model_) return;
  Handle([&] {
    // The order matters: the chart must take its new size before its division counts are read.
    // Handle has already read them once, but from the old size. The origins are then set again
    // from the offset texts, which themselves stay unchanged.
    chart_->Resize();
    ReadView();
    model_->ApplyDisplaySettings();
  });
}

void TMdiOsciForm::showEvent(QShowEvent* event) {
  TAbstractMdiChild::showEvent(event);
  resizeActive_ = false;
}

}  // namespace dalu::tools
