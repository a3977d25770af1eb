/*
 * Keeps the state of the curve editor's controls and carries what is entered there into the curve
 * handed to Init, which is changed in place. Init comes first, then UpdateControls, which picks
 * the wizard that decides what is visible. When a field is left, its text is compared with the
 * text last shown; a difference is checked, stored in the curve and recorded for undo, and the
 * field is shown anew. A refused entry leaves the curve as it was and asks for the focus.
 * Calculate has the wizard compute the points, which the chart methods then read out.
 */
#include "curves/curve_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "curves/curve.h"
#include "curves/curve_time.h"
#include "curves/drive_types.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

namespace {

using forms::BoxType;

// Counted in bytes, since ExitName compares it with std::string::size.
constexpr std::size_t kMaxNameLength = 22;
constexpr std::uint16_t kVoiceCoilParameter = 0xC070;

void Warn(const std::string& text) { forms::Ask(BoxType::Warning, text, {forms::Button::Ok}); }

bool IsMoveWizard(const std::string& wizard) { return wizard == "Point To Point" || wizard == "Limited Jerk"; }

// The wizards that compute points (not Manual, nor an unknown name).
bool IsComputingWizard(const std::string& wizard) { return GetWizardTypeCode(wizard) > 1; }

std::string RangeText(double lowest, double highest) {
  return rtl::FloatToStr(lowest) + " and " + rtl::FloatToStr(highest);
}

// The time in which the controller plays the curve, or nothing when no
// increment plays its points in its time (too few points for a long time).
std::optional<double> PlayTimeOf(const TCurve& curve) {
  try {
    return curve.PlayTime();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A stored point as the controller's 16-bit word holds it.
std::int32_t Word(std::int32_t value) { return value > 32767 ? value - 65536 : value; }

// Brackets a piece of work with the busy callback, also when it fails.
class BusyScope {
public:
  explicit BusyScope(const std::function<void(bool)>& onBusy) : onBusy_(onBusy) {
    if (onBusy_) onBusy_(true);
  }
  // The callback must not throw on this closing call: a destructor is noexcept, so the program
  // would end.
  ~BusyScope() {
    if (onBusy_) onBusy_(false);
  }
  // A copy would report the end of the work a second time.
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

private:
  // Just a reference, so the callback has to outlive the scope.
  const std::function<void(bool)>& onBusy_;
};

}  // namespace

TCurveEditor::TCurveEditor() {
  fields_[Index(TEditControl::Time)].caption = "Time";
}

void TCurveEditor::Init(TCurve& curve, const parameters::TDeviceServices* services) {
  if (!undo_) {
    undo_ = std::make_unique<TUndoManager>();
    // The callback captures this, so the editor has to stay at its address for as long as undo_
    // can call it.
    undo_->OnUpdateButtons = [this] {
      MutableButton(TEditButton::Undo).enabled = undo_->CanUndo();
      MutableButton(TEditButton::Redo).enabled = undo_->CanRedo();
    };
  }
  undo_->Clear();
  curve_ = &curve;
  // The history is cleared first and then starts with the curve as it was handed in, added as not
  // changed. curve_ must be set by now because RecordUndo reads through it.
  RecordUndo(false);
  curve.SetValid(true);
  services_ = services;
  timeMode_ = true;
  editRow_ = anchorRow_ = 1;
  selectionFrom_ = selectionTo_ = 1;
  sameRowClick_ = false;
  focus_.reset();
}

// Rebuilds all controls from the curve. It runs after changes that can touch several of them at
// once: another wizard or drive type, a calculation, an undo or a redo.
void TCurveEditor::UpdateControls() {
  askOnClose_ = true;
  wizard_ = GetWizard(curve_->WizardType());
  // The curve is set on the class and not on one wizard object, so it is shared;
  // SearchAndCalculate sets it again before it uses the wizard.
  TWizard::SetCurve(curve_);
  const int motor = curve_->GetMotorType();

  wizardCombo_.visible = wizard_->ShowWizardType();
  FillWizardCombo();
  driveCombo_.visible = wizard_->ShowMotorType();
  FillDriveTypeCombo();
  MutableField(TEditControl::Name).visible = wizard_->ShowName();
  ShowField(TEditControl::Name);
  MutableField(TEditControl::Time).visible = wizard_->ShowTime();
  MutableButton(TEditButton::Time).visible = wizard_->ShowTime();
  ShowTime();

  const struct {
    TEditControl field;
    std::string caption;
    bool visible;
  } layout[] = {
      {TEditControl::StartPoint, "Start Point " + GetLengthUnit(motor), wizard_->ShowStartPoint()},
      {TEditControl::EndPoint, "End Point " + GetLengthUnit(motor), wizard_->ShowEndPoint()},
      {TEditControl::Speed, "max Speed " + GetSpeedUnit(motor), wizard_->ShowSpeed()},
      {TEditControl::StartAcc, "max Start Acc " + GetAccUnit(motor), wizard_->ShowStartAcc()},
      {TEditControl::StopAcc, "max Stop Acc " + GetAccUnit(motor), wizard_->ShowStopAcc()},
  };
  for (const auto& [field, caption, visible] : layout) {
    MutableField(field).caption = caption;
    MutableField(field).visible = visible;
    ShowField(field);
  }

  gridVisible_ = wizard_->ShowValueGrid();
  if (gridVisible_) {
    // A full refresh puts the selection back on the first point, as the old row may no longer
    // exist after an undo.
    SelectRow(1);
    anchorRow_ = 1;
    ShowGrid();
  }

  MutableButton(TEditButton::Ok).enabled = curve_->IsValid();
  const bool computing = IsComputingWizard(curve_->WizardType());
  MutableButton(TEditButton::Calculate) = {computing, computing};
  MutableButton(TEditButton::Remove).visible = wizard_->ShowRemoveButton();
  MutableButton(TEditButton::Add).visible = wizard_->ShowAddButton();
  MutableButton(TEditButton::Insert).visible = wizard_->ShowInsertButton();
  UpdateButtons();
  if (curve_->WizardType() == "Manual") Focus(TEditControl::Grid);
}

// The room for points depends on the curve time as well as on the count, so this has to run after
// a change of either. Remove stops at two points, the fewest that still span a time.
void TCurveEditor::UpdateButtons() {
  const bool room = curve_->GetCount() < curve_->MaxPointCount();
  MutableButton(TEditButton::Add).enabled = room;
  MutableButton(TEditButton::Insert).enabled = room;
  MutableButton(TEditButton::Remove).enabled = curve_->GetCount() > 2;
}

TLengthDisplay TCurveEditor::Display() const { return TLengthDisplay(curve_->GetMotorType()); }

std::string TCurveEditor::ValueTitle() const { return GetEditTitle(curve_->GetMotorType()); }

// Taking the request also clears it, so one refusal moves the focus once.
std::optional<TFocusRequest> TCurveEditor::TakeFocus() { return std::exchange(focus_, std::nullopt); }

void TCurveEditor::FillWizardCombo() {
  wizardCombo_.items.clear();
  for (int number = 1;; ++number) {
    const std::string name = GetWizardTypeName(number);
    // The name "xxx" marks the end of the list; the loop has no other way out.
    if (name == "xxx") break;
    wizardCombo_.items.push_back(name);
  }
  // Wizard codes start at 1 and combo entries at 0, so code 3 selects entry 2.
  wizardCombo_.index = GetWizardTypeCode(curve_->WizardType()) - 1;
}

void TCurveEditor::FillDriveTypeCombo() {
  const parameters::TParameterFactory* factory = services_ != nullptr ? services_->Factory() : nullptr;
  const bool voiceCoil = factory != nullptr && factory->FindParameter(kVoiceCoilParameter) != nullptr;
  // Without services no parameter can be looked up, and the zero masks keep General out: the list
  // is Corvak, Stepper and Magnet.
  driveCombo_.items = services_ != nullptr
                          ? DriveTypeNames(voiceCoil, services_->ReadMask(), services_->WriteMask())
                          : DriveTypeNames(false, 0, 0);
  const auto found = std::ranges::find(driveCombo_.items, GetMotTypStr(curve_->GetMotorType()));
  // A curve whose type is not on offer, such as General at a lower level, leaves the combo with no
  // selection instead of a wrong one.
  driveCombo_.index = found == driveCombo_.items.end() ? -1 : static_cast<int>(found - driveCombo_.items.begin());
}

// Text set by the program goes into the field and into shown_, so that TypedText can tell it from
// text the user has changed.
void TCurveEditor::SetShown(TEditControl field, const std::string& text) {
  shown_[Index(field)] = text;
  MutableField(field).text = text;
}

// The shown text is rounded, so reading it back would replace the exact stored value by the
// rounded one. Nothing is returned for unchanged text, and passing through a field leaves the
// curve alone.
std::optional<std::string> TCurveEditor::TypedText(TEditControl field) const {
  const std::string& text = Field(field).text;
  if (text == shown_[Index(field)]) return std::nullopt;
  return text;
}

void TCurveEditor::ShowField(TEditControl field) {
  switch (field) {
    case TEditControl::Name: return SetShown(field, curve_->GetName());
    case TEditControl::Time: return ShowTime();
    case TEditControl::StartPoint:
    case TEditControl::EndPoint: return SetShown(field, Display().Text(StoredValue(field)));
    case TEditControl::Speed:
    case TEditControl::StartAcc:
    case TEditControl::StopAcc: return SetShown(field, RateText(StoredValue(field)));
    case TEditControl::Grid: return ShowGrid();
  }
}

void TCurveEditor::ShowTime() {
  timeButtonCaption_ = timeMode_ ? "Time" : "Frequency";
  TFieldState& field = MutableField(TEditControl::Time);
  // This type has no editable time: field and button are switched off, and ExitField skips a
  // disabled field.
  if (curve_->GetMotorType() == MotorGeneral) {
    MutableButton(TEditButton::Time).enabled = false;
    field.enabled = false;
    SetShown(TEditControl::Time, "");
    return;
  }
  MutableButton(TEditButton::Time).enabled = true;
  field.enabled = wizard_ == nullptr || wizard_->TimeEditable();
  unitLabel_ = timeMode_ ? "[ms]" : "[Hz]";
  // A wizard curve may hold too few points for its time until it is
  // calculated: its own time is shown then.
  const double play = PlayTimeOf(*curve_).value_or(curve_->Time());
  // The play time is shown rather than the stored one, so after an entry the text can differ from
  // the number typed. A play time of 500 ms reads as 2 in frequency mode.
  SetShown(TEditControl::Time, RateText(timeMode_ ? play : 1000 / play));
}

void TCurveEditor::ToggleTimeMode() {
  timeMode_ = !timeMode_;
  ShowTime();
}

void TCurveEditor::RevertField(TEditControl field) { ShowField(field); }

// To be called after a change, since it hands over the curve as it stands now. Several changes
// followed by one call make one undo step.
void TCurveEditor::RecordUndo(bool changed) {
  BusyScope busy(OnBusy);
  undo_->Add(*curve_, changed);
}

void TCurveEditor::Invalidate() {
  curve_->SetValid(false);
  MutableButton(TEditButton::Ok).enabled = false;
}

// True means that the field may be left; false means that its entry was refused and the focus
// should stay. Hidden and disabled fields hold nothing the user could have typed, so they pass.
bool TCurveEditor::ExitField(TEditControl field) {
  if (!Field(field).visible || !Field(field).enabled) return true;
  switch (field) {
    case TEditControl::Name: return ExitName();
    case TEditControl::Time: return ExitTime();
    case TEditControl::StartPoint:
    case TEditControl::EndPoint: return ExitPosition(field);
    case TEditControl::Speed:
    case TEditControl::StartAcc:
    case TEditControl::StopAcc: return ExitRate(field);
    case TEditControl::Grid: return CommitGridCell(TGridMove::None);
  }
  return true;
}

// Writes value only on success. On failure the selection shrinks to the edited row, and the
// control gets the focus back with its text still wrong.
bool TCurveEditor::CheckFloat(const std::string& text, TEditControl control, double& value) {
  const std::optional<double> number = rtl::TryStrToFloat(text);
  if (number) {
    value = *number;
    return true;
  }
  forms::Beep();
  forms::Ask(BoxType::Error, "Value is not of type floating point.", {forms::Button::Ok});
  SelectRow(editRow_);
  Focus(control, true);
  return false;
}

bool TCurveEditor::ExitName() {
  const std::optional<std::string> typed = TypedText(TEditControl::Name);
  if (typed) {
    if (typed->size() > kMaxNameLength) {
      forms::Beep();
      Warn("Curve name is too long.");
      Refuse(TEditControl::Name);
      return false;
    }
    if (*typed != curve_->GetName()) {
      curve_->SetName(*typed);
      RecordUndo(true);
    }
  }
  ShowField(TEditControl::Name);
  return true;
}

bool TCurveEditor::ExitTime() {
  const std::optional<std::string> typed = TypedText(TEditControl::Time);
  if (typed) {
    const std::optional<double> value = rtl::TryStrToFloat(*typed);
    if (!value) {
      forms::Beep();
      forms::Ask(BoxType::Error, "Invalid input data format.", {forms::Button::Ok});
      Refuse(TEditControl::Time);
      return false;
    }
    if (!CommitTime(*value)) return false;
  }
  ShowTime();
  return true;
}

// Stores a typed time or frequency; false when it was refused (the curve
// keeps its time).
bool TCurveEditor::CommitTime(double value) {
  // Kept because the tests after SetTime need the new time in the curve; when one of them fails,
  // this puts the old time back.
  const double old = curve_->Time();
  if (timeMode_) {
    if (value < 1) {
      forms::Beep();
      Warn("Value for \"Time\" is too small.");
      Refuse(TEditControl::Time);
      return false;
    }
    // A time beyond the longest playable one.
    if (!IsValidCurveTime(value)) {
      Warn("Value for time is too large.");
      Refuse(TEditControl::Time);
      return false;
    }
    if (value == old) return true;
    curve_->SetTime(value);
  } else {
    // The same limit as 1 ms in time mode, since 1000 / 1000 is 1.
    if (value > 1000) {
      forms::Beep();
      Warn("Value for \"Frequency\" is too high.");
      Refuse(TEditControl::Time);
      return false;
    }
    if (value == curve_->GetFrequency()) return true;
    // Zero, negative and too small frequencies give no playable time.
    if (curve_->SetFrequency(value) < 0) {
      Warn("Value for \"Frequency\" is too small");
      Refuse(TEditControl::Time);
      return false;
    }
  }
  // For a wizard curve just the time is stored. Its points are left for Calculate, so the tests
  // below, which are about hand-made points, do not apply.
  if (wizardCombo_.Text() != "Manual") {
    RecordUndo(true);
    MutableButton(TEditButton::Ok).enabled = false;
    return true;
  }
  if (!PlayTimeOf(*curve_)) {
    // Hand-made points cannot be spread over that long a time.
    curve_->SetTime(old);
    Warn(timeMode_ ? "Value for time is too large." : "Value for \"Frequency\" is too small");
    Refuse(TEditControl::Time);
    return false;
  }
  // MaxPointCount follows the time set above, so a shorter time can allow fewer points than the
  // curve has.
  if (curve_->MaxPointCount() < curve_->GetCount()) {
    const forms::Button answer = forms::Ask(BoxType::Information, "Curve has too many points. Do you want to convert it?",
                                            {forms::Button::Yes, forms::Button::No});
    if (answer != forms::Button::Yes) {
      curve_->SetTime(old);
      ShowTime();
      Focus(TEditControl::Time, true);
      return false;
    }
    // Resampling works with the new time already in the curve, and the single RecordUndo after it
    // lets one undo take back time and points together.
    curve_->Resample();
    RecordUndo(true);
    ShowGrid();
    Focus(TEditControl::Grid);
  } else {
    RecordUndo(true);
  }
  fitRequested_ = true;
  UpdateButtons();
  return true;
}

// Fields not named here read the stop acceleration, so this is meant for the position and rate
// fields alone; StoreValue follows the same rule.
double TCurveEditor::StoredValue(TEditControl field) const {
  switch (field) {
    case TEditControl::StartPoint: return curve_->StartPosition();
    case TEditControl::EndPoint: return curve_->StopPosition();
    case TEditControl::Speed: return curve_->Speed();
    case TEditControl::StartAcc: return curve_->StartAcc();
    default: return curve_->StopAcc();
  }
}

void TCurveEditor::StoreValue(TEditControl field, double value) {
  // Entering the value already stored keeps the calculated points valid and adds no undo step.
  if (value == StoredValue(field)) return;
  switch (field) {
    case TEditControl::StartPoint: curve_->SetStartPosition(rtl::Round(value)); break;
    case TEditControl::EndPoint: curve_->SetStopPosition(rtl::Round(value)); break;
    case TEditControl::Speed: curve_->SetSpeed(value); break;
    case TEditControl::StartAcc: curve_->SetStartAcc(value); break;
    default: curve_->SetStopAcc(value); break;
  }
  // The points no longer follow the wizard's parameters.
  Invalidate();
  RecordUndo(true);
}

bool TCurveEditor::RefuseOutOfRange(TEditControl field, double lowest, double highest, const std::string& limit) {
  forms::Beep();
  Warn("Input value out of range. It must be between " + RangeText(lowest, highest));
  // The limit goes into the field but not into shown_, so the next exit treats it as typed and
  // stores it. With a highest value of 50, typing 80 and leaving twice ends at 50.
  MutableField(field).text = limit;
  Refuse(field);
  return false;
}

bool TCurveEditor::ExitPosition(TEditControl field) {
  const std::optional<std::string> typed = TypedText(field);
  if (typed) {
    const TLengthDisplay display = Display();
    double typedValue = 0;
    if (!CheckFloat(*typed, field, typedValue)) return false;
    // The entry is rounded to whole controller steps before it is compared, because the limits are
    // whole steps too. With a scale of 0.01, 1.234 becomes 1.23 and is stored as 123 steps.
    const double value = display.WholeSteps(typedValue);
    if (value < display.Lowest() || value > display.Highest()) {
      // The limits are named as the field would show them, rounded to the display step.
      const double lowest = display.RoundToStep(display.Lowest());
      const double highest = display.RoundToStep(display.Highest());
      return RefuseOutOfRange(field, lowest, highest, rtl::FloatToStr(value < display.Lowest() ? lowest : highest));
    }
    StoreValue(field, rtl::Round(value / display.Scale()));
  }
  ShowField(field);
  return true;
}

bool TCurveEditor::ExitRate(TEditControl field) {
  const std::optional<std::string> typed = TypedText(field);
  if (typed) {
    const int motor = curve_->GetMotorType();
    const bool speed = field == TEditControl::Speed;
    const double lowest = speed ? GetMinSpeed(motor) : GetMinAcc(motor);
    const double highest = speed ? GetMaxSpeed(motor) : GetMaxAcc(motor);
    double value = 0;
    if (!CheckFloat(*typed, field, value)) return false;
    if (value < lowest || value > highest) {
      return RefuseOutOfRange(field, lowest, highest, RateText(value < lowest ? lowest : highest));
    }
    // Speeds and accelerations are stored in their units and not in steps, so the typed number
    // needs no conversion.
    StoreValue(field, value);
  }
  ShowField(field);
  return true;
}

void TCurveEditor::ChooseWizard(const std::string& name) {
  // Choosing the current wizard again must not invalidate points that are already calculated.
  if (name == curve_->WizardType()) return;
  curve_->SetWizardType(name);
  // Manual points count as they are; with another wizard the curve is invalid until Calculate has
  // made its points.
  curve_->SetValid(name == "Manual");
  RecordUndo(true);
  UpdateControls();
}

void TCurveEditor::ChooseDriveType(const std::string& name) {
  if (name == GetMotTypStr(curve_->GetMotorType())) return;
  const int code = GetMotTypCode(name);
  try {
    // A type without limits and units ("General") cannot be edited: the
    // curve keeps its type.
    GetLengthUnit(code);
  } catch (const rtl::Exception& error) {
    // The combo already shows the refused type; filling it again puts the selection back to the
    // curve's own.
    FillDriveTypeCombo();
    forms::ShowError(error.what());
    return;
  }
  curve_->SetMotorType(code);
  UpdateControls();
  // Both point-to-point moves read their speed and accelerations through
  // the type's length scale.
  if (IsMoveWizard(wizardCombo_.Text())) Invalidate();
  RecordUndo(true);
}

// The point grid.

std::string TCurveEditor::GridText(int row, int column) const {
  if (column == 0) return row == 0 ? " Nbr" : " " + std::to_string(row);
  return cells_[static_cast<std::size_t>(row)];
}

void TCurveEditor::SetCellText(int row, const std::string& text) {
  // Row 0 is the title, so it is left alone, as are rows outside the grid.
  if (row >= 1 && row < GridRowCount()) cells_[static_cast<std::size_t>(row)] = text;
}

void TCurveEditor::ShowGrid() {
  const int count = curve_->GetCount();
  const TLengthDisplay display = Display();
  // One cell more than there are points: cell 0 is the title and point i sits in cell i + 1.
  cells_.assign(static_cast<std::size_t>(count) + 1, std::string());
  cells_[0] = ValueTitle();
  for (int i = 0; i < count; ++i) cells_[static_cast<std::size_t>(i) + 1] = " " + display.Text(curve_->GetPoint(i));
  // CommitGridCell compares against this copy to find a typed cell, as TypedText does for the
  // fields.
  shownCells_ = cells_;
  if (count > 1) fitRequested_ = true;
}

void TCurveEditor::SelectRow(int row) {
  editRow_ = row;
  selectionFrom_ = selectionTo_ = row;
}

bool TCurveEditor::CommitGridCell(TGridMove move) {
  const int count = curve_->GetCount();
  // The edited row can lie outside the points, for example after the curve got shorter; there is
  // nothing to store then.
  if (editRow_ < 1 || editRow_ > count) return true;
  const auto row = static_cast<std::size_t>(editRow_);
  if (cells_[row] != shownCells_[row]) {
    const TLengthDisplay display = Display();
    double typed = 0;
    if (!CheckFloat(cells_[row], TEditControl::Grid, typed)) return false;
    const double value = display.WholeSteps(typed);
    if (value < display.Lowest() || value > display.Highest()) {
      const double lowest = display.RoundToStep(display.Lowest());
      const double highest = display.RoundToStep(display.Highest());
      SelectRow(editRow_);
      Warn("Value in line " + std::to_string(editRow_) + " is out of range. Must be between " +
           RangeText(lowest, highest));
      // Only the cell gets the limit, not its shown copy, so the next commit reads it as typed.
      cells_[row] = " " + rtl::FloatToStr(value < display.Lowest() ? lowest : highest);
      Focus(TEditControl::Grid, true);
      return false;
    }
    const std::int32_t steps = rtl::Round(value / display.Scale());
    // Compared in steps: a new text that rounds to the same step changes nothing and adds no undo
    // step.
    if (steps != curve_->GetPoint(editRow_ - 1)) {
      curve_->SetPoint(editRow_ - 1, steps);
      RecordUndo(true);
    }
  }
  // Runs even when nothing was stored, so that the typed text is replaced by the display form of
  // the point.
  ShowGrid();
  if (move == TGridMove::Down && SelectionTop() < count) SelectRow(std::min(editRow_ + 1, count));
  if (move == TGridMove::Up && SelectionTop() > 1) SelectRow(std::max(editRow_ - 1, 1));
  return true;
}

void TCurveEditor::ExtendSelection(int delta) {
  if (sameRowClick_) return;
  selectionFrom_ = editRow_;
  // The edited row stays as one end while the other moves, held within the points: at row 5 of 5,
  // a delta of 1 changes nothing. The clamp needs at least one point.
  selectionTo_ = std::clamp(selectionTo_ + delta, 1, curve_->GetCount());
}

void TCurveEditor::CopyPoint() {
  if (!Button(TEditButton::Insert).enabled) return;
  copiedValue_ = curve_->GetPoint(SelectionTop() - 1);
  hasCopy_ = true;
}

void TCurveEditor::PastePoint() {
  if (!hasCopy_) return;
  // Remove is enabled only with more than two points, so a curve of two points takes no paste.
  if (!Button(TEditButton::Remove).enabled) {
    forms::Beep();
    return;
  }
  for (int row = SelectionTop(); row <= SelectionBottom(); ++row) curve_->SetPoint(row - 1, copiedValue_);
  RecordUndo(true);
  ShowGrid();
}

bool TCurveEditor::GridMouseDown(int row) {
  // The old cell is settled before the selection moves; when it is refused, the click has no
  // effect.
  if (!CommitGridCell(TGridMove::None)) return false;
  sameRowClick_ = row == anchorRow_;
  // Takes the row edited before this click, so it must follow the comparison and precede
  // SelectRow. Starting at row 1 with no mouse moves, a first click on row 4 leaves the anchor at
  // 1, a second sets it to 4, and a third counts as a click on the same row, which blocks
  // extending.
  anchorRow_ = editRow_;
  if (row > 0 && row <= curve_->GetCount()) SelectRow(row);
  return true;
}

void TCurveEditor::GridMouseMove(int row) {
  if (sameRowClick_ || row <= 0 || row > curve_->GetCount()) return;
  selectionFrom_ = editRow_;
  selectionTo_ = row;
  anchorRow_ = row;
}

std::optional<int> TCurveEditor::AskPointCount(const std::string& text) {
  // A wizard curve whose time was shortened can hold more points than are allowed; the room is
  // then 0 and not negative.
  const int room = std::max(0, curve_->MaxPointCount() - curve_->GetCount());
  if (!AskValue) return std::nullopt;
  const std::optional<int> count = AskValue({"Input number of values", text, "", 1, 0, room});
  if (!count || *count <= 0) return std::nullopt;
  // Cut again, so that the limit holds even if the callback answers beyond the range it was given.
  return std::min(*count, room);
}

void TCurveEditor::ShowPointsChanged() {
  RecordUndo(true);
  UpdateButtons();
  ShowGrid();
  // The play time depends on the number of points, so the time field can change here too.
  ShowTime();
  Focus(TEditControl::Grid);
}

void TCurveEditor::AddPoints() {
  const std::optional<int> count = AskPointCount("How many points do you wish to add?");
  if (!count) return;
  // New points repeat the last value, so the curve holds its end position.
  const std::int32_t last = curve_->GetPoint(curve_->GetCount() - 1);
  for (int i = 0; i < *count; ++i) curve_->AppendPoint(last);
  ShowPointsChanged();
}

void TCurveEditor::InsertPoints() {
  const std::optional<int> count = AskPointCount("How many points do you wish to insert?");
  if (!count) return;
  if (editRow_ < 1 || editRow_ > curve_->GetCount()) SelectRow(1);
  const std::int32_t value = curve_->GetPoint(editRow_ - 1);
  // Inserting at the same index each time is enough, as the new points are equal: 10, 20 with row
  // 2 and a count of 2 becomes 10, 20, 20, 20.
  for (int i = 0; i < *count; ++i) curve_->InsertPoint(editRow_ - 1, value);
  ShowPointsChanged();
}

void TCurveEditor::RemovePoints() {
  const int top = SelectionTop();
  // Goes from the bottom up, so a deletion does not shift the rows still to come. With all of 5
  // points selected, rows 5, 4 and 3 go and two points remain.
  for (int row = SelectionBottom(); row >= top && curve_->GetCount() > 2; --row) {
    if (row <= curve_->GetCount()) curve_->DeletePoint(row - 1);
  }
  SelectRow(std::min(top, curve_->GetCount()));
  ShowPointsChanged();
}

// The calculation.

void TCurveEditor::Calculate() {
  const std::string& wizard = curve_->WizardType();
  if (!IsComputingWizard(wizard)) return;
  const std::int64_t distance = std::llabs(std::int64_t{curve_->StartPosition()} - curve_->StopPosition());
  // A move needs a distance to cover; Sine and Minimal Jerk are let through with equal ends.
  if (distance == 0 && wizard != "Sine" && wizard != "Minimal Jerk") {
    forms::Beep();
    Warn("Start and end point are the same.");
    MutableButton(TEditButton::Ok).enabled = false;
    return;
  }
  // The search leaves its own points (and, for the moves, its time) in the
  // curve; when it gives no curve the one from before comes back.
  const TCurve before = *curve_;
  bool calculated = false;
  try {
    calculated = SearchAndCalculate();
  } catch (...) {
    *curve_ = before;
    throw;
  }
  if (!calculated) *curve_ = before;
}

bool TCurveEditor::SearchAndCalculate() {
  const std::string wizard = curve_->WizardType();
  TWizard::SetCurve(curve_);
  const double distance = std::fabs(static_cast<double>(curve_->StartPosition()) - curve_->StopPosition());
  // Lies above the limit for a distance of zero or more, so the search runs at least once.
  double rating = 2 * distance + 1;
  // The search ends when the rating comes down to the distance, with 0.001 left for rounding.
  // After step 1/3, 1 / step + 1 rounds to 4 and the next step is 1/7; the rounding keeps float
  // errors out of the divisor.
  const double limit = distance + 0.001;
  // Sampling steps 1, 1/3, 1/7, ..., 1/1023.
  for (double step = 1; (rating < 0 || rating > limit) && step > 1.0 / 1024;
       step = 1 / (2 * rtl::RoundHalfEven(1 / step + 1) - 1)) {
    rating = wizard_->Calculate(step);
  }
  // Only a negative rating means failure. One still above the limit after the finest step is
  // accepted, and its points are proposed.
  if (rating < 0) {
    if (IsMoveWizard(wizard)) {
      Warn("Speed or acceleration is too low.");
    } else {
      Warn(timeMode_ ? "Value for Time is too large." : "Value for Frequency is too small.");
    }
    return false;
  }
  const int proposal = ProposedPointCount(*curve_, curve_->GetCount());
  if (!AskValue) return false;
  const std::optional<int> count =
      AskValue({"Asking for curve length", "The proposed length for the curve is " + std::to_string(proposal) + ".",
                "It is strongly recommended to use this value!", proposal, 2, curve_->MaxPointCount()});
  if (!count) return false;
  // The points are computed anew for the chosen count: n points have n - 1 intervals, so 101
  // points give a step of 0.01. The lower bound of 2 keeps the divisor from being zero.
  if (wizard_->Calculate(1.0 / (std::max(*count, 2) - 1)) < 0) Warn("Speed or acceleration is too low.");
  // Must come before UpdateControls, which enables OK by this flag.
  curve_->SetValid(true);
  curve_->SetChanged(true);
  RecordUndo(true);
  UpdateControls();
  fitRequested_ = true;
  return true;
}

void TCurveEditor::Undo() {
  {
    // The inner block ends the busy state before the controls are rebuilt.
    BusyScope busy(OnBusy);
    undo_->Undo(*curve_);
  }
  UpdateControls();
}

void TCurveEditor::Redo() {
  {
    BusyScope busy(OnBusy);
    undo_->Redo(*curve_);
  }
  UpdateControls();
}

// The chart.

double TCurveEditor::ChartTime() const {
  const double time = curve_->Time();
  // The points are placed in the unit of FitCurve's X axis: 12000 ms becomes 12 s, while 10000 ms
  // stays in ms.
  return time > 10000 ? time / 1000 : time;
}

void TCurveEditor::ChartSetFirst(double x) {
  const int n = curve_->GetCount() - 1;
  if (n <= 0) return;
  const double i = x / (ChartTime() / n);
  // Bounded before rounding, so that a huge x cannot overflow the integer. With 5 points over 1000
  // ms, x = 300 gives 1.2 and starts at point 1.
  chartIndex_ = i < 0 ? 0 : i > 32767 ? 32767 : rtl::Round(i);
  chartIndex_ = std::min(chartIndex_, n);
}

// Hands out one point per call and moves on to the next; ChartSetFirst chooses where the run
// starts, and valid turns false after the last point.
void TCurveEditor::ChartGetValue(bool& valid, double& x, double& y) {
  const int count = curve_->GetCount();
  if (count < 2) return;
  valid = chartIndex_ < count;
  if (!valid) return;
  x = chartIndex_ * ChartTime() / (count - 1);
  // The point is read as a signed word, as in GetMinMax, so a stored 65535 is drawn at -1 step and
  // fits the scale of FitCurve.
  y = Word(curve_->GetPoint(chartIndex_)) * GetLengthScale(curve_->GetMotorType());
  ++chartIndex_;
}

std::optional<TCurveFit> TCurveEditor::FitView(int divCountX, int divCountY) const {
  // FitCurve takes the extremes, which need at least one point.
  if (curve_->GetCount() == 0) return std::nullopt;
  return FitCurve(*curve_, divCountX, divCountY);
}

// The result tells whether the editor may close. accepted is written for Yes and No only; on
// Cancel, or when there is nothing to ask, it keeps the caller's value.
bool TCurveEditor::CloseQuery(bool& accepted) {
  if (!askOnClose_ || !curve_->IsChanged()) return true;
  switch (forms::Ask(BoxType::Warning, "Do you want to save changes?",
                     {forms::Button::Yes, forms::Button::No, forms::Button::Cancel})) {
    case forms::Button::Yes: accepted = true; return true;
    case forms::Button::No: accepted = false; return true;
    default: return false;
  }
}

}  // namespace dalu::curves
