/*
 * Loads a table into the editor's working state, handles the settings page and closing, and writes
 * the result back. LoadFromMulti copies headers, name, signals and input rows, but points cells_
 * at the table's own cells, so grid edits land in the table at once and the table must stay alive
 * while it is edited. StoreToMulti then writes the copies back. Enter and Exit handlers work in
 * pairs: Enter saves a value and Exit sets modified_ if it differs, and FormCloseQuery asks about
 * saving on the strength of modified_.
 */
#include "curves/multi_editor.h"

#include <algorithm>

#include "curves/drive_types.h"
#include "curves/multi.h"
#include "curves/multi_vocabulary.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/prompts.h"

namespace dalu::curves {

namespace {

// The position in this list is the item number stored in TInputRow::Item, so "Goto state" has to
// stay at index 4, the value of kGotoState.
constexpr std::array<const char*, 5> kInputItems{"No operation", "Goto next state", "Goto previous state",
                                                 "Repeat actual state", "Goto state"};

bool KnownDriveType(int type) { return type == MotorStepper || type == MotorMagnet || type == MotorCorvak; }

// The product name's prefix decides; without services, or with another prefix, one port is
// assumed.
int PortCountOf(parameters::TDeviceServices* services) {
  if (services == nullptr) return 1;
  const std::string product = services->ProductName();
  if (product.starts_with("Z4")) return 4;
  if (product.starts_with("Z2")) return 2;
  return 1;
}

// A drive without the parameter (or without a description) has the oldest
// table format.
int Parameter24Of(parameters::TDeviceServices* services) {
  if (services == nullptr || services->Factory() == nullptr) return 0;
  parameters::TParameter* format = services->Factory()->FindParameter(24);
  return format != nullptr ? format->GetWord() : 0;
}

}  // namespace

// Makes no call on the view, because TMultiForm creates the editor before its own widgets exist.
TMultiEditor::TMultiEditor(TMultiEditorView& view) : view_(view) {
  SetSpinMaximum();
  UpdateInputEnabling();
}

const std::array<const char*, 5>& TMultiEditor::InputItems() { return kInputItems; }

int TMultiEditor::StateCount() const { return cells_->RowCount(); }

int TMultiEditor::ColumnCount() const { return cells_->ColCount(); }

void TMultiEditor::LoadFromMulti(TMulti& table, parameters::TDeviceServices* services) {
  cells_ = &table.Cells();
  table.CopyHeadersTo(headers_);
  services_ = services;
  parameter24_ = Parameter24Of(services);
  portCount_ = PortCountOf(services);
  // Types and ports outside what a column can hold (a flash image may
  // carry any) load as none, as do ports that a one-port drive lacks.
  for (int col = 0; col < headers_.Count(); ++col) {
    // Type 0 stands for a column without a drive; CellLines gives no text for it.
    if (!KnownDriveType(headers_.GetDriveType(col))) headers_.SetDriveType(col, 0);
    const int port = headers_.GetPort(col);
    // On a one-port drive, port 3 becomes 0 and port 1 stays; with more ports, 1 to 4 are kept.
    if (port < 0 || port > 4 || (portCount_ == 1 && port > 1)) headers_.SetPort(col, 0);
  }
  usedPorts_.clear();
  // GiveBackPort finds its place by binary search, so this list must be sorted from the start; a
  // single entry is.
  freePorts_ = {kNotAssigned};
  for (int col = 0; col < headers_.Count(); ++col) {
    if (headers_.GetPort(col) != 0) usedPorts_.emplace_back(PortName(headers_.GetPort(col)));
  }
  for (int port = 1; port <= portCount_; ++port) {
    if (std::ranges::find(usedPorts_, PortName(port)) == usedPorts_.end()) GiveBackPort(port);
  }
  name_ = table.GetName().substr(0, kNameLength);
  modified_ = table.IsChanged();
  for (int i = 0; i < 4; ++i) {
    TSignal& signal = signals_[i];
    // Bit i belongs to signal i: a mask of 5 (binary 0101) switches on signals 0 and 2, shown as A
    // and C.
    signal.Input = (table.InputMask() >> i & 1) != 0;
    signal.Trigger = signal.Remembered = (table.TriggerMask() >> i & 1) != 0;
    signal.TriggerEnabled = signal.Input;
  }
  for (int i = 0; i < TMulti::InputEntries; ++i) {
    TInputRow& row = inputRows_[i];
    const std::int32_t value = table.GetInput(i);
    const bool plain = value == InputNoOperation || value == InputNextState || value == InputPreviousState ||
                       value == InputRepeatState;
    // The four plain commands are multiples of 0x100, and the quotient is the list index;
    // StoreToMulti multiplies it back.
    row.Item = plain ? value / 0x100 : kGotoState;
    // A goto value lies 256 below its target state: -253 gives state 3.
    if (!plain) row.Spin = value + 256;
    row.SpinVisible = !plain;
  }
  SetSpinMaximum();
  UpdateInputEnabling();
  view_.ResetGrid(StateCount() + 1, ColumnCount() + 1);
  // The default arguments select the top left cell. The button and editor updates below read the
  // selection and current cell, so the grid must be reset first.
  view_.SetSelection({}, {});
  UpdateStructureButtons();
  UpdateLimitButtons();
  closingByOk_ = false;
  savedCommand_ = panel_.CommandIndex;
  view_.SettingsChanged();
  ReloadEditor();
}

// Writes the cell counts but not the cells, which the grid commands change in place in the loaded
// table.
void TMultiEditor::StoreToMulti(TMulti& table) const {
  table.SetChanged(modified_);
  table.SetName(name_);
  table.SetStateCount(StateCount());
  table.SetColumnCount(ColumnCount());
  table.CopyHeadersFrom(headers_);
  int inputMask = 0;
  int triggerMask = 0;
  for (int i = 0; i < 4; ++i) {
    // With signals 0 and 3 on, the mask becomes 1 | 8 = 9.
    if (signals_[i].Input) inputMask |= 1 << i;
    if (signals_[i].Trigger) triggerMask |= 1 << i;
  }
  table.SetInputMask(inputMask);
  table.SetTriggerMask(triggerMask);
  for (int i = 0; i < TMulti::InputEntries; ++i) {
    const TInputRow& row = inputRows_[i];
    table.SetInput(i, row.Item == kGotoState ? InputGotoState(row.Spin) : row.Item * 0x100);
  }
}

void TMultiEditor::SetName(const std::string& name) { name_ = name.substr(0, kNameLength); }

void TMultiEditor::NameEnter() { savedName_ = name_; }

void TMultiEditor::NameExit() {
  // Comparing on exit means that a name typed and then restored leaves the table unmodified.
  if (name_ != savedName_) modified_ = true;
}

void TMultiEditor::SignalClick(int signal, bool trigger, bool ticked) {
  TSignal& box = signals_.at(signal);
  (trigger ? box.Trigger : box.Input) = ticked;
  UpdateInputEnabling();
  modified_ = true;
  if (!trigger) CoupleTrigger(signal);
  view_.SettingsChanged();
}

void TMultiEditor::SignalEnter(int signal, bool trigger) {
  const TSignal& box = signals_.at(signal);
  // Takes the same path as a mouse click, so coupling and the modified mark work alike for both.
  SignalClick(signal, trigger, !(trigger ? box.Trigger : box.Input));
}

// The trigger of an input that is off cannot trigger; it gets its state
// back when the input is on again.
void TMultiEditor::CoupleTrigger(int signal) {
  TSignal& box = signals_[signal];
  if (box.Input) {
    box.TriggerEnabled = true;
    box.Trigger = box.Remembered;
  } else {
    // Remembered is written just when the input goes off, so it picks up trigger clicks made while
    // the input was on.
    box.Remembered = box.Trigger;
    box.TriggerEnabled = false;
    box.Trigger = false;
  }
}

// Row i takes part when all its input bits are active inputs; row 0 when
// any input is.
void TMultiEditor::UpdateInputEnabling() {
  int active = 0;
  for (int i = 0; i < 4; ++i) {
    if (signals_[i].Input) active |= 1 << i;
  }
  for (int i = 0; i < 16; ++i) {
    TInputRow& row = inputRows_[i];
    // With A and C active the mask is 5: row 5 takes part, while row 3 needs A and B, and 5 & 3
    // gives 1, so it is off.
    row.Enabled = i == 0 ? active != 0 : (active & i) == i;
    row.SpinEnabled = row.Enabled && row.Item == kGotoState;
  }
}

void TMultiEditor::SetSpinMaximum() {
  for (TInputRow& row : inputRows_) row.SpinMax = StateCount() - 1;
}

void TMultiEditor::InputListChange(int row, int item) {
  TInputRow& input = inputRows_.at(row);
  input.Item = item;
  // Leaves modified_ alone; InputListExit sets it if the item differs from the one at entry.
  input.SpinVisible = input.SpinEnabled = item == kGotoState;
  view_.SettingsChanged();
}

void TMultiEditor::InputSpinChange(int row, int value) { inputRows_.at(row).Spin = value; }

void TMultiEditor::InputListEnter(int row) { savedItem_ = inputRows_.at(row).Item; }

void TMultiEditor::InputListExit(int row) {
  if (inputRows_.at(row).Item != savedItem_) modified_ = true;
}

void TMultiEditor::InputSpinEnter(int row) { savedSpin_ = inputRows_.at(row).Spin; }

void TMultiEditor::InputSpinExit(int row) {
  if (inputRows_.at(row).Spin != savedSpin_) modified_ = true;
}

void TMultiEditor::TabSelected(bool stateTable) {
  if (stateTable) view_.SetFocus(TFocusTarget::Grid);
}

void TMultiEditor::OkClick() {
  closingByOk_ = true;
  if (!view_.StateTableShown()) return view_.CloseWithOk();
  const TGridCell current = view_.CurrentCell();
  CommitCell(current.Col - 1, current.Row - 1);
  // The focus tells how the commit went: if it is still on the grid, the dialog closes.
  if (view_.GridFocused()) return view_.CloseWithOk();
  // A failed check keeps the dialog open; closing it later asks again.
  closingByOk_ = false;
}

bool TMultiEditor::FormCloseQuery() {
  if (closingByOk_ || !modified_) return true;
  switch (forms::Ask(forms::BoxType::Warning, "Do you want to save changes?",
                     {forms::Button::Yes, forms::Button::No, forms::Button::Cancel})) {
    // Returns false because OkClick closes the dialog itself when the cell is accepted.
    case forms::Button::Yes: OkClick(); return false;
    case forms::Button::No: return true;
    default: return false;
  }
}

void TMultiEditor::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    forms::ShowMessage(error.what());
  }
}

}  // namespace dalu::curves
