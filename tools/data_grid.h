#pragma once

#include <QColor>
#include <QTableView>

#include "tools/data_grid_controller.h"

namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::tools {

class DataGridModel;

// Cells from first to last column and row, both ends included.
struct TGridRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

// A grid control that holds no cell data of its own: every text it draws or
// edits comes from its owner through Events(), every finished edit goes back
// the same way (the rules are TDataGridController's). Column 0 and row 0 are
// the fixed header cells (shown as the view's headers); cells count from 0
// on both axes, as in the owner's events.
class TDataGrid : public QTableView {
public:
  explicit TDataGrid(QWidget* parent = nullptr);
  ~TDataGrid() override;

  TDataGridEvents& Events() { return controller_.events; }
  TDataGridController& Controller() { return controller_; }

  int ColCount() const;
  int RowCount() const;
  // At least 1 each (the fixed column and row).
  void SetColCount(int count);
  void SetRowCount(int count);

  // The current cell (column and row from 1).
  int Col() const;
  int Row() const;
  void SetCol(int col);
  void SetRow(int row);
  void SetCurrent(int col, int row);
  // The selected cells; the current cell when nothing else is selected.
  TGridRect Selection() const;
  // Several cells at once (a block of rows for copying), or one.
  void SetRangeSelect(bool enabled);

  int TopRow() const;
  void SetTopRow(int row);
  // The rows below the header that are wholly visible.
  int VisibleRowCount() const;

  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  int DefaultColWidth() const { return defaultColWidth_; }
  // Every column takes the width, and new columns too.
  void SetDefaultColWidth(int width);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  // Every row takes the height, the header row included.
  void SetDefaultRowHeight(int height);
  // Moves a column's width from one index to another without telling the
  // owner: how the owner takes back a column move it refuses.
  void MoveColumn(int from, int to);

  void SetEditing(bool enabled);
  void SetColumnSizing(bool enabled);
  void SetColumnMoving(bool enabled);
  void SetRowMoving(bool enabled);
  void SetTabs(bool enabled);
  void SetFixedColor(const QColor& color);
  void SetCellColor(const QColor& color);
  // Whether the current cell shows a focus frame (it does unless told).
  void SetFocusFrame(bool shown) { focusFrame_ = shown; }

  // Draws one cell at once (after its value has changed).
  void DrawCellNow(int col, int row);
  // Draws every cell again (after the owner's data changed).
  void Repaint();

  // The layout block of grid files (column count, default row height,
  // widths). A block of another class or version leaves the grid as it
  // was; so does a block with a bad number, which raises EConvertError.
  void SaveToText(rtl::TextFileWriter& file) const;
  void LoadFromText(rtl::TextFileReader& file);
  // The same layout without a file.
  TGridLayout Layout() const;
  void ApplyLayout(const TGridLayout& layout);

  // Painting, for the cells and the headers.
  void PaintCell(QPainter& painter, const QRect& rect, int col, int row, bool selected, bool focused) const;
  void PaintFixedCell(QPainter& painter, const QRect& rect, int col, int row) const;

  // The editor's hooks, called by the grid's delegate.
  void EditorOpened(int col, int row) { controller_.BeginEdit(col, row); }
  void EditorEscape(TShiftState shift) { controller_.KeyDown(TGridKey::Escape, shift, Col(), Row()); }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
  friend class DataGridHeader;

  void SectionMoved(Qt::Orientation orientation, int fromVisual, int toVisual);
  void MouseDown(Qt::MouseButton button, int col, int row);
  QModelIndex CellIndex(int col, int row) const;

  TDataGridController controller_;
  DataGridModel* model_;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  QColor fixedColor_{0xC0, 0xC0, 0xC0};
  QColor cellColor_{Qt::white};
  bool focusFrame_ = true;
};

// Maps a key event to the grid's keys and modifier states.
TGridKey GridKeyOf(int qtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);

}  // namespace dalu::tools
