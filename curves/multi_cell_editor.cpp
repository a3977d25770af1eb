// The cell editor of the table editor: the command list, the value rows
// and their layout, the value checks on commit, and Take Position.
#include <algorithm>

#include "curves/drive_types.h"
#include "curves/multi_editor.h"
#include "curves/multi_vocabulary.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/flag_guard.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/format.h"

namespace dalu::curves {

namespace {

// The state word address and the two parameter ids are those of port 1; ReadPosition adds 192 to
// the address and 0x400 to the ids for each further port.
constexpr std::uint32_t kDriveStateWord = 0x0000E052;
constexpr std::uint32_t kDriveStateStride = 192;
constexpr std::uint16_t kInitNotDone = 0x40;
constexpr std::uint16_t kDriveKindParameter = 0x8000;
constexpr std::uint16_t kActualPositionParameter = 0x8104;
constexpr double kMillimetresPerPositionUnit = 0.01953;

// An empty unit stays empty instead of becoming "[]", while "mm" becomes "[mm]".
std::string Bracketed(std::string_view unit) { return unit.empty() ? "" : "[" + std::string(unit) + "]"; }

// Indexed like the value rows, so CommitCell can focus the field whose check failed.
constexpr std::array<TFocusTarget, 3> kValueEdits{TFocusTarget::Value1, TFocusTarget::Value2,
                                                  TFocusTarget::Value3};

std::uint16_t ReadWord(parameters::TDeviceServices& services, std::uint32_t address) {
  return static_cast<std::uint16_t>(services.ReadValue(address) & 0xFFFF);
}

// A drive parameter of port p at its secondary address; a description
// without it cannot tell the position.
std::uint16_t ReadDriveParameter(parameters::TDeviceServices& services, std::uint16_t id) {
  // A missing factory ends like an unknown id, in the exception below, which shows 0x8504 as
  // $8504.
  parameters::TParameter* parameter =
      services.Factory() != nullptr ? services.Factory()->FindParameter(id) : nullptr;
  if (parameter == nullptr) {
    throw rtl::Exception("Parameter " + rtl::Format("$%.4x", static_cast<int>(id)) +
                         " is not available, position is not available!");
  }
  return ReadWord(services, parameter->SecondaryAddress());
}

}  // namespace

// The code of the list's choice; no choice is command 0.
int TMultiEditor::CurrentCommandCode() const {
  // The column is negative for a drive type without a command vocabulary; such a column also
  // answers cmdNoOperation.
  const int column = VocabularyColumn(ColumnType(editColumn_));
  if (column < 0 || panel_.CommandIndex < 0) return cmdNoOperation;
  return CommandCode(panel_.CommandIndex, column);
}

// Loads a cell into the panel and remembers its column in editColumn_, from which the other
// handlers take the drive type.
void TMultiEditor::ShowCellInEditor(int column, int state) {
  const TMultiCell cell = cells_->GetCell(column, state);
  editColumn_ = column;
  const int type = ColumnType(column);
  const int t = VocabularyColumn(type);
  if (t >= 0) {
    panel_.CommandEnabled = true;
    panel_.Commands.clear();
    const int offered = OfferedRows(t, parameter24_);
    for (int row = 0; row < offered; ++row) panel_.Commands.emplace_back(CommandName(row, t));
    panel_.CommandIndex = -1;
    // The search covers the whole vocabulary, not just the offered rows: a stored command that is
    // not offered leaves the index at -1, and the list shows no choice.
    for (int row = 0; row < kCommandRows; ++row) {
      if (CommandCode(row, t) == cell.Command) {
        if (row < offered) panel_.CommandIndex = row;
        break;
      }
    }
    const auto texts = EditTexts(cell, type);
    for (int k = 0; k < 3; ++k) view_.SetValueText(k, texts[k]);
  } else {
    panel_.CommandIndex = 0;
    panel_.CommandEnabled = false;
  }
  panel_.Caption = "Edit: State " + std::to_string(state) + " - " + std::string(PortName(headers_.GetPort(column)));
  view_.PanelChanged();
}

void TMultiEditor::CommandIndexChange(int index) {
  panel_.CommandIndex = index;
  CommandCboChange(true);
}

// Brings button, layout and texts in line with the chosen command. Only a pick by the user loads
// default texts; with picked false the texts already in the fields stay. A default that is not set
// leaves its field alone.
void TMultiEditor::CommandCboChange(bool picked) {
  if (editColumn_ >= ColumnCount()) return;
  const int type = ColumnType(editColumn_);
  const int code = CurrentCommandCode();
  UpdateTakePosition();
  LayOutPanel(code, type);
  if (picked && VocabularyColumn(type) >= 0) {
    const auto defaults = DefaultTexts(code, type);
    for (int k = 0; k < 3; ++k) {
      if (defaults[k]) view_.SetValueText(k, *defaults[k]);
    }
  }
  view_.PanelChanged();
}

// Row 1 follows the command list; with three rows, rows 2 and 3 stand one
// above the other in a second column.
void TMultiEditor::LayOutPanel(int code, int type) {
  // Takes all widths from the view. With the list at 10 and 150 wide, row 1 starts at 180; a label
  // of 40 puts the edit at 230, an edit of 60 puts the unit at 300, and a unit of 20 ends at 320,
  // so the group is 330 wide.
  const TPanelMetrics metrics = view_.PanelMetrics();
  const TCommandTexts& texts = CommandTexts(code, TypeRow(type));
  const std::array<bool, 3> shown = ShownValues(code, type);
  for (int k = 0; k < 3; ++k) {
    TValueRow& row = panel_.Rows[k];
    row = {};
    row.Shown = shown[k];
    row.Label = texts.Label[k];
    row.Unit = Bracketed(texts.Unit[k]);
  }
  const auto width = [&](const std::string& text) { return view_.TextWidth(text); };
  const auto place = [&](TValueRow& row, int left, int labelWidth, int line) {
    row.LabelLeft = left;
    row.EditLeft = left + labelWidth + 10;
    row.UnitLeft = row.EditLeft + metrics.EditWidth + 10;
    row.LabelTop = row.UnitTop = 20 + 26 * line;
    row.EditTop = 16 + 26 * line;
  };
  const int first = metrics.CommandListLeft + metrics.CommandListWidth + 20;
  int right = 0;
  auto& [row1, row2, row3] = panel_.Rows;
  if (row1.Shown) {
    place(row1, first, width(row1.Label), 0);
    right = row1.UnitLeft + width(row1.Unit);
  }
  if (row2.Shown && row3.Shown) {
    // The second column is measured from row 1's unit, so row 1 has to be placed before this. Both
    // rows share the wider label width, which keeps their edits aligned.
    const int second = row1.UnitLeft + std::max(width(row1.Unit), width(row2.Unit)) + 15;
    const int labels = std::max(width(row2.Label), width(row3.Label));
    place(row2, second, labels, 0);
    place(row3, second, labels, 1);
    right = std::max(row2.UnitLeft + width(row2.Unit), row3.UnitLeft + width(row3.Unit));
  } else if (row3.Shown) {
    place(row3, first, width(row3.Label), 0);
    right = row3.UnitLeft + width(row3.Unit);
  }
  // With no row placed, right is still 0 and the group is sized by the command list alone.
  panel_.GroupWidth = right > 0 ? right + 10 : metrics.CommandListWidth + 35;
  panel_.UpdateCancelLeft = panel_.GroupWidth - 2;
}

void TMultiEditor::UpdateTakePosition() {
  if (editColumn_ >= ColumnCount()) return;
  const TColHeader& header = headers_.Get(editColumn_);
  // Visibility depends on the column's drive type and the chosen command. Enabling also needs a
  // port, a Corvak column, the focus in the command group and a controller that is not offline;
  // services_ is tested for null before its port is asked.
  panel_.TakePositionVisible = header.DriveType != 0 && CurrentCommandCode() == cmdAbsPosition;
  panel_.TakePositionEnabled = panel_.TakePositionVisible && header.Port != 0 &&
                               header.DriveType == MotorCorvak && commandGroupActive_ && services_ != nullptr &&
                               services_->Port() != parameters::PortOffline;
  view_.PanelChanged();
}

// Works on a copy of the cell and stores it only after every shown value has passed, so a failed
// check leaves the stored cell as it was. Hidden rows keep their stored values. The command comes
// from editColumn_ and the type from column, so both must name the same column.
void TMultiEditor::CommitCell(int column, int state) {
  TMultiCell cell = cells_->GetCell(column, state);
  const int type = ColumnType(column);
  const int code = CurrentCommandCode();
  std::array<std::int32_t, 3> values{cell.Value1, cell.Value2, cell.Value3};
  // Declared outside the try so that the handlers still know which row failed.
  int k = 0;
  try {
    for (k = 0; k < 3; ++k) {
      if (!panel_.Rows[k].Shown) continue;
      std::string text = view_.ValueText(k);
      try {
        values[k] = CheckValue(code, type, k, text);
      } catch (const EValueOutOfRange&) {
        // The text goes back into the field before the outer handler shows the message and selects
        // it for overtyping.
        view_.SetValueText(k, text);
        throw;
      }
      modified_ = true;
    }
  } catch (const EValueOutOfRange& error) {
    view_.SetFocus(kValueEdits[k]);
    forms::ShowMessage(error.what());
    view_.SelectValueText(k);
    return;
  } catch (const std::exception& error) {
    view_.SetFocus(kValueEdits[k]);
    forms::ShowMessage(error.what());
    return;
  }
  cell.Command = static_cast<std::int16_t>(code);
  cell.Value1 = values[0];
  cell.Value2 = values[1];
  cell.Value3 = values[2];
  cells_->SetCell(column, state, cell);
  if (view_.StateTableShown()) view_.SetFocus(TFocusTarget::Grid);
  view_.RepaintGrid();
}

void TMultiEditor::UpdateClick() {
  // Grid positions are one higher than cell indexes: grid column 3, row 2 is column 2, state 1.
  const TGridCell current = view_.CurrentCell();
  CommitCell(current.Col - 1, current.Row - 1);
}

void TMultiEditor::CancelClick() { view_.SetFocus(TFocusTarget::Grid); }

void TMultiEditor::PanelEnterKey() {
  if (view_.StateTableShown()) UpdateClick();
}

void TMultiEditor::PanelEscapeKey() {
  if (view_.StateTableShown()) view_.SetFocus(TFocusTarget::Grid);
}

void TMultiEditor::CommandGroupEnter() {
  panel_.UpdateCancelEnabled = true;
  // Set before UpdateTakePosition, which reads it to decide whether the button is enabled.
  commandGroupActive_ = true;
  UpdateTakePosition();
}

void TMultiEditor::CommandGroupExit() { commandGroupActive_ = false; }

void TMultiEditor::CommandListEnter() { savedCommand_ = panel_.CommandIndex; }

void TMultiEditor::CommandListExit() {
  // Compares with the choice held on entry, so going back to the same command does not by itself
  // mark the table as modified.
  if (panel_.CommandIndex != savedCommand_) modified_ = true;
}

// The reads pump events: the dialog takes no input until they end, so the
// position lands in the cell it was asked for.
void TMultiEditor::TakePositionClick() {
  // Because events run during the reads, a second click can arrive before the first has finished;
  // busy_ turns it away.
  if (busy_ || services_ == nullptr || editColumn_ >= ColumnCount()) return;
  const int port = headers_.Get(editColumn_).Port;
  // The port goes into the address and id arithmetic of ReadPosition, which is meant for ports 1
  // to 4.
  if (port < 1 || port > 4) return;
  rtl::FlagGuard busy(busy_);
  view_.SetBusy(true);
  Guarded([&] { ReadPosition(port); });
  view_.SetBusy(false);
}

// Checks the controller, the drive kind and the initialization in turn, and reads the position
// last, so a refusal leaves the value field unchanged. The result goes only into the field; the
// cell changes on commit.
void TMultiEditor::ReadPosition(int port) {
  parameters::TDeviceServices& services = *services_;
  // Port 3 gives 0x800, so its position is parameter 0x8904; its state word is at 0xE052 + 2 * 192
  // = 0xE1D2.
  const auto drive = static_cast<std::uint16_t>(0x400 * (port - 1));
  if ((ReadWord(services, parameters::TDeviceServices::kStatusWordAddress) & 1) != 0) {
    return forms::ShowMessage(services.ProductName() + " is stopped, position is not available!");
  }
  if (ReadDriveParameter(services, kDriveKindParameter + drive) < MotorCorvak) {
    return forms::ShowMessage("The connected drive is not a Corvak, position is not available!");
  }
  if ((ReadWord(services, kDriveStateWord + kDriveStateStride * (port - 1)) & kInitNotDone) != 0) {
    return forms::ShowMessage("Initialization not done, actual position is not valid!");
  }
  // ReadWord returns an unsigned word; the cast restores the sign. 0xFC18 becomes -1000 and is
  // shown as -19.53.
  const auto position = static_cast<std::int16_t>(ReadDriveParameter(services, kActualPositionParameter + drive));
  view_.SetValueText(0, rtl::FormatFloat("0.###", position * kMillimetresPerPositionUnit));
}

}  // namespace dalu::curves
