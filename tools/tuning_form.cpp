/*
 * Shows the tuning calculator as a dialog around a TTuningModel. The edits and the model's texts
 * are copied back and forth as a whole: a recalculation takes the texts in, lets the model work,
 * puts them back and refills the combo boxes. It is started by the combo boxes, the angle buttons,
 * Enter, and leaving an edit. Apply reads the four results from the edits and passes them on with
 * the chosen drive. One form is shared by all callers, and closing it with its button only hides
 * it.
 */
#include "tools/tuning_form.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/flag_guard.h"
#include "platform/rtl/numbers.h"
#include "tools/show_failure.h"
#include "tools/tool_glyphs.h"

namespace dalu::tools {

namespace {

constexpr int kClientWidth = 435;
constexpr int kClientHeight = 489;

// The edits, each with the model text it shows.
struct EditSpec {
  const char* name;
  std::string TTuningTexts::*text;
  bool typedIn;  // false: always disabled
};

// The names must be those BuildControls creates the edits with, since edits_.at throws for an
// unknown one. A new edit needs an entry here to exchange its text with the model.
const EditSpec kEdits[] = {
    {"SdLengthEdt", &TTuningTexts::SliderLength, false},
    {"ForceEdt", &TTuningTexts::ForceConstant, true},
    {"SdMassEdt", &TTuningTexts::SliderMass, true},
    {"StMassEdt", &TTuningTexts::StatorMass, true},
    {"MassEdt", &TTuningTexts::LoadMass, true},
    {"TotMassEdt", &TTuningTexts::TotalMass, false},
    {"FrictionValueEdt", &TTuningTexts::DryFriction, true},
    {"ConstantForceEdt", &TTuningTexts::ExternalForce, true},
    {"AngleEdt", &TTuningTexts::Angle, false},
    {"IOffEdt", &TTuningTexts::CurrentOffset, false},
    {"FrictionEdt", &TTuningTexts::FrictionFeedForward, false},
    {"AccEdt", &TTuningTexts::AccFeedForward, false},
    {"DecEdt", &TTuningTexts::DecFeedForward, false},
};

// TTuningEdit::None has no entry, so EditOf answers null for it and the focus stays where it is.
const std::pair<TTuningEdit, const char*> kFaultEdits[] = {
    {TTuningEdit::SliderMass, "SdMassEdt"},       {TTuningEdit::StatorMass, "StMassEdt"},
    {TTuningEdit::ForceConstant, "ForceEdt"},     {TTuningEdit::LoadMass, "MassEdt"},
    {TTuningEdit::ExternalForce, "ConstantForceEdt"}, {TTuningEdit::DryFriction, "FrictionValueEdt"},
};

// A QPointer turns null when the form is destroyed, for example along with its owner, so the next
// CreateTuningTool makes a new one instead of returning a dead pointer.
QPointer<TSetFFForm>& TheTuningTool() {
  static QPointer<TSetFFForm> form;
  return form;
}

QStringList Texts(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << QString::fromStdString(item);
  return list;
}

}  // namespace

TSetFFForm::TSetFFForm(QWidget* owner, TMotorList motors)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      model_(std::move(motors)) {
  setObjectName("SetFFForm");
  setWindowTitle("Tuning Tool");
  BuildControls();
  setFixedSize(kClientWidth, kClientHeight);
  // Filled before the handlers are connected, because adding the first item changes the current
  // index and would start a recalculation.
  motTypeCbo_->addItems(Texts(model_.MotorTypes()));
  // The order has to follow the values of TAddedMass: the index is cast to it directly.
  addMotPartMassCbo_->addItems({"Slider Mass", "Stator Mass", "None"});
  connect(motTypeCbo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    model_.ChooseMotorType(index);
    Recalculate();
  });
  connect(specTypeCbo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    model_.ChooseVariant(index);
    Recalculate();
  });
  connect(addMotPartMassCbo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    model_.ChooseAddedMass(static_cast<TAddedMass>(index));
    Recalculate();
  });
  connect(applyBtn_, &QPushButton::clicked, this, [this] { ShowingFailure([this] { ApplyBtnClick(); }); });
  connect(closeBtn_, &QPushButton::clicked, this, &QDialog::hide);
  // The edits are still empty here. Recalculate begins by copying them into the model, so without
  // this the model's starting texts would be lost.
  ShowTexts();
  Recalculate();
}

QLineEdit& TSetFFForm::Edit(const char* name) const { return *edits_.at(name); }

void TSetFFForm::BuildControls() {
  const auto edit = [this](const char* name) {
    auto* line = new QLineEdit(this);
    line->setObjectName(name);
    // Sends the edit's events through eventFilter, which recalculates on leaving and on Enter.
    line->installEventFilter(this);
    edits_[name] = line;
    return line;
  };
  const auto combo = [this](const char* name) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    return box;
  };
  const auto group = [this](const char* title) {
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setColumnStretch(1, 1);
    return std::make_pair(box, grid);
  };
  const auto row = [](QGridLayout* grid, const char* label, QWidget* field, QWidget* extra = nullptr) {
    // A QGridLayout reports one row even when empty, so the first field lands in row 1 and row 0
    // stays free.
    const int at = grid->rowCount();
    grid->addWidget(new QLabel(label), at, 0);
    grid->addWidget(field, at, 1);
    if (extra != nullptr) grid->addWidget(extra, at, 2);
  };

  motTypeCbo_ = combo("MotTypeCbo");
  specTypeCbo_ = combo("SpecTypeCbo");
  addMotPartMassCbo_ = combo("AddMotPartMassCbo");
  driveCbo_ = combo("DriveCbo");

  auto [motor, motorGrid] = group("Motor Data");
  row(motorGrid, "Motor Type:", motTypeCbo_, specTypeCbo_);
  row(motorGrid, "Slider Length [mm]:", edit("SdLengthEdt"));
  row(motorGrid, "Force Costant [N/A]:", edit("ForceEdt"));
  row(motorGrid, "Slider Mass [g]:", edit("SdMassEdt"));
  row(motorGrid, "Stator Mass [g]:", edit("StMassEdt"));

  auto [application, applicationGrid] = group("Application Data");
  row(applicationGrid, "Load Mass [g]: ", edit("MassEdt"));
  row(applicationGrid, "Add:", addMotPartMassCbo_);
  row(applicationGrid, "Total Mass [g]", edit("TotMassEdt"));
  row(applicationGrid, "Dry Friction [N]:", edit("FrictionValueEdt"));
  row(applicationGrid, "External Force [N]:", edit("ConstantForceEdt"));
  auto* angleRow = new QWidget;
  auto* angleButtons = new QHBoxLayout(angleRow);
  angleButtons->setContentsMargins(0, 0, 0, 0);
  for (const auto& [mode, name] : {std::pair{0, "MotHorzBtn"}, {1, "MotVertPosBtn"}, {-1, "MotVertNegBtn"}}) {
    auto* button = new QToolButton(angleRow);
    button->setObjectName(name);
    button->setIcon(MotorMoveGlyph(mode));
    button->setCheckable(true);
    // Exclusive among buttons of the same parent, which is why all three are children of angleRow.
    button->setAutoExclusive(true);
    // A click takes no focus from an edit, so it causes a single recalculation through ChooseAngle
    // and not a second one from the edit being left.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, mode = mode] { ChooseAngle(mode); });
    angleButtons->addWidget(button);
    angleButtons_[mode] = button;
  }
  // Matches the model, which starts with angle mode 0.
  angleButtons_[0]->setChecked(true);
  row(applicationGrid, "Angle [deg]:", edit("AngleEdt"), angleRow);

  auto [control, controlGrid] = group("Control Parameters");
  row(controlGrid, "Current Offset [A]: ", edit("IOffEdt"));
  row(controlGrid, "FF_Friction [A]:", edit("FrictionEdt"));
  row(controlGrid, "FF_Acc [mA/(m/s^2)]:", edit("AccEdt"));
  row(controlGrid, "FF_Dec [mA/(m/s^2)]:", edit("DecEdt"));
  applyBtn_ = new QPushButton("&Apply to ", control);
  applyBtn_->setObjectName("ApplyBtn");
  // Row 0 has no field of its own; the drive list goes below it, beside the current offset.
  controlGrid->addWidget(applyBtn_, 0, 2);
  controlGrid->addWidget(driveCbo_, 1, 2);

  closeBtn_ = new QPushButton("&Close", this);
  closeBtn_->setObjectName("CloseBtn");
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeRow->addWidget(closeBtn_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 8);
  layout->setSpacing(4);
  layout->addWidget(motor);
  layout->addWidget(application);
  layout->addWidget(control);
  layout->addLayout(closeRow);
  // The starting state only: FillCombos later switches the three motor edits on or off with the
  // chosen motor type.
  for (const EditSpec& entry : kEdits) edits_.at(entry.name)->setEnabled(entry.typedIn);
}

void TSetFFForm::SetDeviceServices(parameters::TDeviceServices* services) { services_ = services; }

void TSetFFForm::ForgetDeviceServices(const parameters::TDeviceServices* services) {
  // Services other than the ones in use are ignored, so a late call for an old object does not
  // disconnect a newer one.
  if (services_ == nullptr || services_ != services) return;
  services_ = nullptr;
  // The refresh callback is dropped together with the services, and the drive list is emptied, so
  // nothing stays on offer that belonged to them.
  refresh_ = nullptr;
  driveCbo_->clear();
  hide();
}

void TSetFFForm::ShowTexts() {
  for (const EditSpec& entry : kEdits)
    edits_.at(entry.name)->setText(QString::fromStdString(model_.Texts.*entry.text));
}

void TSetFFForm::TakeTexts() {
  for (const EditSpec& entry : kEdits) model_.Texts.*entry.text = edits_.at(entry.name)->text().toStdString();
}

void TSetFFForm::FillCombos() {
  // Without the blocker, clear and addItems would report index -1 and then 0 to the handler, which
  // would overwrite the model's variant before it is selected again below. Both blockers last
  // until the function returns.
  const QSignalBlocker blockVariants(specTypeCbo_);
  const QSignalBlocker blockAdded(addMotPartMassCbo_);
  specTypeCbo_->clear();
  specTypeCbo_->addItems(Texts(model_.Variants()));
  specTypeCbo_->setCurrentIndex(model_.Variant());
  specTypeCbo_->setEnabled(model_.VariantsEnabled());
  addMotPartMassCbo_->setCurrentIndex(static_cast<int>(model_.AddedMass()));
  // Motor data from the file cannot be edited; only "Other..." opens these fields.
  for (const char* name : {"SdMassEdt", "StMassEdt", "ForceEdt"}) edits_.at(name)->setEnabled(model_.MotorEditsEnabled());
}

QLineEdit* TSetFFForm::EditOf(TTuningEdit edit) const {
  for (const auto& [which, name] : kFaultEdits)
    if (which == edit) return edits_.at(name);
  return nullptr;
}

void TSetFFForm::Recalculate() {
  // A message box takes the focus from an edit: that must not recalculate
  // again under the box.
  if (recalculating_) return;
  // Stays set until the function returns, so it also covers the message box and the focus change
  // after it.
  rtl::FlagGuard recalculating(recalculating_);
  TakeTexts();
  const std::optional<TTuningFault> fault = model_.Recalculate();
  // Shown after a fault as well: the model may have updated some texts before it stopped, and the
  // typed text that failed stays in its edit.
  ShowTexts();
  FillCombos();
  if (!fault) return;
  forms::ShowError(fault->Message);
  if (QLineEdit* edit = EditOf(fault->Edit)) {
    edit->setFocus();
    edit->selectAll();
  }
}

void TSetFFForm::ChooseAngle(int angleMode) {
  model_.SetAngleMode(angleMode);
  // setChecked does not emit clicked, so this does not call back into ChooseAngle. It keeps the
  // button right when the mode is set by other means than a click.
  angleButtons_.at(angleMode)->setChecked(true);
  Recalculate();
}

void TSetFFForm::FormActivate() {
  // The current edits are taken first, so that the reset judges what the user sees and ShowTexts
  // does not bring back older texts.
  TakeTexts();
  model_.ResetInvalidInputs();
  ShowTexts();
  // The reset can change the added mass, which its combo box has to follow.
  FillCombos();
  // Read before the list is cleared, so the same drive can be selected again by name. If it is
  // gone, the first drive is chosen.
  const QString chosen = driveCbo_->currentText();
  const QSignalBlocker blockDrives(driveCbo_);
  driveCbo_->clear();
  if (services_ != nullptr)
    for (const TTuningDrive& drive : TuningDrives(*services_)) driveCbo_->addItem(QString::fromStdString(drive.Name));
  const int kept = driveCbo_->findText(chosen);
  driveCbo_->setCurrentIndex(kept >= 0 ? kept : 0);
}

void TSetFFForm::ApplyBtnClick() {
  applyBtn_->setEnabled(false);
  bool written = false;
  // Runs after success and failure alike; otherwise an exception would leave the button disabled.
  // The refresh happens only when values were really written.
  const auto finish = [&] {
    applyBtn_->setEnabled(true);
    applyBtn_->setFocus();
    if (written && refresh_) refresh_();
    raise();
    activateWindow();
  };
  try {
    if (services_ != nullptr) {
      std::vector<double> values;
      // In the order of TuningParameterIds, because ApplyTuning matches them by position. The
      // values come from the edits, so what is written is the shown number with its three
      // decimals.
      for (const char* name : {"IOffEdt", "FrictionEdt", "AccEdt", "DecEdt"})
        values.push_back(rtl::StrToFloat(edits_.at(name)->text().toStdString()));
      if (const auto fault = ApplyTuning(*services_, driveCbo_->currentText().toStdString(), values, written))
        forms::ShowMessage(*fault);
    }
  } catch (...) {
    finish();
    // Passed on to the ShowingFailure around the click handler once the form is usable again.
    throw;
  }
  finish();
}

void TSetFFForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Recalculates with the motor and texts kept from the last time, since hiding the form does not
  // reset them.
  Recalculate();
  ShowingFailure([this] { FormActivate(); });
}

bool TSetFFForm::event(QEvent* event) {
  // Coming back from another window rebuilds the drive list, so changes to the drives made
  // meanwhile show up.
  if (event->type() == QEvent::WindowActivate) ShowingFailure([this] { FormActivate(); });
  return QDialog::event(event);
}

// An edit recalculates when it is left (unless for Close) and on Enter.
bool TSetFFForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching windows or opening a popup is not leaving the edit, so a half-typed number raises
    // no message then.
    const bool toAnotherWindow = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (!toAnotherWindow && QApplication::focusWidget() != closeBtn_) Recalculate();
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Recalculate();
      // The key is consumed here; passed on, it could reach the dialog, where Enter presses the
      // default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// While a form exists it is returned as it is, and `owner` has no effect.
TSetFFForm* CreateTuningTool(QWidget* owner) {
  if (!TheTuningTool()) TheTuningTool() = new TSetFFForm(owner);
  return TheTuningTool();
}

// Null until CreateTuningTool has made the form, and again after it is destroyed.
TSetFFForm* TuningTool() { return TheTuningTool(); }

}  // namespace dalu::tools
