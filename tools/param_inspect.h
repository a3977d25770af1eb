#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/hourglass_cursor.h"
#include "shell/abstract_mdi_child.h"
#include "tools/param_inspect_model.h"
#include "tools/parameter_view.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

namespace dalu::tools {

class TParameterPrinter;

// "Parameter-Inspector": the parameter tree of one controller, or of one
// configuration opened offline, as a row of lists one level each, with the
// edit line of the selected value, the path line, and the buttons of the
// configuration files, the check, the prints and the tuning tool. The
// window shows its TParamInspectModel and forwards the user's input to it.
class TMdiParamInspect : public shell::TAbstractMdiChild, private TParamInspectView {
public:
  static constexpr const char* kClassName = "TMdiParamInspect";
  static constexpr int kClientWidth = 537;
  static constexpr int kClientHeight = 348;
  static constexpr int kResizeDelayMs = 100;

  TMdiParamInspect(QWidget* owner, const shell::TMdiChildParams& params);
  ~TMdiParamInspect() override;

  std::string ClassName() const override { return kClassName; }
  QSize sizeHint() const override { return {kClientWidth, kClientHeight}; }

  TParamInspectModel& Model() { return model_; }
  const TParameterView& ParameterView() const { return parameterView_; }

  void BitBtn1Click();
  void PathPanelDblClick();

  QToolButton& Button(const char* name) const;
  QToolButton& GoLeft() const { return *goLeft_; }
  QToolButton& GoRight() const { return *goRight_; }
  QFrame& ListBoxPanel() const { return *listBoxPanel_; }
  const std::vector<QListWidget*>& ListBoxes() const { return listBoxes_; }
  QLabel& VarField() const { return *varField_; }
  QLineEdit& VarEdit() const { return *varEdit_; }
  QLabel& UnitField() const { return *unitField_; }
  QPushButton& UpdateButton() const { return *updateButton_; }
  QLabel& PathPanel() const { return *pathPanel_; }
  bool ResizePending() const { return resizePending_; }
  int ItemHeight() const { return itemHeight_; }

protected:
  bool FormCloseQuery() override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class ListDelegate;

  void ShowBusy(bool busy) override;
  void ShowState() override;
  void FocusList(int list) override;
  void FocusEdit() override;

  void BuildControls();
  QToolButton* SpeedButton(const char* name, const char* hint, const QIcon& picture, int left);
  void FormResize();
  void ResizeTimerTimer();
  // One list per kListWidth pixels of the list panel.
  void MatchListBoxes();
  void PlaceListBoxes();
  QListWidget* NewListBox();
  int ListIndex(const QObject* list) const;
  bool ListBoxKeyDown(int list, QKeyEvent& key);
  bool VarEditKeyDown(QKeyEvent& key);

  TParamInspectModel model_;
  TParameterView parameterView_;
  std::unique_ptr<TParameterPrinter> printer_;
  // The controller lent to the tuning tool.
  parameters::TDeviceServices* tuningServices_ = nullptr;
  std::optional<forms::HourglassCursor> hourglass_;
  QFrame* speedPanel_ = nullptr;
  QFrame* buttonPanel_ = nullptr;
  QFrame* listBoxPanel_ = nullptr;
  QFrame* varPanel_ = nullptr;
  QToolButton* goLeft_ = nullptr;
  QToolButton* goRight_ = nullptr;
  QLabel* varField_ = nullptr;
  QLineEdit* varEdit_ = nullptr;
  QLabel* unitField_ = nullptr;
  QPushButton* updateButton_ = nullptr;
  QLabel* pathPanel_ = nullptr;
  QTimer* resizeTimer_ = nullptr;
  ListDelegate* delegate_ = nullptr;
  std::vector<QListWidget*> listBoxes_;
  bool resizePending_ = false;
  int itemHeight_ = 16;
};

}  // namespace dalu::tools
