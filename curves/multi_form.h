/*
 * Puts the multi trigger table on screen as a Qt dialog, while the table itself lives in a
 * TMultiEditor that the dialog owns. Control runs both ways: widget events come in through the
 * dialog and the grid, and the editor works the window through the TMultiEditorView overrides,
 * which shape the grid, move selection and focus, and read or write the value fields. The grid
 * refers to the same editor, so both work on one set of headers and cells.
 */
#pragma once

#include <array>
#include <memory>

#include <QDialog>
#include <QPointer>
#include <QTableWidget>

#include "curves/multi_editor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace dalu::curves {

class TSetColHead;

// The state grid: state numbers down the left, column headers on top, the
// cells drawn from the editor's vocabulary.
class TMultiGrid : public QTableWidget {
public:
  // The grid keeps only a reference, so the editor must exist before the grid is built and outlast
  // its use.
  TMultiGrid(TMultiEditor& editor, QWidget* parent);

  // Shows the editor's headers and state numbers again and repaints.
  void Refresh();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  // One handler serves both headers; the orientation tells a moved row from a moved column.
  void SectionMoved(Qt::Orientation orientation, int from, int to);

  TMultiEditor& editor_;
  QLabel* corner_;
};

// "Edit Multi Trigger Table": the thin window over TMultiEditor, with the
// pages "Settings" and "State Table".
class TMultiForm : public QDialog, private TMultiEditorView {
public:
  explicit TMultiForm(QWidget* parent = nullptr);
  ~TMultiForm() override;

  TMultiEditor& Editor() { return *editor_; }
  // The first page again, as each editing run starts.
  void ShowFirstPage();
  void ShowPage(int page);

  QTabBar* TabSet1() const { return tabSet_; }
  TMultiGrid* MDDrawGrid() const { return grid_; }
  QComboBox* CommandCbo() const { return commandCbo_; }
  // k runs from 0 to 2. The indexed getters use the unchecked operator[] of std::array, so the
  // caller must keep to the array sizes: signals 0 to 3, input rows 0 to 15, structure buttons 0
  // to 7.
  QLineEdit* ValueEdit(int k) const { return valueEdits_[k]; }
  QToolButton* TakePosSpb() const { return takePosSpb_; }
  QPushButton* ButtonOk() const { return buttonOk_; }
  QPushButton* ButtonCancel() const { return buttonCancel_; }
  QLineEdit* MultiEditName() const { return nameEdit_; }
  QCheckBox* InputCheck(int signal) const { return inputChecks_[signal]; }
  QCheckBox* TriggerCheck(int signal) const { return triggerChecks_[signal]; }
  QComboBox* InputList(int row) const { return inputLists_[row]; }
  QSpinBox* InputSpin(int row) const { return inputSpins_[row]; }
  QToolButton* StructureButton(int index) const { return structureButtons_[index]; }
  TSetColHead& SetColHead() { return *setColHead_; }

  // QDialog's accept() and reject() both end here, so one override covers every such way of
  // closing.
  void done(int result) override;

protected:
  // Sees events only of objects on which the filter was installed; returning true keeps the event
  // from its target.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The window as the editor sees it.
  void ResetGrid(int rows, int cols) override;
  void InsertGridRow(int row) override;
  void RemoveGridRow(int row) override;
  void InsertGridColumn(int col) override;
  void RemoveGridColumn(int col) override;
  void SetRowHeight(int row, int height) override;
  int TextHeight() override;
  void RepaintGrid() override;
  void ScrollToLastRow() override;
  TGridRect Selection() const override;
  TGridCell CurrentCell() const override;
  void SetSelection(const TGridRect& selection, const TGridCell& current) override;
  void SetFocus(TFocusTarget target) override;
  bool GridFocused() const override;
  bool StateTableShown() const override;
  // Text crosses this interface as std::string, so the dialog converts from and to the QString of
  // its line edits.
  std::string ValueText(int k) const override;
  void SetValueText(int k, const std::string& text) override;
  void SelectValueText(int k) override;
  int TextWidth(const std::string& text) override;
  TPanelMetrics PanelMetrics() override;
  void PanelChanged() override;
  void SettingsChanged() override;
  void ButtonsChanged() override;
  // An empty optional carries no choice, so the caller must test the result before reading it.
  std::optional<TColumnChoice> AskColumn(const TColumnQuestion& question) override;
  void CloseWithOk() override;
  void SetBusy(bool busy) override;

  QWidget* BuildSettingsPage();
  QWidget* BuildInputTable(QWidget* parent);
  QWidget* BuildStatePage();
  QWidget* BuildEditPanel(QWidget* parent);
  void FocusMoved(QWidget* from, QWidget* to);
  bool KeyPressed(QObject* watched, const QKeyEvent& key);
  bool Inside(const QWidget* widget) const;
  // The auto parameter makes this a template, so one body serves arrays of different widget types
  // and sizes.
  int IndexIn(const QObject* widget, const auto& widgets) const;
  void Print();

  // Members are destroyed before QWidget deletes its remaining children, so the destructor of such
  // a child must not use the editor.
  std::unique_ptr<TMultiEditor> editor_;
  QStackedWidget* pages_ = nullptr;
  QTabBar* tabSet_ = nullptr;
  QWidget* bottomPanel_ = nullptr;
  QPushButton* buttonOk_ = nullptr;
  QPushButton* buttonCancel_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  std::array<QCheckBox*, 4> inputChecks_{};
  std::array<QCheckBox*, 4> triggerChecks_{};
  std::array<QComboBox*, 16> inputLists_{};
  std::array<QSpinBox*, 16> inputSpins_{};
  TMultiGrid* grid_ = nullptr;
  std::array<QToolButton*, 8> structureButtons_{};
  QWidget* editPnl_ = nullptr;
  QGroupBox* commandGbo_ = nullptr;
  QComboBox* commandCbo_ = nullptr;
  std::array<QLabel*, 3> valueLabels_{};
  std::array<QLineEdit*, 3> valueEdits_{};
  std::array<QLabel*, 3> valueUnits_{};
  QToolButton* takePosSpb_ = nullptr;
  QGroupBox* upCancGbo_ = nullptr;
  QPushButton* updateBtn_ = nullptr;
  QPushButton* canBtn_ = nullptr;
  TSetColHead* setColHead_ = nullptr;
  // A QPointer turns null when its widget is deleted, so test it before use.
  QPointer<QWidget> lastFocus_;
  bool syncing_ = false;
  // The controller is being read: the dialog takes no input.
  bool busy_ = false;
};

}  // namespace dalu::curves
