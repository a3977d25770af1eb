#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "curves/multi_editor.h"

namespace dalu::curves::test {

// The table editor's window as a test sees it: a grid with its row
// heights, selection and focus, the three value texts, and the port and
// drive type dialog answered from a queue. Focus moves call the editor's
// Enter and Exit handlers as the widgets would.
class FakeMultiView : public TMultiEditorView {
public:
  static constexpr int kTextHeight = 10;

  void Attach(TMultiEditor& editor) { editor_ = &editor; }

  void ResetGrid(int rows, int cols) override;
  void InsertGridRow(int row) override;
  void RemoveGridRow(int row) override;
  void InsertGridColumn(int col) override;
  void RemoveGridColumn(int col) override;
  void SetRowHeight(int row, int height) override { heights.at(row) = height; }
  int TextHeight() override { return kTextHeight; }
  void RepaintGrid() override { ++repaints; }
  void ScrollToLastRow() override { scrolledToLast = true; }
  TGridRect Selection() const override { return selection; }
  TGridCell CurrentCell() const override { return current; }
  void SetSelection(const TGridRect& rect, const TGridCell& cell) override;

  void SetFocus(TFocusTarget target) override;
  bool GridFocused() const override { return focus == TFocusTarget::Grid; }
  bool StateTableShown() const override { return stateTable; }

  std::string ValueText(int k) const override { return values.at(k); }
  void SetValueText(int k, const std::string& text) override { values.at(k) = text; }
  void SelectValueText(int k) override { selectedValue = k; }
  // A character is 6 pixels wide.
  int TextWidth(const std::string& text) override { return 6 * static_cast<int>(text.size()); }
  TPanelMetrics PanelMetrics() override { return {}; }

  void PanelChanged() override {}
  void SettingsChanged() override {}
  void ButtonsChanged() override {}

  std::optional<TColumnChoice> AskColumn(const TColumnQuestion& question) override;
  void CloseWithOk() override { ++closedWithOk; }
  void SetBusy(bool busy) override { busyChanges.push_back(busy); }

  // The user's moves: a click on a cell, a range dragged out, the focus
  // taken to the grid.
  void Click(int col, int row);
  void Select(const TGridRect& rect);
  void FocusGrid() { SetFocus(TFocusTarget::Grid); }

  int rows = 0;
  int cols = 0;
  std::vector<int> heights;
  TGridRect selection;
  TGridCell current;
  std::optional<TFocusTarget> focus;
  bool stateTable = true;
  std::array<std::string, 3> values;
  std::optional<int> selectedValue;
  int repaints = 0;
  bool scrolledToLast = false;
  int closedWithOk = 0;
  std::vector<bool> busyChanges;
  std::vector<TColumnQuestion> questions;
  std::vector<std::optional<TColumnChoice>> columnAnswers;

private:
  void Clamp();

  TMultiEditor* editor_ = nullptr;
};

}  // namespace dalu::curves::test
