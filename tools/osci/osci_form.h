/*
 * Declares a window class that pairs Qt widgets with one TOsciModel, which it owns. An input runs
 * through Handle to the model, after which the widgets are brought back in line with it. The
 * variable boxes sit in an array in the order the model uses for its own boxes. Outside code
 * reaches the model and many of the widgets through accessors that return references.
 */
#pragma once

#include <memory>
#include <string>

#include "shell/abstract_mdi_child.h"
#include "tools/osci/osci_model.h"

// Forward declarations are enough because the widgets appear here just as pointers and references.
// Code that calls into a widget through one of the accessors has to include that widget's Qt
// header itself.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace dalu::forms {
class KeyPreview;
}
namespace dalu::shell {
class TGraphControl;
}

namespace dalu::tools {

// The oscilloscope window "Osci" of one controller: the set-up pages below
// the chart, the buttons at its right. It shows a TOsciModel and forwards
// every input to it.
class TMdiOsciForm : public shell::TAbstractMdiChild {
public:
  static constexpr const char* kClassName = "TMdiOsciForm";

  TMdiOsciForm(QWidget* owner, const shell::TMdiChildParams& params);
  // Declared without a body because keyPreview_ holds a forward-declared type. std::unique_ptr
  // needs the complete type where it deletes, so the definition belongs in a source file that
  // includes it.
  ~TMdiOsciForm() override;

  std::string ClassName() const override { return kClassName; }
  QSize sizeHint() const override;

  // The model belongs to the window, so a caller must not keep this reference after the window is
  // destroyed.
  TOsciModel& Model() { return *model_; }
  // The variable box's OK: every open oscilloscope refills its boxes (a
  // busy one when its acquisition ends).
  static void RefreshAllVariableBoxes();
  void RefreshVariableBoxes();

  // The buttons' handlers.
  void StartAbortButtonClick();
  void ShotBtnClick();
  void FitViewSpeedBtnClick();
  void ZoomInSpeedBtnClick();
  void ZoomOutSpeedBtnClick();
  void OpenSpeedBtnClick();
  void SaveSpeedBtnClick();
  void ExportSpeedBtnClick();
  void PrintSpeedBtnClick();

  // The accessors are const but return non-const references, so a const form still lets its caller
  // change a widget. They dereference pointers that start as null and so must not be called before
  // the widget has been created.
  QPushButton& StartAbortButton() const { return *startAbortButton_; }
  QPushButton& ShotBtn() const { return *shotBtn_; }
  QToolButton& FitViewSpeedBtn() const { return *fitViewSpeedBtn_; }
  QToolButton& ZoomInSpeedBtn() const { return *zoomInSpeedBtn_; }
  QToolButton& ZoomOutSpeedBtn() const { return *zoomOutSpeedBtn_; }
  QToolButton& OpenSpeedBtn() const { return *openSpeedBtn_; }
  QToolButton& SaveSpeedBtn() const { return *saveSpeedBtn_; }
  QToolButton& ExportSpeedBtn() const { return *exportSpeedBtn_; }
  QToolButton& PrintSpeedBtn() const { return *printSpeedBtn_; }
  QTabBar& TabSet1() const { return *tabSet1_; }
  QStackedWidget& Notebook2() const { return *notebook2_; }
  // Slots 0 to 4 are channel A, channel B, trigger level, trigger bit and condition, the same
  // order as the boxes array in TOsciModel's constructor.
  QComboBox& ChanAVarComboBox() const { return *varBoxes_[0]; }
  QComboBox& ChanBVarComboBox() const { return *varBoxes_[1]; }
  QComboBox& OnLevelVarComboBox() const { return *varBoxes_[2]; }
  QComboBox& OnBitVarComboBox() const { return *varBoxes_[3]; }
  QComboBox& CondVarComboBox() const { return *varBoxes_[4]; }
  QComboBox& TrigModeComboBox() const { return *trigModeComboBox_; }
  QComboBox& AcqModeComboBox() const { return *acqModeComboBox_; }
  QLineEdit& SampleRateSpinEdit() const { return *sampleRateSpinEdit_; }
  QLineEdit& OnLevelEditLevel() const { return *onLevelEditLevel_; }
  QLineEdit& DelPretSpinEdit() const { return *delPretSpinEdit_; }
  shell::TGraphControl& Chart() const { return *chart_; }

protected:
  bool FormCloseQuery() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QWidget* CreateButtonPanel();
  QWidget* CreateChannelPage();
  QWidget* CreateTriggerPage();
  QWidget* CreateAcquirePage();
  QWidget* CreateDisplayPage();
  QComboBox* CreateVariableBox(int box);
  // Runs an input's reaction; a failure is shown. Then the widgets follow
  // the model.
  void Handle(const std::function<void()>& reaction);
  void ShowModel();
  void ShowControls();
  void ShowView();
  void ReadView();
  void PaintInfoText(QWidget& box);
  void FormKeyPress(char& key);
  bool EditVariables();

  // Members are destroyed in reverse order of declaration and before the base class, so
  // keyPreview_ goes first, model_ last, and both are gone when the base destructor runs.
  std::unique_ptr<TOsciModel> model_;
  bool resizeActive_ = false;
  bool refreshPending_ = false;
  bool showing_ = false;

  QPushButton* startAbortButton_ = nullptr;
  QPushButton* shotBtn_ = nullptr;
  QToolButton* fitViewSpeedBtn_ = nullptr;
  QToolButton* zoomInSpeedBtn_ = nullptr;
  QToolButton* zoomOutSpeedBtn_ = nullptr;
  QToolButton* openSpeedBtn_ = nullptr;
  QToolButton* saveSpeedBtn_ = nullptr;
  QToolButton* exportSpeedBtn_ = nullptr;
  QToolButton* printSpeedBtn_ = nullptr;
  QTabBar* tabSet1_ = nullptr;
  QStackedWidget* notebook2_ = nullptr;
  QStackedWidget* notebook1_ = nullptr;
  QComboBox* varBoxes_[5] = {};
  // One fewer than the variable boxes: the model gives the condition variable no drive choice.
  QComboBox* driveBoxes_[4] = {};
  QComboBox* trigModeComboBox_ = nullptr;
  QComboBox* onLevelEdgeComboBox_ = nullptr;
  QLineEdit* onLevelEditLevel_ = nullptr;
  QLabel* onLevelUnitLabel_ = nullptr;
  QComboBox* onCurveDriveComboBox_ = nullptr;
  QSpinBox* onCurveEditCurve_ = nullptr;
  QComboBox* onBitEdgeComboBox_ = nullptr;
  QGroupBox* conditionGroup_ = nullptr;
  QRadioButton* condOnRadioBtn_ = nullptr;
  QRadioButton* condOffRadioBtn_ = nullptr;
  QLineEdit* condEditLevel_ = nullptr;
  QLabel* condUnitLabel_ = nullptr;
  QLineEdit* sampleRateSpinEdit_ = nullptr;
  QComboBox* acqModeComboBox_ = nullptr;
  QLabel* delPretLabel_ = nullptr;
  QLineEdit* delPretSpinEdit_ = nullptr;
  QLabel* delPretUnitLabel_ = nullptr;
  QCheckBox* multiShotCheckBox_ = nullptr;
  QComboBox* colourBoxes_[2] = {};
  QLineEdit* offsetEdits_[2] = {};
  QLineEdit* scaleEdits_[2] = {};
  QLabel* offsetLabels_[2] = {};
  QLabel* scaleLabels_[2] = {};
  shell::TGraphControl* chart_ = nullptr;
  QWidget* infoTextPaintBox_ = nullptr;
  std::unique_ptr<forms::KeyPreview> keyPreview_;
};

}  // namespace dalu::tools
