#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QPointer>

#include "tools/var_box_model.h"

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace dalu::parameters {
class TDeviceServices;
}
namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::tools {

class TDataGrid;

// The variable box "Variable-Panel": the modal dialog in which the user
// keeps the variables that the oscilloscope windows record and trigger on.
// One box serves the whole program (CreateVarBox); its list stays between
// showings. The oscilloscope shows it with exec() and reads Rejected as
// Cancel.
class TVarBox : public QDialog {
public:
  static constexpr const char* kFileFilter = "Import_Export_Var_File(*.ova)|*.ova";

  explicit TVarBox(QWidget* parent = nullptr);
  ~TVarBox() override;

  TVarBoxModel& Model() { return model_; }
  TDataGrid& Grid() { return *grid_; }

  // What the oscilloscope reads (forwards to the variable list).
  int VariableCount() const { return model_.Variables().Count(); }
  TVariableKind Kind(int index) const { return model_.Variables().Kind(index); }
  const std::string& Name(int index) const { return model_.Variables().Name(index); }
  const std::string& TypeText(int index) const { return model_.Variables().TypeText(index); }
  const std::string& UnitText(int index) const { return model_.Variables().UnitText(index); }
  const std::string& ScaleText(int index) const { return model_.Variables().ScaleText(index); }
  double Scale(int index) const { return model_.Variables().Scale(index); }
  void SetScale(int index, double scale) { model_.Variables().SetScale(index, scale); }
  int BitNumber(int index) const { return model_.Variables().BitNumber(index); }
  std::int32_t Value(int index) const { return model_.Variables().Value(index); }
  bool HasAddress(int index) const { return model_.Variables().HasAddress(index); }
  int LastEditedRow() const { return model_.LastEditedRow(); }
  void SaveVariables(rtl::TextFileWriter& file) const { model_.Variables().SaveToText(file); }
  // Reads a variable block and fits the grid to it.
  void LoadVariables(rtl::TextFileReader& file);

  // The oscilloscope window created last hands over its device services
  // (which resolve "#" ids) and its refresh as the OK callback. The box
  // watches that window: once it is destroyed, or says on closing that it
  // goes (ReleaseOwner), OK calls nothing and "#" beeps.
  void SetOwner(QObject* window, parameters::TDeviceServices* services, std::function<void()> okCallback);
  // Forgets the owner, when `window` is still the owner.
  void ReleaseOwner(QObject* window);

  // The buttons' handlers.
  void OkBtnClick();
  void AddVarBtnClick();
  void InsertVarBtnClick();
  void DelVarBtnClick();
  void SaveVarToFileBtnClick();
  void LoadVarFromFileBtnClick();

  // A new variable at index with its grid row, selected; and the removal of
  // one. Outside the list both raise "variable index out of bounds".
  void InsertVariable(int index);
  void DeleteVariable(int index);

  QToolButton* OpenVarFileBtn() const { return openVarFileBtn_; }
  QToolButton* SaveVarToFileBtn() const { return saveVarToFileBtn_; }
  QToolButton* AddVarBtn() const { return addVarBtn_; }
  QToolButton* InsertVarBtn() const { return insertVarBtn_; }
  QToolButton* DelVarBtn() const { return delVarBtn_; }
  QPushButton* OkBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QWidget* CreateToolPanel();
  QWidget* CreateButtonPanel();
  void SetUpGrid();
  void Panel1Resize();
  void ScrollToLastRow();

  TVarBoxModel model_;
  TDataGrid* grid_ = nullptr;
  QWidget* panel1_ = nullptr;
  QToolButton* openVarFileBtn_ = nullptr;
  QToolButton* saveVarToFileBtn_ = nullptr;
  QToolButton* addVarBtn_ = nullptr;
  QToolButton* insertVarBtn_ = nullptr;
  QToolButton* delVarBtn_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QPointer<QObject> owner_;
  QMetaObject::Connection ownerGone_;
};

// Creates the program's variable box at start-up, owned by the main window;
// a second call answers the box made first.
TVarBox& CreateVarBox(QWidget* mainWindow);
// The program's variable box. Raises when CreateVarBox has not run (or its
// main window is gone).
TVarBox& VarBox();

}  // namespace dalu::tools
