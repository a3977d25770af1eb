#pragma once

#include <string>

#include "shell/abstract_mdi_child.h"
#include "tools/grid_document.h"

class QLabel;
class QToolButton;

namespace dalu::tools {

class TDataGrid;

// The parameter grid window "TMdiGridForm": free rows of controller
// addresses (name, address, type, access letter) against columns of
// devices, read and written through the program's device interface, read
// cyclically by the main window's update timer while "Update Loop" is down,
// and kept in grid files (*.grd). The rules are TGridDocument's; the window
// shows them and forwards its buttons and the grid's events.
class TMdiGridForm : public shell::TAbstractMdiChild {
public:
  static constexpr const char* kClassName = "TMdiGridForm";
  static constexpr const char* kFileFilter = "Grid_File (*.grd)|*.grd";

  TMdiGridForm(QWidget* owner, const shell::TMdiChildParams& params);
  ~TMdiGridForm() override;

  std::string ClassName() const override { return kClassName; }
  void SaveToFile(rtl::TextFileWriter& file) override;
  // Loads the grid file after its class name line; the window changes only
  // when the whole file has been read.
  void LoadFromFile(rtl::TextFileReader& file) override;
  std::string Extension() const override { return ".grd"; }
  // One pass of the update loop while its button is down.
  void DoUpdate() override;

  TGridDocument& Document() { return document_; }
  TDataGrid& Grid() { return *grid_; }
  const std::string& FileName() const { return fileName_; }

  // The tool buttons.
  void OpenSpeedBtnClick();
  // The save dialog; answers whether the grid was saved.
  bool SaveGridFile();
  // Left button only: with Shift alone the "W" rows are read, else the "R"
  // rows.
  void SpeedBtnReadMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void SpeedBtnWriteClick();
  void AddParSpBtnClick();
  void InsParSpBtnClick();
  void DelParSpBtnClick();
  void AddDevSpBtnClick();
  void InsDevSpBtnClick();
  void DelDevSpBtnClick();

  QToolButton* OpenSpeedBtn() const { return openSpeedBtn_; }
  QToolButton* SaveSpeedBtn() const { return saveSpeedBtn_; }
  QToolButton* SpeedBtnRead() const { return speedBtnRead_; }
  QToolButton* SpeedBtnWrite() const { return speedBtnWrite_; }
  QToolButton* CyclicUpdateSpdBt() const { return cyclicUpdateSpdBt_; }
  QToolButton* AddParSpBtn() const { return addParSpBtn_; }
  QToolButton* InsParSpBtn() const { return insParSpBtn_; }
  QToolButton* DelParSpBtn() const { return delParSpBtn_; }
  QToolButton* AddDevSpBtn() const { return addDevSpBtn_; }
  QToolButton* InsDevSpBtn() const { return insDevSpBtn_; }
  QToolButton* DelDevSpBtn() const { return delDevSpBtn_; }

protected:
  // Refused while a pass runs; a modified grid asks whether to save it.
  bool FormCloseQuery() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* CreateToolPanel();
  void SetUpGrid();
  void WireGridEvents();
  // A device pass with its button disabled and the hourglass shown.
  void RunPass(QToolButton* button, const std::function<void()>& pass);
  // The grid's rows, columns and buttons after the document changed shape.
  void FitToDocument();
  void ColumnMoved(int from, int to);
  void RowChanged(int row);
  void MouseDown(TMouseButton button, int col, int row);
  void CtrlLeft(int col, int row);
  void CtrlDown(int row);

  TGridDocument document_;
  TDataGrid* grid_ = nullptr;
  std::string fileName_;
  bool created_ = false;
  QToolButton* openSpeedBtn_ = nullptr;
  QToolButton* saveSpeedBtn_ = nullptr;
  QToolButton* speedBtnRead_ = nullptr;
  QToolButton* speedBtnWrite_ = nullptr;
  QToolButton* cyclicUpdateSpdBt_ = nullptr;
  QToolButton* addParSpBtn_ = nullptr;
  QToolButton* insParSpBtn_ = nullptr;
  QToolButton* delParSpBtn_ = nullptr;
  QToolButton* addDevSpBtn_ = nullptr;
  QToolButton* insDevSpBtn_ = nullptr;
  QToolButton* delDevSpBtn_ = nullptr;
};

}  // namespace dalu::tools
