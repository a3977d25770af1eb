#pragma once

#include <memory>

#include "platform/automation/ole.h"
#include "platform/automation/ole_controller.h"

namespace dalu::parameters {
class TParameter;
class TParameterFactory;
class TParameterTree;
}  // namespace dalu::parameters

namespace dalu::tools {

class ParameterPrintHost;
class TPrintToWordDlg;

// The parameter tree written into the word processor's document: one line
// a parameter, indented with tabs by folder depth, folders in bold, as the
// access level chosen in the dialog sees the tree. The masks of the device
// services, which every window of the controller shares, stay as they are.
// One printer, with its own word controller, serves one print.
class TOlePrinter {
public:
  TOlePrinter(TPrintToWordDlg& dialog, automation::OleRuntime& runtime);

  // The dialog, then the print while the window is busy. Failures raise
  // (EOleAutoError from the word processor) after the controller is freed.
  void Print(ParameterPrintHost& owner, const parameters::TParameterTree& tree,
             parameters::TParameterFactory& factory);

private:
  // Depth tabs and the line text; a folder in bold; then a paragraph end.
  void PrintParameter(parameters::TParameter& parameter, int depth);

  TPrintToWordDlg& dialog_;
  automation::OleRuntime& runtime_;
  std::unique_ptr<automation::TWordCtlr> word_;
};

// The inspector's OlePrintButton: a print through the program's dialog and
// automation run time; failures are left to the exception barrier.
void OlePrintButtoClick(ParameterPrintHost& host);

}  // namespace dalu::tools
