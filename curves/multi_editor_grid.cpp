// The grid of the table editor: its cells and headers, row heights,
// structure buttons, the state and column commands, drags, copy and paste.
#include <algorithm>

#include "curves/multi_editor.h"
#include "curves/multi_vocabulary.h"
#include "platform/forms/prompts.h"

namespace dalu::curves {

namespace {

// Both edges belong to the range: Left 2 and Right 4 make a width of 3.
int Width(const TGridRect& rect) { return rect.Right - rect.Left + 1; }
int Height(const TGridRect& rect) { return rect.Bottom - rect.Top + 1; }
bool SingleCell(const TGridRect& rect) { return Width(rect) == 1 && Height(rect) == 1; }

bool Confirmed(const std::string& question) {
  return forms::Ask(forms::BoxType::Confirmation, question, {forms::Button::Yes, forms::Button::No}) ==
         forms::Button::Yes;
}

// Both texts end just before the number, and the caller chooses the numbering: states are passed
// from 0, columns from 1, as the user sees them.
std::string RangeQuestion(const char* one, const char* many, int first, int last) {
  if (first == last) return one + std::to_string(first) + "?";
  return many + std::to_string(first) + " and " + std::to_string(last) + "?";
}

}  // namespace

std::string TMultiEditor::HeaderText(int col) const {
  const TColHeader& header = headers_.Get(col);
  return std::string(PortName(header.Port)) + " - " + std::string(DriveTypeName(TypeRow(header.DriveType)));
}

std::vector<std::string> TMultiEditor::CellLines(int col, int row) const {
  return CellText(cells_->GetCell(col, row), ColumnType(col));
}

// Shows the current cell in the panel again after a change. A current cell outside the table, for
// example after rows were removed, leaves the panel as it is. Passing false to CommandCboChange
// keeps the cell's values instead of filling in the command's defaults.
void TMultiEditor::ReloadEditor() {
  const TGridCell current = view_.CurrentCell();
  if (current.Col < 1 || current.Row < 1 || current.Col > ColumnCount() || current.Row > StateCount()) return;
  ShowCellInEditor(current.Col - 1, current.Row - 1);
  CommandCboChange(false);
}

void TMultiEditor::UpdateStructureButtons() {
  const TGridRect selection = view_.Selection();
  const int rows = StateCount() + 1;
  const int cols = ColumnCount() + 1;
  // States can be removed when whole rows are selected and at least one row is left over. With 4
  // states and 3 columns, rows is 5 and cols is 4, so the selection must be 3 wide and at most 3
  // high. The column rule mirrors this.
  buttons_.RemoveState = rows > 2 && Width(selection) == cols - 1 && Height(selection) < rows - 1;
  buttons_.RemoveColumn = cols > 2 && Height(selection) == rows - 1 && Width(selection) < cols - 1;
  // The panel edits one cell, so a larger selection disables it.
  panel_.Enabled = SingleCell(selection);
  view_.ButtonsChanged();
  view_.PanelChanged();
}

void TMultiEditor::UpdateLimitButtons() {
  buttons_.AddState = buttons_.InsertState = StateCount() < kMaxStates;
  buttons_.AddColumn = buttons_.InsertColumn = headers_.Count() < kMaxColumns;
  view_.ButtonsChanged();
}

// A row is as high as the command of most value lines in it needs.
void TMultiEditor::UpdateRowHeight(int row) {
  int lines = 0;
  for (int col = 0; col < ColumnCount(); ++col) {
    // Row is a grid row and the cells count from 0, hence row - 1.
    lines = std::max(lines, CellLineCount(cells_->GetCell(col, row - 1), ColumnType(col)));
  }
  // Indexed by CellLineCount, which must therefore stay within 0 to 2. With a text height of 13,
  // index 2 gives 4 * 13 + 8 = 60 pixels.
  static constexpr std::array<int, 3> kTextLines{1, 2, 4};
  view_.SetRowHeight(row, kTextLines[lines] * view_.TextHeight() + 8);
}

void TMultiEditor::UpdateRowHeights() {
  for (int row = 1; row <= StateCount(); ++row) UpdateRowHeight(row);
}

void TMultiEditor::GridEnter() {
  ReloadEditor();
  UpdateRowHeights();
  // Comes after the reload, so a cell freshly shown on entry starts with Update and Cancel
  // disabled.
  panel_.UpdateCancelEnabled = false;
  view_.PanelChanged();
}

void TMultiEditor::GridMouseDown(const TGridCell& cell) {
  // Clicks on the fixed row and column are ignored here.
  if (cell.Col >= 1 && cell.Row >= 1 && cell.Col <= ColumnCount() && cell.Row <= StateCount()) {
    ShowCellInEditor(cell.Col - 1, cell.Row - 1);
    CommandCboChange(false);
  }
}

void TMultiEditor::GridMouseUp() { UpdateStructureButtons(); }

void TMultiEditor::GridKeyUp() {
  ReloadEditor();
  UpdateStructureButtons();
}

void TMultiEditor::GridKeyDown(GridKey key) {
  Guarded([&] {
    switch (key) {
      case GridKey::Copy: return CopyClick();
      case GridKey::Paste: return PasteClick();
      case GridKey::Delete: return DeleteKey();
      case GridKey::Enter: {
        const TGridCell current = view_.CurrentCell();
        // The selection shrinks to the current cell first, because the panel is enabled for a
        // single cell alone; UpdateStructureButtons then enables it before the focus moves there.
        view_.SetSelection({current.Col, current.Row, current.Col, current.Row}, current);
        UpdateStructureButtons();
        if (panel_.CommandEnabled) view_.SetFocus(TFocusTarget::CommandList);
        return;
      }
    }
  });
}

void TMultiEditor::DeleteKey() {
  const TGridRect selection = view_.Selection();
  const bool allStates = Height(selection) == StateCount();
  const bool allColumns = Width(selection) == ColumnCount();
  // Removing the whole table is refused, since one state and one column must remain. In a table of
  // one column, a single cell already counts as a full row, so Delete removes its state.
  if (allStates && allColumns) return forms::Beep();
  if (allStates) return RemoveColumns(selection);
  if (allColumns) return RemoveStates(selection);
  forms::Beep();
}

void TMultiEditor::AddStateClick() {
  Guarded([&] {
    // Selection and current cell are kept here and put back below, so that appending a state and
    // scrolling to it does not move the user's place.
    const TGridRect selection = view_.Selection();
    const TGridCell current = view_.CurrentCell();
    cells_->InsertRow(StateCount());
    // StateCount already includes the new state here: with 4 states before, the cells get row 4
    // and the grid row 5, which shows it.
    view_.InsertGridRow(StateCount());
    SetSpinMaximum();
    modified_ = true;
    UpdateLimitButtons();
    UpdateStructureButtons();
    view_.ScrollToLastRow();
    view_.SetSelection(selection, current);
    view_.SetFocus(TFocusTarget::Grid);
    ReloadEditor();
    view_.SettingsChanged();
  });
}

void TMultiEditor::InsertStateClick() {
  Guarded([&] {
    const int state = view_.CurrentCell().Row - 1;
    view_.InsertGridRow(state + 1);
    cells_->InsertRow(state);
    SetSpinMaximum();
    for (TInputRow& row : inputRows_) {
      // Targets at or behind the new state move up with their states: inserting at 2 turns target
      // 2 into 3 and leaves 1. Appending in AddStateClick moves no state and needs none of this.
      if (row.Item == kGotoState && row.Spin >= state) ++row.Spin;
    }
    modified_ = true;
    UpdateLimitButtons();
    UpdateStructureButtons();
    ReloadEditor();
    view_.SettingsChanged();
  });
}

void TMultiEditor::RemoveStateClick() {
  Guarded([&] { RemoveStates(view_.Selection()); });
}

void TMultiEditor::RemoveStates(const TGridRect& selection) {
  const int first = selection.Top - 1;
  const int last = selection.Bottom - 1;
  if (!Confirmed(RangeQuestion("Delete the state number ", "Delete all states between ", first, last))) return;
  // Runs from the last state to the first, so that a deletion does not shift the numbers still to
  // come, and stops while one state is left.
  for (int state = last; state >= first && StateCount() > 1; --state) {
    cells_->DeleteRow(state);
    view_.RemoveGridRow(state + 1);
    UpdateStructureButtons();
    for (TInputRow& row : inputRows_) {
      if (row.Item != kGotoState) continue;
      // With state 2 deleted, target 3 becomes 2 and target 1 stays.
      if (row.Spin > state) {
        --row.Spin;
      } else if (row.Spin == state) {
        // A goto whose target is gone falls back to "No operation"; the members not named take
        // their defaults, which hides and disables the spin edit.
        row = {.Item = 0, .Spin = 0, .SpinMax = row.SpinMax, .Enabled = row.Enabled};
      }
    }
    SetSpinMaximum();
  }
  modified_ = true;
  ReloadEditor();
  UpdateLimitButtons();
  view_.SettingsChanged();
}

// Inserts by name in sorted order and skips a name already present, so two columns on the same
// port do not list it twice.
void TMultiEditor::GiveBackPort(int port) {
  const std::string name(PortName(port));
  const auto at = std::ranges::lower_bound(freePorts_, name);
  if (at == freePorts_.end() || *at != name) freePorts_.insert(at, name);
}

void TMultiEditor::TakePort(const std::string& name) {
  // "Not Assigned" stays in the list, as several columns may go without a port.
  if (name == kNotAssigned) return;
  std::erase(freePorts_, name);
}

void TMultiEditor::AddColumnClick() {
  Guarded([&] { AskNewColumn(headers_.Count()); });
}

void TMultiEditor::InsertColumnClick() {
  Guarded([&] { AskNewColumn(view_.CurrentCell().Col - 1); });
}

void TMultiEditor::AskNewColumn(int index) {
  if (const auto choice = view_.AskColumn({freePorts_, 0, 0, true})) {
    // No type selected gives type 0. An index out of range throws here, before the port list or
    // the headers have changed.
    const int type = choice->TypeIndex >= 0 ? TypeChoice().at(choice->TypeIndex).DriveType : 0;
    TakePort(choice->Port);
    // A port name without a valid code counts as port 0.
    headers_.Insert(index, {1, std::max(PortCode(choice->Port), 0), type});
    view_.InsertGridColumn(index + 1);
    cells_->InsertCol(index);
  }
  UpdateStructureButtons();
  UpdateLimitButtons();
  ReloadEditor();
  // The labels written while the grid column was inserted still used the old count from cells_;
  // this writes the full set.
  view_.RepaintGrid();
}

void TMultiEditor::RemoveColumnClick() {
  Guarded([&] {
    RemoveColumns(view_.Selection());
    // The removed column may have held the longest command of a row, so the heights are measured
    // again.
    UpdateRowHeights();
  });
}

void TMultiEditor::RemoveColumns(const TGridRect& selection) {
  if (!Confirmed(RangeQuestion("Delete the column number ", "Delete all columns between ", selection.Left,
                               selection.Right))) {
    return;
  }
  for (int col = selection.Right - 1; col >= selection.Left - 1 && ColumnCount() > 1; --col) {
    // Read before the header is deleted, as it returns to the free ports. The loop runs backwards
    // for the same reason as in RemoveStates.
    const int port = headers_.GetPort(col);
    if (port >= 1 && port <= 4) GiveBackPort(port);
    headers_.Delete(col);
    cells_->DeleteCol(col);
    view_.RemoveGridColumn(col + 1);
    UpdateStructureButtons();
  }
  modified_ = true;
  ReloadEditor();
  UpdateLimitButtons();
}

void TMultiEditor::GridDblClick(const TGridCell& cell) {
  if (cell.Row != 0 || cell.Col < 1 || cell.Col > ColumnCount()) return;
  Guarded([&] {
    const int column = cell.Col - 1;
    const TColHeader header = headers_.Get(column);
    const std::string own(PortName(header.Port));
    // The column's own port goes back into the free list for the question, so that the user can
    // keep it. On Cancel it is taken out again below.
    if (header.Port != 0) GiveBackPort(header.Port);
    // The type index stays -1 when the column's type is not among the choices.
    TColumnQuestion question{freePorts_, 0, -1, true};
    question.PortIndex = static_cast<int>(std::ranges::find(freePorts_, own) - freePorts_.begin());
    for (int i = 0; i < static_cast<int>(TypeChoice().size()); ++i) {
      if (TypeChoice()[i].DriveType == header.DriveType) question.TypeIndex = i;
    }
    for (int state = 0; state < StateCount(); ++state) {
      // One command in the column is enough to lock the type, because the cells are interpreted by
      // their column's type.
      if (cells_->GetCell(column, state).Command != cmdNoOperation) question.TypeEnabled = false;
    }
    if (const auto choice = view_.AskColumn(question)) {
      headers_.SetKind(column, 1);
      headers_.SetPort(column, std::max(PortCode(choice->Port), 0));
      TakePort(choice->Port);
      if (choice->TypeIndex >= 0) headers_.SetDriveType(column, TypeChoice().at(choice->TypeIndex).DriveType);
    } else if (header.Port != 0) {
      TakePort(own);
    }
    const TGridCell current = view_.CurrentCell();
    if (current.Col >= 1 && current.Row >= 1) ShowCellInEditor(current.Col - 1, current.Row - 1);
    view_.RepaintGrid();
  });
}

void TMultiEditor::ColumnMoved(int from, int to) {
  Guarded([&] {
    // Cells and headers must make the same move, or columns would show under another drive's
    // header.
    cells_->MoveCol(from - 1, to - 1);
    headers_.Move(from - 1, to - 1);
    ReloadEditor();
    modified_ = true;
    view_.RepaintGrid();
  });
}

// The input table follows its target states to their new numbers.
void TMultiEditor::RowMoved(int from, int to) {
  Guarded([&] {
    cells_->MoveRow(from - 1, to - 1);
    const int f = from - 1;
    const int t = to - 1;
    for (TInputRow& row : inputRows_) {
      // Moving state 1 to 3 turns target 1 into 3, 2 into 1 and 3 into 2; targets outside that
      // span stay.
      int& v = row.Spin;
      if (v == f) {
        v = t;
      } else if (t < f && v >= t && v < f) {
        ++v;
      } else if (t > f && v > f && v <= t) {
        --v;
      }
    }
    ReloadEditor();
    modified_ = true;
    view_.RepaintGrid();
    view_.SettingsChanged();
  });
}

void TMultiEditor::CopyClick() {
  Guarded([&] {
    const TGridRect selection = view_.Selection();
    copyBuffer_.SetSize(Width(selection), Height(selection));
    copyTypes_.clear();
    for (int col = 0; col < Width(selection); ++col) {
      // The drive types are kept beside the cells, since Paste needs them to compare its columns.
      copyTypes_.push_back(ColumnType(selection.Left - 1 + col));
      for (int row = 0; row < Height(selection); ++row) {
        copyBuffer_.SetCell(col, row, cells_->GetCell(selection.Left - 1 + col, selection.Top - 1 + row));
      }
    }
  });
}

void TMultiEditor::PasteClick() {
  Guarded([&] {
    Paste();
    modified_ = true;
    ReloadEditor();
    UpdateRowHeight(view_.CurrentCell().Row);
  });
}

void TMultiEditor::Paste() {
  const TGridRect selection = view_.Selection();
  // Shape and column types are both checked before the first cell is written, so a refused paste
  // leaves the table as it was.
  if (Width(selection) != copyBuffer_.ColCount() || Height(selection) != copyBuffer_.RowCount()) {
    return forms::ShowMessage("The Paste command failed because the copy and paste areas are different shapes");
  }
  for (int col = 0; col < Width(selection); ++col) {
    if (ColumnType(selection.Left - 1 + col) != copyTypes_[col]) {
      return forms::ShowMessage(
          "Paste command failed because drive type in the copy and paste areas are different.");
    }
  }
  for (int row = 0; row < Height(selection); ++row) {
    for (int col = 0; col < Width(selection); ++col) {
      cells_->SetCell(selection.Left - 1 + col, selection.Top - 1 + row, copyBuffer_.GetCell(col, row));
    }
    // Measured once the row's pasted cells are in place, as the height depends on the longest
    // command across the row.
    UpdateRowHeight(selection.Top + row);
  }
  view_.RepaintGrid();
}

}  // namespace dalu::curves
