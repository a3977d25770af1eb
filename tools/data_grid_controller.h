#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::tools {

// A cell's text and how it sits in the cell: 'L' at the left edge + 2
// pixels, 'C' centred, 'R' ending 2 pixels before the right edge, the top 2
// pixels below the cell's top. Any other letter draws no text.
struct TCellText {
  std::string text;
  char alignment = 'L';
  bool operator==(const TCellText&) const = default;
};

enum class TMouseButton { Left, Right, Middle };
// The keys the grid gives a meaning, and the modifier states it tells apart.
enum class TGridKey { Escape, Left, Right, Down, C, V, Other };
enum class TShiftState { None, Ctrl, Other };  // Ctrl: Ctrl alone

// What the grid asks its owner and tells it. The grid holds no cell data:
// columns and rows count from 0, column 0 and row 0 are the fixed header
// cells. Every event may be empty.
struct TDataGridEvents {
  // The text of a data cell (column and row not 0), drawn or to be edited.
  std::function<TCellText(int col, int row)> OnGetCellText;
  // The text of a header cell in row 0, and of one in column 0.
  std::function<TCellText(int col)> OnGetColHeader;
  std::function<TCellText(int row)> OnGetRowHeader;
  // An edit of the cell ended without Esc: the text the editor held.
  std::function<void(const std::string& text, int col, int row)> OnSetCellText;
  // An edit of the cell starts (true) or ends (false).
  std::function<void(int col, int row, bool started)> OnEditState;
  // Ctrl+Right and Ctrl+Left in a column above 4; Ctrl+Left in columns 1-4;
  // Ctrl+Down; Ctrl+C; Ctrl+V. Each gets the current cell.
  std::function<void(int col, int row)> OnCtrlRight;
  std::function<void(int col, int row)> OnCtrlLeft;
  std::function<void(int row)> OnCtrlLeftFixed;
  std::function<void(int col, int row)> OnCtrlDown;
  std::function<void()> OnCopy;
  std::function<void()> OnPaste;
  // The user dragged a column or a row from one index to another (the grid
  // has moved it, widths included); the owner moves its data.
  std::function<void(int from, int to)> OnColumnMoved;
  std::function<void(int from, int to)> OnRowMoved;
  // The first visible row or column changed (scrolling).
  std::function<void()> OnTopLeftChanged;
  // A mouse button went down on a cell (-1 outside the cells).
  std::function<void(TMouseButton button, int col, int row)> OnMouseDown;
};

// The grid's rules without the widget: where cell texts come from, the edit
// cycle and the Ctrl keys. The widget forwards its editor's opening, text
// and closing and its key presses here.
class TDataGridController {
public:
  static constexpr std::size_t kMaxTextLength = 255;
  // What an emptied value cell hands over: no value type accepts it, so the
  // value stays as it was.
  static constexpr const char* kFalseValue = "FalseValue";

  TDataGridEvents events;

  // The text to draw: of a data cell, a column-0 cell or a row-0 cell; empty
  // (left-aligned) without an event, and for cell (0, 0).
  TCellText CellText(int col, int row) const;

  // The editor opens on a cell.
  void BeginEdit(int col, int row);
  // The text the editor starts with.
  std::string EditText(int col, int row) const;
  // The editor hands over its text. An empty text in column 0 or above 4
  // becomes kFalseValue.
  void SetEditText(int col, int row, std::string_view text);
  // The editor closed: OnEditState(false), then OnSetCellText with the text
  // handed over, unless Esc dropped the edit.
  void EndEdit();
  bool Editing() const { return editing_; }

  // A key went down with the grid's current cell at (col, row). Esc in an
  // open edit drops it. The five Ctrl keys fire their events by column and
  // are consumed (answers true) whether an event fired or not; every other
  // key is left to the grid's own handling (false).
  bool KeyDown(TGridKey key, TShiftState shift, int col, int row);

private:
  bool CtrlKey(TGridKey key, int col, int row);

  bool editing_ = false;
  bool escapePressed_ = false;
  int editCol_ = 0;
  int editRow_ = 0;
  std::string editedText_;
};

// The grid's layout in a grid file: column count, default row height and
// the width of every column from column 0 on.
struct TGridLayout {
  static constexpr int kMaxCount = 32767;
  static constexpr int kMaxSize = 32767;  // pixels

  int colCount = 0;
  int defaultRowHeight = 0;
  std::vector<int> colWidths;

  bool operator==(const TGridLayout&) const = default;
};

// "TDataGrid", "1", the column count, the default row height, the widths.
void SaveGridLayout(rtl::TextFileWriter& file, const TGridLayout& layout);
// Nothing when the block is of another class or version (its first two
// lines are read). A line that is no number, a column count below 1 or a
// count or size past the limits raises EConvertError.
std::optional<TGridLayout> LoadGridLayout(rtl::TextFileReader& file);

}  // namespace dalu::tools
