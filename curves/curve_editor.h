#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "curves/curve_display.h"
#include "curves/undo_manager.h"
#include "curves/wizards.h"

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

class TCurve;

// The controls of the edit dialog that take the focus, fields first.
enum class TEditControl { Name, Time, StartPoint, EndPoint, Speed, StartAcc, StopAcc, Grid };
inline constexpr int kEditFieldCount = 7;

enum class TEditButton { Add, Calculate, Insert, Remove, Undo, Redo, Ok, Time };
inline constexpr int kEditButtonCount = 8;

struct TFieldState {
  std::string caption;
  std::string text;  // what the field holds now (typed text included)
  bool visible = false;
  bool enabled = true;
};

struct TButtonState {
  bool visible = true;
  bool enabled = true;
};

// A drop-down list: its items and the index shown (-1: none).
struct TComboState {
  bool visible = true;
  std::vector<std::string> items;
  int index = -1;
  std::string Text() const { return index >= 0 ? items[static_cast<std::size_t>(index)] : std::string(); }
};

// How a grid key or a committed cell moves the edit row.
enum class TGridMove { None, Down, Up };

// What the value dialog asks: a whole number between min and max.
struct TValueRequest {
  std::string caption;
  std::string text;
  std::string secondText;
  int value = 0;
  int min = 0;
  int max = 0;
};

// Where the dialog puts the focus after a handler, and whether the field's
// text is selected (a refused input).
struct TFocusRequest {
  TEditControl control;
  bool selectAll = false;
};

// Everything of the curve edit dialog that needs no widget: the state of
// its fields, lists, buttons and point grid, the rules of every input, the
// calculation, the undo history and the chart's numbers. The dialog shows
// this state after each handler and forwards input to it; message boxes go
// through the program's prompts.
class TCurveEditor {
public:
  TCurveEditor();

  // The value dialog; answers the number, or nothing for Cancel.
  std::function<std::optional<int>(const TValueRequest&)> AskValue;
  // Brackets the snapshot work of the undo history (the dialog disables
  // itself and shows the hourglass).
  std::function<void(bool busy)> OnBusy;

  // Binds the curve (not owned) and the controller's services (may be nil:
  // no controller, the plain drive types), clears the history and takes
  // its first snapshot.
  void Init(TCurve& curve, const parameters::TDeviceServices* services);
  bool IsBound() const { return curve_ != nullptr; }
  TCurve& Curve() const { return *curve_; }
  const TWizard& Wizard() const { return *wizard_; }

  // Lays the controls out for the curve's wizard.
  void UpdateControls();
  void UpdateButtons();

  const TFieldState& Field(TEditControl field) const { return fields_[Index(field)]; }
  // The user typed into a field.
  void SetText(TEditControl field, const std::string& text) { fields_[Index(field)].text = text; }
  const TComboState& WizardCombo() const { return wizardCombo_; }
  const TComboState& DriveTypeCombo() const { return driveCombo_; }
  const TButtonState& Button(TEditButton button) const { return buttons_[static_cast<std::size_t>(button)]; }
  const std::string& TimeButtonCaption() const { return timeButtonCaption_; }
  const std::string& UnitLabel() const { return unitLabel_; }
  bool UnitLabelEnabled() const { return buttons_[static_cast<std::size_t>(TEditButton::Time)].enabled; }
  bool TimeMode() const { return timeMode_; }
  // The chart's Y captions.
  std::string ValueTitle() const;
  // The focus the last handler asks for, once.
  std::optional<TFocusRequest> TakeFocus();
  // Whether a handler asked to fit the chart to the curve, once.
  bool TakeFitRequest() { return std::exchange(fitRequested_, false); }

  // Leaving a field (also Enter and Tab): answers false when the input was
  // refused (the field keeps the focus with its text selected).
  bool ExitField(TEditControl field);
  // Escape in a field: its text is shown from the curve again.
  void RevertField(TEditControl field);
  void ToggleTimeMode();
  void ChooseWizard(const std::string& name);
  void ChooseDriveType(const std::string& name);

  // The point grid: row 0 is the title row, row i point i - 1.
  bool GridVisible() const { return gridVisible_; }
  int GridRowCount() const { return static_cast<int>(cells_.size()); }
  std::string GridText(int row, int column) const;
  void SetCellText(int row, const std::string& text);
  int EditRow() const { return editRow_; }
  int AnchorRow() const { return anchorRow_; }
  bool SameRowClick() const { return sameRowClick_; }
  // The selected rows, top to bottom.
  int SelectionTop() const { return std::min(selectionFrom_, selectionTo_); }
  int SelectionBottom() const { return std::max(selectionFrom_, selectionTo_); }
  bool CommitGridCell(TGridMove move);
  // Escape in the grid: typed text discarded.
  void ShowGrid();
  // Shift+Up / Shift+Down: the selection's moving end goes one row.
  void ExtendSelection(int delta);
  // Ctrl+C; Ctrl+V and Shift+Insert give every selected row the copied
  // value (a beep when too few points are left to select).
  void CopyPoint();
  void PastePoint();
  bool HasCopy() const { return hasCopy_; }
  // A press on a value cell; false when the cell being left was refused.
  bool GridMouseDown(int row);
  // Dragging with the left button over a value cell.
  void GridMouseMove(int row);

  void AddPoints();
  void InsertPoints();
  void RemovePoints();
  void Calculate();
  void Undo();
  void Redo();

  // The chart source.
  void ChartSetFirst(double x);
  void ChartGetValue(bool& valid, double& x, double& y);
  std::optional<TCurveFit> FitView(int divCountX, int divCountY) const;
  std::vector<std::string> InfoLines() const { return CurveInfoLines(*curve_); }

  void SetAskOnClose(bool ask) { askOnClose_ = ask; }
  bool AskOnClose() const { return askOnClose_; }
  // Closing the dialog: answers whether it closes, and `accepted` tells
  // whether the changes are kept.
  bool CloseQuery(bool& accepted);

private:
  static std::size_t Index(TEditControl field) { return static_cast<std::size_t>(field); }
  TFieldState& MutableField(TEditControl field) { return fields_[Index(field)]; }
  TButtonState& MutableButton(TEditButton button) { return buttons_[static_cast<std::size_t>(button)]; }
  void Focus(TEditControl control, bool selectAll = false) { focus_ = TFocusRequest{control, selectAll}; }
  void Refuse(TEditControl field) { Focus(field, true); }
  // The text typed since the field was last filled, or nothing.
  std::optional<std::string> TypedText(TEditControl field) const;
  void SetShown(TEditControl field, const std::string& text);
  void ShowField(TEditControl field);
  void ShowTime();
  void RecordUndo(bool changed);
  void Invalidate();
  TLengthDisplay Display() const;

  void FillWizardCombo();
  void FillDriveTypeCombo();
  bool ExitName();
  bool ExitTime();
  bool CommitTime(double value);
  // The wizard parameter a field edits (positions in steps).
  double StoredValue(TEditControl field) const;
  void StoreValue(TEditControl field, double value);
  bool RefuseOutOfRange(TEditControl field, double lowest, double highest, const std::string& limit);
  bool ExitPosition(TEditControl field);
  bool ExitRate(TEditControl field);
  bool CheckFloat(const std::string& text, TEditControl control, double& value);
  void SelectRow(int row);
  void ShowPointsChanged();
  std::optional<int> AskPointCount(const std::string& text);
  bool SearchAndCalculate();
  double ChartTime() const;

  TCurve* curve_ = nullptr;
  const parameters::TDeviceServices* services_ = nullptr;
  std::unique_ptr<TWizard> wizard_;
  std::unique_ptr<TUndoManager> undo_;
  std::array<TFieldState, kEditFieldCount> fields_;
  std::array<std::string, kEditFieldCount> shown_;
  std::array<TButtonState, kEditButtonCount> buttons_;
  TComboState wizardCombo_;
  TComboState driveCombo_;
  std::string timeButtonCaption_ = "Time";
  std::string unitLabel_ = "[Hz]";
  bool timeMode_ = true;
  bool gridVisible_ = false;
  std::vector<std::string> cells_;       // column 1 of every row
  std::vector<std::string> shownCells_;  // as last filled from the curve
  int chartIndex_ = 0;
  std::int32_t copiedValue_ = 0;
  bool hasCopy_ = false;
  bool askOnClose_ = true;
  int editRow_ = 1;
  int anchorRow_ = 1;
  bool sameRowClick_ = false;
  int selectionFrom_ = 1;
  int selectionTo_ = 1;
  std::optional<TFocusRequest> focus_;
  bool fitRequested_ = false;
};

}  // namespace dalu::curves
