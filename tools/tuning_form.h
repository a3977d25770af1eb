#pragma once

#include <functional>
#include <map>

#include <QDialog>

#include "tools/tuning.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::tools {

// "Tuning Tool": the feed-forward parameters of a linear motor drive from
// its motor data and the load, written to one drive of the controller whose
// services the parameter inspector hands over. One form for the whole run.
class TSetFFForm : public QDialog {
public:
  explicit TSetFFForm(QWidget* owner, TMotorList motors = TMotorList::FromProgramDir());

  // The controller that the drive list and Apply use, and what Apply calls
  // when it has written values (the inspector shows them again).
  void SetDeviceServices(parameters::TDeviceServices* services);
  void SetRefreshCallback(std::function<void()> refresh) { refresh_ = std::move(refresh); }
  // The inspector that handed over `services` is closing: the form lets go
  // of them and of the callback, and hides.
  void ForgetDeviceServices(const parameters::TDeviceServices* services);
  parameters::TDeviceServices* DeviceServices() const { return services_; }

  void Recalculate();
  void ApplyBtnClick();
  // The activation: invalid inputs reset, the drive list rebuilt.
  void FormActivate();

  TTuningModel& Model() { return model_; }
  QComboBox& MotTypeCbo() const { return *motTypeCbo_; }
  QComboBox& SpecTypeCbo() const { return *specTypeCbo_; }
  QComboBox& AddMotPartMassCbo() const { return *addMotPartMassCbo_; }
  QComboBox& DriveCbo() const { return *driveCbo_; }
  QLineEdit& Edit(const char* name) const;
  QPushButton& ApplyBtn() const { return *applyBtn_; }
  QPushButton& CloseBtn() const { return *closeBtn_; }
  QToolButton& AngleButton(int angleMode) const { return *angleButtons_.at(angleMode); }

protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  // Model texts to the edits and back.
  void ShowTexts();
  void TakeTexts();
  void FillCombos();
  void ChooseAngle(int angleMode);
  QLineEdit* EditOf(TTuningEdit edit) const;

  TTuningModel model_;
  parameters::TDeviceServices* services_ = nullptr;
  std::function<void()> refresh_;
  bool recalculating_ = false;
  QComboBox* motTypeCbo_ = nullptr;
  QComboBox* specTypeCbo_ = nullptr;
  QComboBox* addMotPartMassCbo_ = nullptr;
  QComboBox* driveCbo_ = nullptr;
  QPushButton* applyBtn_ = nullptr;
  QPushButton* closeBtn_ = nullptr;
  std::map<int, QToolButton*> angleButtons_;
  std::map<std::string, QLineEdit*> edits_;
};

// The program's one tuning calculator: made once by the program's entry
// (owned by `owner`, the main window), then reached through TuningTool().
TSetFFForm* CreateTuningTool(QWidget* owner);
// Nil before CreateTuningTool or after its owner freed it.
TSetFFForm* TuningTool();

}  // namespace dalu::tools
