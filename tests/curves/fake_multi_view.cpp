/*
 * Keeps a grid's size, row heights, selection and focus in plain fields and calls the attached
 * editor's handlers as real widgets would. Attach must come before focus moves or clicks, which
 * use the editor pointer. Click and Select move the focus first, so the exit handlers of the panel
 * run before the selection changes.
 */
#include "tests/curves/fake_multi_view.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace dalu::curves::test {

void FakeMultiView::ResetGrid(int rowCount, int colCount) {
  rows = rowCount;
  cols = colCount;
  heights.assign(rows, TMultiEditor::kDefaultRowHeight);
}

void FakeMultiView::InsertGridRow(int row) {
  heights.insert(heights.begin() + row, TMultiEditor::kDefaultRowHeight);
  ++rows;
}

void FakeMultiView::RemoveGridRow(int row) {
  heights.erase(heights.begin() + row);
  --rows;
  // Runs after the count has dropped, so a selection on the removed last row moves up to the new
  // last one.
  Clamp();
}

void FakeMultiView::InsertGridColumn(int) { ++cols; }

void FakeMultiView::RemoveGridColumn(int) {
  --cols;
  Clamp();
}

// A grid keeps its selection inside its cells.
void FakeMultiView::Clamp() {
  // Row 0 and column 0 can't be selected. The count must be at least 2, since std::clamp needs its
  // lower bound not to exceed the upper.
  const auto inside = [&](int& v, int count) { v = std::clamp(v, 1, count - 1); };
  inside(selection.Left, cols);
  inside(selection.Right, cols);
  inside(selection.Top, rows);
  inside(selection.Bottom, rows);
  inside(current.Col, cols);
  inside(current.Row, rows);
}

void FakeMultiView::SetSelection(const TGridRect& rect, const TGridCell& cell) {
  selection = rect;
  current = cell;
}

void FakeMultiView::SetFocus(TFocusTarget target) {
  if (focus == target) return;
  const bool wasPanel = focus && focus != TFocusTarget::Grid;
  const bool toPanel = target != TFocusTarget::Grid;
  if (focus == TFocusTarget::CommandList) editor_->CommandListExit();
  if (wasPanel && !toPanel) editor_->CommandGroupExit();
  // Exit handlers run while the old focus is still set, enter handlers after the change, so
  // GridFocused answers for the matching side. Moves within the panel do not leave and enter the
  // group again.
  focus = target;
  if (toPanel && !wasPanel) editor_->CommandGroupEnter();
  if (target == TFocusTarget::CommandList) editor_->CommandListEnter();
  if (target == TFocusTarget::Grid) editor_->GridEnter();
}

std::optional<TColumnChoice> FakeMultiView::AskColumn(const TColumnQuestion& question) {
  questions.push_back(question);
  if (columnAnswers.empty()) {
    // An unplanned dialog fails the test and counts as cancelled, so the editor can go on.
    ADD_FAILURE() << "unexpected column dialog";
    return std::nullopt;
  }
  auto answer = columnAnswers.front();
  columnAnswers.erase(columnAnswers.begin());
  return answer;
}

void FakeMultiView::Click(int col, int row) {
  SetFocus(TFocusTarget::Grid);
  SetSelection({col, row, col, row}, {col, row});
  editor_->GridMouseDown({col, row});
  editor_->GridMouseUp();
}

void FakeMultiView::Select(const TGridRect& rect) {
  SetFocus(TFocusTarget::Grid);
  SetSelection(rect, {rect.Left, rect.Top});
  editor_->GridMouseDown({rect.Left, rect.Top});
  editor_->GridMouseUp();
}

}  // namespace dalu::curves::test
