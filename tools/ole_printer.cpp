/*
 * Writes a parameter tree into a word processor through an automation controller. The button
 * handler requires a factory and builds a printer for one print; Print then shows the dialog,
 * marks the window busy, connects and lets WalkPrint call back into PrintParameter. That callback
 * writes through word_, which is therefore set before the walk and given up after it.
 */
#include "tools/ole_printer.h"

#include <string>

#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "platform/rtl/exception.h"
#include "tools/parameter_line_text.h"
#include "tools/parameter_print_host.h"
#include "tools/parameter_walk.h"
#include "tools/print_to_word_dlg.h"

namespace dalu::tools {

TOlePrinter::TOlePrinter(TPrintToWordDlg& dialog, automation::OleRuntime& runtime)
    : dialog_(dialog), runtime_(runtime) {}

void TOlePrinter::Print(ParameterPrintHost& owner, const parameters::TParameterTree& tree,
                        parameters::TParameterFactory& factory) {
  if (!dialog_.ShowModal()) return;
  // Taken after the dialog, so cancelling leaves the owner untouched.
  const InspectorBusy busy(owner);
  if (!busy.Began()) return;
  const rtl::FlagGuard baseBusy = owner.BaseBusyGuard();
  word_ = std::make_unique<automation::TWordCtlr>(runtime_);
  word_->Connect();
  WalkPrint(
      dialog_.Range(), tree, factory, dialog_.ReadMask(),
      [this](parameters::TParameter& parameter, int depth) { PrintParameter(parameter, depth); });
  // The release hands the document over: a failure there is the print's.
  const std::unique_ptr<automation::TWordCtlr> word = std::move(word_);
  // The local owner frees the controller even when this call throws.
  word->Destroy();
}

void TOlePrinter::PrintParameter(parameters::TParameter& parameter, int depth) {
  const std::string line =
      std::string(static_cast<std::size_t>(depth), '\t') + ParameterLineText(parameter);
  // A folder that is also a selection is written plain. The Bold calls enclose only the line text,
  // not the paragraph end.
  if (parameter.IsFolder() && !parameter.IsSelection()) {
    word_->Bold();
    word_->InsertText(line);
    word_->Bold();
  } else {
    word_->InsertText(line);
  }
  word_->InsertText("\r");
}

void OlePrintButtoClick(ParameterPrintHost& host) {
  parameters::TParameterFactory* factory = host.DeviceServices().Factory();
  if (factory == nullptr) throw rtl::Exception("Internal error: no device services available!");
  TOlePrinter printer(ThePrintToWordDlg(), automation::CurrentOleRuntime());
  printer.Print(host, host.ParameterTree(), *factory);
}

}  // namespace dalu::tools
