// cordalu: the configuration program. An MDI frame in which the user logs in
// to controllers, opens their tool windows, edits configurations offline and
// installs packages; it reaches the controllers through daluserv.
#include <QApplication>

#include "curves/curve_windows.h"
#include "shell/cordalu_program.h"
#include "shell/window_registry.h"
#include "tools/tool_windows.h"

namespace {

// The one place that registers the windows of the libraries after the
// shell (tools, curves) with the shell's registry, each library through its
// own registration function.
void RegisterLaterLibraries(dalu::shell::TWindowRegistry& registry) {
  dalu::tools::RegisterToolWindows();
  dalu::curves::RegisterCurveWindows(registry);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  RegisterLaterLibraries(dalu::shell::TWindowRegistry::Global());
  dalu::shell::TCordaluProgram program({argv + 1, argv + argc});
  if (!program.Start()) return 0;
  return program.Run();
}
