/*
 * Decides what a grid shows and what its owner hears, with no widget involved. Texts are fetched
 * through the owner's callbacks on demand and cut to a fixed length. An edit runs from BeginEdit
 * through SetEditText to EndEdit, which share the flags, the cell and the text, and an Esc in
 * between drops it. Two free functions write and read the column layout as lines in one fixed
 * order.
 */
#include "tools/data_grid_controller.h"

#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text_file.h"

namespace dalu::tools {
namespace {

constexpr const char* kLayoutName = "TDataGrid";
constexpr const char* kLayoutVersion = "1";
constexpr int kFixedValueColumns = 4;  // columns 1-4 hold a row's own texts

TCellText Shortened(TCellText cell) {
  if (cell.text.size() > TDataGridController::kMaxTextLength) cell.text.resize(TDataGridController::kMaxTextLength);
  return cell;
}

template <typename Event, typename... Args>
TCellText Ask(const Event& event, Args... args) {
  // Calling an empty std::function would throw, so an event the owner left unset gives an empty,
  // left-aligned cell instead.
  return event ? Shortened(event(args...)) : TCellText{};
}

// A count or size line within [least, most].
int Bounded(rtl::TextFileReader& file, int least, int most) {
  const std::string line = file.NextLine();
  const int value = rtl::StrToInt(line);
  // Both limits are allowed: with least 1 and most 32767, "1" passes and "0" raises the error.
  if (value < least || value > most) throw rtl::EConvertError("'" + line + "' is not a valid grid size");
  return value;
}

}  // namespace

TCellText TDataGridController::CellText(int col, int row) const {
  if (col != 0 && row != 0) return Ask(events.OnGetCellText, col, row);
  if (row == 0 && col != 0) return Ask(events.OnGetColHeader, col);
  if (col == 0 && row != 0) return Ask(events.OnGetRowHeader, row);
  return {};
}

void TDataGridController::BeginEdit(int col, int row) {
  editing_ = true;
  escapePressed_ = false;
  editCol_ = col;
  editRow_ = row;
  editedText_.clear();
  if (events.OnEditState) events.OnEditState(col, row, true);
}

std::string TDataGridController::EditText(int col, int row) const {
  return Ask(events.OnGetCellText, col, row).text;
}

void TDataGridController::SetEditText(int col, int row, std::string_view text) {
  editCol_ = col;
  editRow_ = row;
  const bool valueColumn = col == 0 || col > kFixedValueColumns;
  editedText_ = text.empty() && valueColumn ? kFalseValue : std::string(text.substr(0, kMaxTextLength));
}

void TDataGridController::EndEdit() {
  if (!editing_) return;
  // The flags are down before the owner hears of it: its handlers may open
  // the next edit or ask the user.
  const bool dropped = escapePressed_;
  editing_ = false;
  escapePressed_ = false;
  // The copy keeps the text when an OnEditState handler starts another edit, because BeginEdit
  // clears editedText_.
  const std::string text = editedText_;
  if (events.OnEditState) events.OnEditState(editCol_, editRow_, false);
  if (!dropped && events.OnSetCellText) events.OnSetCellText(text, editCol_, editRow_);
}

bool TDataGridController::KeyDown(TGridKey key, TShiftState shift, int col, int row) {
  // Esc only sets a flag and the answer stays false, so the grid's own handling goes on; EndEdit
  // reads the flag later.
  if (shift == TShiftState::None && key == TGridKey::Escape && editing_) escapePressed_ = true;
  if (shift != TShiftState::Ctrl) return false;
  return CtrlKey(key, col, row);
}

bool TDataGridController::CtrlKey(TGridKey key, int col, int row) {
  switch (key) {
    case TGridKey::Right:
      if (col > kFixedValueColumns && events.OnCtrlRight) events.OnCtrlRight(col, row);
      return true;
    case TGridKey::Left:
      // Column 5 fires OnCtrlLeft with its cell and column 4 fires OnCtrlLeftFixed with the row
      // alone; column 0 fires neither, yet the key is still consumed.
      if (col > kFixedValueColumns) {
        if (events.OnCtrlLeft) events.OnCtrlLeft(col, row);
      } else if (col >= 1 && events.OnCtrlLeftFixed) {
        events.OnCtrlLeftFixed(row);
      }
      return true;
    case TGridKey::Down:
      if (events.OnCtrlDown) events.OnCtrlDown(col, row);
      return true;
    case TGridKey::C:
      if (events.OnCopy) events.OnCopy();
      return true;
    case TGridKey::V:
      if (events.OnPaste) events.OnPaste();
      return true;
    default:
      return false;
  }
}

void SaveGridLayout(rtl::TextFileWriter& file, const TGridLayout& layout) {
  file.WriteLine(kLayoutName);
  file.WriteLine(kLayoutVersion);
  file.WriteLine(std::to_string(layout.colCount));
  file.WriteLine(std::to_string(layout.defaultRowHeight));
  // The loader reads exactly colCount widths, so colWidths must hold that many or the lines after
  // the block are misread.
  for (const int width : layout.colWidths) file.WriteLine(std::to_string(width));
}

std::optional<TGridLayout> LoadGridLayout(rtl::TextFileReader& file) {
  const std::string name = file.NextLine();
  // The version line is read before either comparison, so a foreign block always loses exactly two
  // lines, even when its name already differs.
  if (file.NextLine() != kLayoutVersion || name != kLayoutName) return std::nullopt;
  TGridLayout layout;
  layout.colCount = Bounded(file, 1, TGridLayout::kMaxCount);
  layout.defaultRowHeight = Bounded(file, 0, TGridLayout::kMaxSize);
  for (int col = 0; col < layout.colCount; ++col) layout.colWidths.push_back(Bounded(file, 0, TGridLayout::kMaxSize));
  return layout;
}

}  // namespace dalu::tools
