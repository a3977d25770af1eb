// The inspector's configuration files, consistency check, copy and paste.

#include <filesystem>

#include "parameters/configuration_exchange.h"
#include "parameters/configuration_file.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "tools/insp_save_dlg.h"
#include "tools/param_inspect_model.h"
#include "tools/show_failure.h"

namespace dalu::tools {

using parameters::TParameter;

namespace {

constexpr const char* kImportWhileRunning =
    "You cannot import a configuration while the controller is running. Press 'OK' to stop the controller and "
    "load the configuration. Press 'Cancel' to abort.";
constexpr const char* kPasteWhileRunning =
    "You cannot paste a configuration while the controller is running. Press 'OK' to stop the controller and "
    "paste the configuration. Press 'Cancel' to abort.";

// The message of the failure, then the box that ends the operation.
void ShowFailure(const char* ending) {
  // Works only inside a catch block, where current_exception still refers to the failure.
  forms::ShowError(forms::MessageOf(std::current_exception()));
  forms::Ask(forms::BoxType::Error, ending, {forms::Button::Abort});
}

// Any answer other than Cancel counts as agreement.
bool Agrees(const std::string& question) {
  return forms::Ask(forms::BoxType::Confirmation, question, {forms::Button::Yes, forms::Button::Cancel}) !=
         forms::Button::Cancel;
}

}  // namespace

// The base busy guard covers the dialogs as well, while InspectorBusy starts only for the export
// itself. Otherwise the hourglass and the locked panels would already be there during the
// questions.
void TParamInspectModel::ExportButtonClick() {
  if (working_ || baseBusy_) return forms::Beep();
  const auto baseBusy = BaseBusyGuard();
  try {
    const std::optional<TInspSaveDlg::TExportChoice> choice = TheInspSaveDlg().ExecuteExport(DeviceServices());
    if (!choice) return;
    if (std::filesystem::exists(choice->fileName) &&
        forms::Ask(forms::BoxType::Warning, "File already exists. Do you want to overwrite it?",
                   {forms::Button::Yes, forms::Button::No}) != forms::Button::Yes)
      return;
    InspectorBusy busy(*this);
    parameters::ExportConfiguration(DeviceServices(), choice->fileName, choice->idValue, choice->idMask,
                                    choice->fileIndex);
  } catch (...) {
    ShowFailure("Export failed!");
  }
}

void TParamInspectModel::ImportButtonClick() {
  if (working_ || baseBusy_) return forms::Beep();
  const auto baseBusy = BaseBusyGuard();
  try {
    // A running controller is dealt with first; a refusal ends the import before the file dialog
    // opens.
    if (!ConfirmStopController(kImportWhileRunning)) return;
    const std::optional<std::string> fileName = TheInspSaveDlg().OpenConfiguration(DeviceServices());
    if (fileName) ImportFrom(*fileName);
  } catch (...) {
    ShowFailure("Import failed!");
  }
}

// Reads the header, settles how the file fits, asks what has to be asked and lets the user confirm
// the target. ImportValues comes after all of these, so a cancel at any question leaves before the
// values are imported.
void TParamInspectModel::ImportFrom(const std::string& fileName) {
  parameters::TConfigReader file = parameters::TConfigReader::FromFile(fileName);
  parameters::TImportInfo info = parameters::ReadImportHeader(file, Factory());
  parameters::TImportChoice choice;
  try {
    // An exception here means that the file does not fit. It is caught on the spot, so the user
    // sees its text with Abort and not the general "Import failed!" box.
    choice = parameters::ChooseImport(info, parameters::ConverterFactory());
  } catch (const std::exception& incompatible) {
    forms::Beep(forms::BeepKind::Error);
    forms::Ask(forms::BoxType::Error, incompatible.what(), {forms::Button::Abort});
    return;
  }
  switch (choice.question) {
    case parameters::TImportChoice::Question::None: break;
    case parameters::TImportChoice::Question::Convert:
      // A compound difference gets the error sound on top of the conversion question.
      if (info.CompareTrees() == parameters::TImportInfo::kCompound) forms::Beep(forms::BeepKind::Error);
      if (!Agrees(parameters::kConvertQuestion)) return;
      break;
    case parameters::TImportChoice::Question::DropsAppPart:
      forms::Beep(forms::BeepKind::Error);
      if (!Agrees(parameters::kDropsAppPartQuestion)) return;
      break;
  }
  if (!TheInspSaveDlg().ExecuteImportTo(info, DeviceServices())) return;
  InspectorBusy busy(*this);
  const parameters::TImportResult result = parameters::ImportValues(file, info, Factory(), choice.converter);
  if (result.converted) {
    // Ended before the box, so the hourglass does not stay over it. FillList below then opens a
    // busy state of its own.
    busy.End();
    forms::Ask(forms::BoxType::Information, parameters::kConversionDone, {forms::Button::Ok});
  }
  // Selections made before the import may not fit the new values, so the view returns to the first
  // entry of the first level. Both must be set before FillList, which reads them.
  tree_->Select(0, 0);
  firstLevel_ = 0;
  FillList();
}

// Looks for the first parameter with an invalid selection; null means that the walk found none.
// The busy state ends before each message box, and a second one is opened to show the parameter
// found.
void TParamInspectModel::ConsistencyCheckClick() {
  InspectorBusy busy(*this);
  // Began is false when another operation already holds the busy state.
  if (!busy.Began()) return forms::Beep(forms::BeepKind::Error);
  const auto baseBusy = BaseBusyGuard();
  TParameter* invalid = nullptr;
  try {
    invalid = parameters::FirstInvalidSelection(Factory());
  } catch (...) {
    busy.End();
    ShowFailure("Consistency check failed!");
    // A failed walk says nothing about the rest: no "consistent" after it.
    forms::ShowMessage("Consistency check aborted!");
    return;
  }
  busy.End();
  if (invalid == nullptr) return forms::ShowMessage("Parameter configuration is consistent!");
  forms::ShowMessage("Parameter '" + invalid->Name() + "' has invalid selection!");
  InspectorBusy showing(*this);
  ShowingFailure([&] { ShowParameterInTree(*invalid); });
}

// The last level can be open without a selection, as the content of a folder chosen one level up.
// With three levels and no selection in level 2, the result is the parameter selected in level 1.
// Copy takes it as the source, paste as the destination.
TParameter* TParamInspectModel::DeepestSelection() const {
  if (!tree_) return nullptr;
  int level = tree_->LevelCount() - 1;
  if (tree_->GetSelection(level) == -1) --level;
  parameters::TParameterTreeNodes* nodes = tree_->GetLevel(level);
  return nodes != nullptr ? nodes->GetParameter(tree_->GetSelection(level)) : nullptr;
}

void TParamInspectModel::CopyConfiguration() {
  InspectorBusy busy(*this);
  if (!busy.Began()) return forms::Beep(forms::BeepKind::Error);
  const auto baseBusy = BaseBusyGuard();
  TParameter* selected = DeepestSelection();
  if (selected == nullptr) return forms::Beep(forms::BeepKind::Error);
  try {
    // If the copy throws, the assignment does not happen and the earlier buffer stays available
    // for pasting.
    copyBuffer_ = parameters::CopyConfiguration(Factory(), *selected);
  } catch (...) {
    busy.End();
    forms::ShowError(forms::MessageOf(std::current_exception()));
  }
}

void TParamInspectModel::PasteConfiguration() {
  InspectorBusy busy(*this);
  if (!busy.Began()) return forms::Beep(forms::BeepKind::Error);
  const auto baseBusy = BaseBusyGuard();
  try {
    if (!ConfirmStopController(kPasteWhileRunning)) return;
    TParameter* destination = DeepestSelection();
    // Needs a selection and an earlier copy with content; a missing one is refused with the error
    // sound.
    if (destination == nullptr || !copyBuffer_ || copyBuffer_->Empty()) return forms::Beep(forms::BeepKind::Error);
    parameters::PasteConfiguration(Factory(), *destination, *copyBuffer_);
    // The tree is rebuilt first, because FillList takes its levels and their counts from it.
    tree_->Rebuild();
    FillList();
  } catch (...) {
    busy.End();
    forms::ShowError(forms::MessageOf(std::current_exception()));
  }
}

}  // namespace dalu::tools
