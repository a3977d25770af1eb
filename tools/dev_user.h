#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/abstract_mdi_child.h"

class QToolButton;

namespace dalu::shell {
class TLoadViewBox;
}

namespace dalu::tools {

// The control panel of one controller: starts, stops and resets its user
// program and loads a new one from an Intel-hex file into its flash, with
// only the sectors that the file touches erased.
class TMdiDevUser : public shell::TAbstractMdiChild {
public:
  static constexpr const char* kClassName = "TMdiDevUser";
  static constexpr std::uint32_t kProgramStart = 0x010300;
  static constexpr const char* kFileFilter = "Load_File(*.h86)|*.h86";

  TMdiDevUser(QWidget* owner, const shell::TMdiChildParams& params);
  ~TMdiDevUser() override;

  std::string ClassName() const override { return kClassName; }

  void StartSpBtnClick();
  void StopSpBtnClick();
  void LoadSpBtnClick();
  void ResetSpBtnClick();

  QToolButton& StartSpBtn() const { return *startSpBtn_; }
  QToolButton& StopSpBtn() const { return *stopSpBtn_; }
  QToolButton& LoadSpBtn() const { return *loadSpBtn_; }
  QToolButton& ResetSpBtn() const { return *resetSpBtn_; }

protected:
  bool FormCloseQuery() override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // The common frame: nothing while busy; else busy for the command, and
  // its failure shown.
  void RunCommand(const std::function<void()>& command);
  // The window as wide as its caption needs, the buttons spread evenly.
  void FitToCaption();
  parameters::TDeviceServices& Model() const;
  shell::TLoadViewBox& LoadView();

  QToolButton* startSpBtn_;
  QToolButton* stopSpBtn_;
  QToolButton* loadSpBtn_;
  QToolButton* resetSpBtn_;
  // The panel's own status window when the program has not installed one.
  std::unique_ptr<shell::TLoadViewBox> ownLoadView_;
};

// The program's "Load View" window, which every control panel shows during
// a load (not owned; nil: each panel makes its own).
void SetLoadViewBox(shell::TLoadViewBox* box);

}  // namespace dalu::tools
