#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/qt_prompts.h"
#include "shell/shell_link_dialogs.h"
#include "shell/splash_form.h"

namespace dalu::dde {
class SingleInstance;
}

namespace dalu::shell {

class TMainForm;

// The start-up of the configuration program, in its fixed order: the units'
// initialisation (script run-time, device interface, converters), the
// single-instance check, the splash, the application title, the main
// window and the global forms, the main window minimised, then the message
// loop. The program's entry registers the windows of the later libraries
// first. A QApplication must exist.
class TCordaluProgram {
public:
  static constexpr const char* kTitle = "Corvak-Dalu";
  static constexpr const char* kSettingsFile = "CORDALU.INI";

  // `parameters`: the command line without the program name.
  explicit TCordaluProgram(std::vector<std::string> parameters);
  ~TCordaluProgram();
  TCordaluProgram(const TCordaluProgram&) = delete;
  TCordaluProgram& operator=(const TCordaluProgram&) = delete;

  // Steps 1 to 7; false when an earlier instance runs (it has been brought
  // to the front and this one must end without a window).
  bool Start();
  // Step 8: the message loop; answers the program's exit code. The device
  // interface is gone when it answers.
  int Run();

  TMainForm* MainForm() const { return mainForm_.get(); }
  const TSplashHolder& Splash() const { return splash_; }

private:
  void InitUnits();
  void RestoreOrRaise();

  std::vector<std::string> parameters_;
  forms::QtPrompts prompts_;
  TShellLinkDialogs linkDialogs_;
  std::unique_ptr<dde::SingleInstance> instance_;
  TSplashHolder splash_;
  std::unique_ptr<TMainForm> mainForm_;
};

}  // namespace dalu::shell
