/*
 * Sets up the application and its message boxes, shows the dialog and runs the event loop until it
 * ends.
 */
#include "portsetup/setup_main.h"

#include <QApplication>

#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/forms/qt_prompts.h"
#include "portsetup/main_form.h"

namespace dalu::portsetup {

int SetupMain(int argc, char** argv) {
  QApplication application(argc, argv);
  forms::QtPrompts prompts;
  forms::SetPrompts(&prompts);
  forms::SetErrorHandler([](const std::string& message) { forms::ShowError(message); });
  // Made after the prompts are installed, because its constructor already reads the settings.
  TForm1 form1(TPortSetup::DefaultSettingsFile());
  form1.show();
  const int result = QApplication::exec();
  forms::SetPrompts(nullptr);
  return result;
}

}  // namespace dalu::portsetup
