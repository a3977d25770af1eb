#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/abstract_mdi_child.h"

class QHeaderView;
class QPlainTextEdit;
class QStandardItemModel;
class QToolButton;

namespace dalu::tools {

// The error inspector of one controller: its error log (cleared and saved
// from here), its errors, its warnings and its I/O status, as text in a
// fixed-pitch memo. The texts come from TErrorLines.
class TMdiErrorForm : public shell::TAbstractMdiChild {
public:
  static constexpr const char* kClassName = "TMdiErrorForm";
  static constexpr const char* kFileFilter = "Error log file(*.err)|*.err";

  enum class View { ErrorLog = 1, Warnings = 2, Errors = 3, IoStatus = 4 };

  TMdiErrorForm(QWidget* owner, const shell::TMdiChildParams& params);

  std::string ClassName() const override { return kClassName; }
  // "Date  " and the date, then the memo's lines.
  void SaveToFile(rtl::TextFileWriter& file) override;
  std::string Extension() const override { return ".err"; }
  // The size the window is made with.
  QSize sizeHint() const override;

  void UpdateSpBtnClick();
  void ClearSpeedBtnClick();
  void SaveSpeedBtnClick();
  void ActErrSpBtnClick();
  void WarnSpBtnClick();
  void ReadIOStatusSpeClick();

  View CurrentView() const { return view_; }
  bool Modified() const { return modified_; }
  std::vector<std::string> Lines() const;
  std::vector<std::string> HeaderSections() const;
  int HeaderSectionWidth(int section) const;
  QToolButton& Button(int index) const { return *buttons_.at(index); }
  QPlainTextEdit& Memo1() const { return *memo1_; }

protected:
  bool FormCloseQuery() override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The frame of the show commands: busy, buttons off, hourglass, the view
  // chosen and the memo filled from `lines`.
  void ShowView(View view, const std::function<std::vector<std::string>()>& lines);
  void ChooseView(View view);
  // All buttons; Save only in the error log view.
  void EnableButtons();
  void DisableButtons();
  // Runs the save dialog and writes; false when nothing was written.
  bool SaveLog();
  // A command refused while another runs: the plain beep.
  bool RefusedWhileBusy();
  parameters::TDeviceServices& Model() const;

  std::vector<QToolButton*> buttons_;
  QStandardItemModel* sections_;
  QHeaderView* header1_;
  QPlainTextEdit* memo1_;
  View view_ = View::ErrorLog;
  bool modified_ = false;
};

}  // namespace dalu::tools
