#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "curves/col_headers.h"
#include "curves/multi_data_array.h"

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

class TMulti;

// A range of grid cells; grid column 0 holds the state numbers and grid row
// 0 the column headers, so cell (c, r) shows column c - 1 in state r - 1.
struct TGridRect {
  int Left = 1;
  int Top = 1;
  int Right = 1;
  int Bottom = 1;
  bool operator==(const TGridRect&) const = default;
};

struct TGridCell {
  int Col = 1;
  int Row = 1;
  bool operator==(const TGridCell&) const = default;
};

enum class TFocusTarget { Grid, CommandList, Value1, Value2, Value3 };

// What the port and drive type dialog shows, and what it answers on Ok.
struct TColumnQuestion {
  std::vector<std::string> Ports;
  int PortIndex = 0;
  int TypeIndex = 0;  // -1: no type selected
  bool TypeEnabled = true;
};
struct TColumnChoice {
  std::string Port;
  int TypeIndex = -1;
};

// One row of the input table: the list's item (0..4, "Goto state" is 4)
// and the spin edit beside it.
struct TInputRow {
  int Item = 0;
  int Spin = 0;
  int SpinMax = 3;
  bool Enabled = true;
  bool SpinVisible = false;
  bool SpinEnabled = false;
};

// An input signal's check box, its trigger box, and the trigger state kept
// while the input is off.
struct TSignal {
  bool Input = true;
  bool Trigger = true;
  bool TriggerEnabled = true;
  bool Remembered = true;
};

struct TStructureButtons {
  bool AddState = true, InsertState = true, RemoveState = false;
  bool AddColumn = true, InsertColumn = true, RemoveColumn = false;
};

// Where a value row of the cell editor stands, in the command group.
struct TValueRow {
  bool Shown = false;
  std::string Label;
  std::string Unit;  // bracketed
  int LabelLeft = 0, LabelTop = 20;
  int EditLeft = 0, EditTop = 16;
  int UnitLeft = 0, UnitTop = 20;
};

// The cell editor's panel, apart from the texts of the three value edits
// (which the view holds while the user types).
struct TCellPanel {
  bool Enabled = true;
  std::string Caption;
  std::vector<std::string> Commands;
  int CommandIndex = -1;
  bool CommandEnabled = true;
  std::array<TValueRow, 3> Rows;
  int GroupWidth = 0;
  int UpdateCancelLeft = 0;
  bool TakePositionVisible = false;
  bool TakePositionEnabled = false;
  bool UpdateCancelEnabled = false;
};

// Sizes of the cell editor's controls the layout starts from.
struct TPanelMetrics {
  int CommandListLeft = 8;
  int CommandListWidth = 140;
  int EditWidth = 70;
};

// The window of the table editor as its logic sees it.
class TMultiEditorView {
public:
  virtual ~TMultiEditorView() = default;

  // The grid: `rows` x `cols` cells with the fixed row and column, default
  // sizes and column 0 of width 40.
  virtual void ResetGrid(int rows, int cols) = 0;
  // A new row or column of default size; the others keep theirs.
  virtual void InsertGridRow(int row) = 0;
  virtual void RemoveGridRow(int row) = 0;
  virtual void InsertGridColumn(int col) = 0;
  virtual void RemoveGridColumn(int col) = 0;
  virtual void SetRowHeight(int row, int height) = 0;
  // The grid font's height of "A".
  virtual int TextHeight() = 0;
  virtual void RepaintGrid() = 0;
  virtual void ScrollToLastRow() = 0;
  virtual TGridRect Selection() const = 0;
  virtual TGridCell CurrentCell() const = 0;
  virtual void SetSelection(const TGridRect& selection, const TGridCell& current) = 0;

  // Focus moves tell the editor through its Enter and Exit handlers.
  virtual void SetFocus(TFocusTarget target) = 0;
  virtual bool GridFocused() const = 0;
  virtual bool StateTableShown() const = 0;

  virtual std::string ValueText(int k) const = 0;
  virtual void SetValueText(int k, const std::string& text) = 0;
  virtual void SelectValueText(int k) = 0;
  virtual int TextWidth(const std::string& text) = 0;
  virtual TPanelMetrics PanelMetrics() = 0;

  // The editor's state changed: show it again.
  virtual void PanelChanged() = 0;
  virtual void SettingsChanged() = 0;
  virtual void ButtonsChanged() = 0;

  // "Set Port and Drive Type"; nothing for Cancel.
  virtual std::optional<TColumnChoice> AskColumn(const TColumnQuestion& question) = 0;
  virtual void CloseWithOk() = 0;
  // The whole dialog refuses input while the controller is read.
  virtual void SetBusy(bool busy) = 0;
};

// "Edit Multi Trigger Table" without its widgets: the table's name, signals
// and input table, the grid of states by drive columns with its structure
// commands, copy and paste, and the cell editor. One editor serves the
// program run; its copy buffer outlives the tables.
class TMultiEditor {
public:
  static constexpr int kMaxStates = 64;
  static constexpr int kMaxColumns = 8;
  static constexpr int kNameLength = 22;
  static constexpr int kDefaultColWidth = 125;
  static constexpr int kDefaultRowHeight = 25;
  static constexpr int kStateColWidth = 40;
  static constexpr int kGotoState = 4;
  static constexpr const char* kNotAssigned = "Not Assigned";

  explicit TMultiEditor(TMultiEditorView& view);

  void LoadFromMulti(TMulti& table, parameters::TDeviceServices* services);
  void StoreToMulti(TMulti& table) const;

  // The settings page.
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  void NameEnter();
  void NameExit();
  const std::array<TSignal, 4>& Signals() const { return signals_; }
  // A click that set the box to `ticked`.
  void SignalClick(int signal, bool trigger, bool ticked);
  // Enter on a signal box toggles it.
  void SignalEnter(int signal, bool trigger);
  const std::array<TInputRow, 16>& InputRows() const { return inputRows_; }
  void InputListChange(int row, int item);
  void InputSpinChange(int row, int value);
  void InputListEnter(int row);
  void InputListExit(int row);
  void InputSpinEnter(int row);
  void InputSpinExit(int row);
  static const std::array<const char*, 5>& InputItems();

  // The grid.
  int StateCount() const;
  int ColumnCount() const;
  const TColHeadersList& Headers() const { return headers_; }
  const TMultiDataArray& Cells() const { return *cells_; }
  std::string HeaderText(int col) const;
  // The lines of a grid cell (the command name first); none for a column
  // without a drive.
  std::vector<std::string> CellLines(int col, int row) const;
  const TStructureButtons& Buttons() const { return buttons_; }
  void GridEnter();
  void GridMouseDown(const TGridCell& cell);
  void GridMouseUp();
  void GridDblClick(const TGridCell& cell);
  void GridKeyUp();
  // The keys the grid acts on.
  enum class GridKey { Copy, Paste, Delete, Enter };
  void GridKeyDown(GridKey key);
  void ColumnMoved(int from, int to);
  void RowMoved(int from, int to);
  void AddStateClick();
  void InsertStateClick();
  void RemoveStateClick();
  void AddColumnClick();
  void InsertColumnClick();
  void RemoveColumnClick();
  void CopyClick();
  void PasteClick();

  // The cell editor.
  const TCellPanel& Panel() const { return panel_; }
  void ShowCellInEditor(int column, int state);
  // The list's choice laid out; `picked` (the user chose the command) also
  // fills the command's default values.
  void CommandCboChange(bool picked);
  void CommandIndexChange(int index);
  void CommitCell(int column, int state);
  void UpdateTakePosition();
  void TakePositionClick();
  void UpdateClick();
  void CancelClick();
  void CommandGroupEnter();
  void CommandGroupExit();
  void CommandListEnter();
  void CommandListExit();
  // Enter and Escape in the command list and the value edits.
  void PanelEnterKey();
  void PanelEscapeKey();

  // Closing.
  void TabSelected(bool stateTable);
  void OkClick();
  // True when the dialog may close.
  bool FormCloseQuery();

  bool Modified() const { return modified_; }
  int Parameter24() const { return parameter24_; }
  int PortCount() const { return portCount_; }
  parameters::TDeviceServices* Services() const { return services_; }
  const std::vector<std::string>& FreePorts() const { return freePorts_; }
  const TMultiDataArray& CopyBuffer() const { return copyBuffer_; }

private:
  int ColumnType(int column) const { return headers_.GetDriveType(column); }
  int CurrentCommandCode() const;
  void ReloadEditor();
  void UpdateStructureButtons();
  void UpdateLimitButtons();
  void UpdateInputEnabling();
  void SetSpinMaximum();
  void CoupleTrigger(int signal);
  void UpdateRowHeight(int row);
  void UpdateRowHeights();
  void LayOutPanel(int code, int type);
  void GiveBackPort(int port);
  void TakePort(const std::string& name);
  void AskNewColumn(int index);
  void RemoveStates(const TGridRect& selection);
  void RemoveColumns(const TGridRect& selection);
  void DeleteKey();
  void Paste();
  void ReadPosition(int port);
  // Runs a handler; an error shows its message and ends it.
  void Guarded(const std::function<void()>& handler);

  TMultiEditorView& view_;
  bool modified_ = false;
  bool closingByOk_ = false;
  bool commandGroupActive_ = false;
  bool busy_ = false;
  parameters::TDeviceServices* services_ = nullptr;
  int parameter24_ = 0;
  int portCount_ = 1;
  TMultiDataArray emptyCells_;
  TMultiDataArray* cells_ = &emptyCells_;
  TMultiDataArray copyBuffer_;
  std::vector<int> copyTypes_;
  std::array<TInputRow, 16> inputRows_;
  std::array<TSignal, 4> signals_;
  TColHeadersList headers_;
  std::vector<std::string> usedPorts_;
  std::vector<std::string> freePorts_;
  std::string name_;
  TStructureButtons buttons_;
  TCellPanel panel_;
  // The column of the cell the panel shows.
  int editColumn_ = 0;
  int savedCommand_ = 0;
  int savedItem_ = 0;
  int savedSpin_ = 0;
  std::string savedName_;
};

}  // namespace dalu::curves
