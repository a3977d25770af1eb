#pragma once

#include <array>
#include <memory>

#include <QDialog>

#include "curves/curve_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::shell {
class TGraphControl;
class TGraphObject;
}  // namespace dalu::shell

namespace dalu::curves {

class TCurve;
class TValueGrid;

// The modal dialog "Edit Curve": the curve's name, drive type, time or
// frequency and wizard, the wizard's parameters or (Manual) the point
// grid, and a chart of the curve. The rules live in TCurveEditor; this
// window shows its state and forwards input. Buttons take the focus on
// click, so that the field being left is checked first.
class TFormEditCurve : public QDialog {
public:
  explicit TFormEditCurve(QWidget* parent = nullptr);
  ~TFormEditCurve() override;

  // Binds the curve (the caller's, changed in place) and the controller's
  // services (may be nil) before the dialog is shown.
  void init(TCurve& curve, const parameters::TDeviceServices* services);

  TCurveEditor& Editor() { return editor_; }
  shell::TGraphControl& Chart() const { return *chart_; }
  QLineEdit& Edit(TEditControl field) const { return *edits_[static_cast<std::size_t>(field)]; }
  QLabel& FieldLabel(TEditControl field) const { return *labels_[static_cast<std::size_t>(field)]; }
  QComboBox& ComboWizardType() const { return *comboWizardType_; }
  QComboBox& ComboMotType() const { return *comboMotType_; }
  TValueGrid& GridValue() const { return *gridValue_; }
  QToolButton& ButtonOf(TEditButton button) const;
  QToolButton& FitViewSpeedBtn() const { return *fitViewSpeedBtn_; }
  QToolButton& PrintSpeedBtn() const { return *printSpeedBtn_; }
  QToolButton& ButtonCancel() const { return *buttonCancel_; }

  // The window shows the model's state again (after every handler).
  void Refresh();
  void FitView();
  void PrintSpeedBtnClick();

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* CreateLeftPanel();
  QWidget* CreateGraphPanel();
  QWidget* CreateBottomPanel();
  QToolButton* Button(QWidget* parent, const char* name, const QIcon& icon, const char* hint);
  // Runs a handler behind the exception barrier, then shows the state.
  void Handle(const std::function<void()>& handler);
  void FocusChanged(QWidget* old, QWidget* now);
  bool GridKey(QKeyEvent& event);
  void GridEditEnd(int hint);
  void FocusEditCell();
  void ApplyFocus();
  void ClickButton(TEditButton button);

  TCurveEditor editor_;
  std::array<QLineEdit*, kEditFieldCount> edits_{};
  std::array<QLabel*, kEditFieldCount> labels_{};
  std::array<QToolButton*, kEditButtonCount> buttons_{};
  QLabel* labelWizardType_ = nullptr;
  QLabel* labelMotType_ = nullptr;
  QComboBox* comboWizardType_ = nullptr;
  QComboBox* comboMotType_ = nullptr;
  QLabel* labelUnit_ = nullptr;
  QWidget* fieldsPanel_ = nullptr;
  TValueGrid* gridValue_ = nullptr;
  QWidget* panel4_ = nullptr;
  QWidget* panel1_ = nullptr;
  QWidget* graphPanel_ = nullptr;
  shell::TGraphControl* chart_ = nullptr;
  std::unique_ptr<shell::TGraphObject> chartSource_;
  QToolButton* fitViewSpeedBtn_ = nullptr;
  QToolButton* printSpeedBtn_ = nullptr;
  QToolButton* buttonCancel_ = nullptr;
  bool handling_ = false;
};

// Creates the program's curve editor at start-up, owned by the main window;
// a second call answers the editor made first. The value dialog must exist
// as well (CreateBtnRightDlg).
TFormEditCurve& CreateFormEditCurve(QWidget* mainWindow);
// The program's curve editor. Raises when CreateFormEditCurve has not run.
TFormEditCurve& FormEditCurve();

// Edits the working copy in the program's curve editor; true when the user
// kept the changes (OK), false when the copy is to be thrown away.
bool EditCurve(TCurve& workingCopy, const parameters::TDeviceServices* services);

}  // namespace dalu::curves
