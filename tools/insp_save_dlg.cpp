/*
 * Asks the user which classification a configuration export or import concerns and which file it
 * uses. An export or a partial import collects the classifications, shows their names through
 * ChooseClassification and maps the returned index back to the same list. Having nothing to offer
 * raises an exception before a dialog opens, while cancelling ends the request without a result.
 * The save and open dialogs each remember the directory of their last chosen file.
 */
#include "tools/insp_save_dlg.h"

#include <filesystem>
#include <set>

#include "parameters/configuration_exchange.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"

namespace dalu::tools {

using parameters::TClassification;
using parameters::TParameterFactory;

namespace {

constexpr const char* kNothingSavable = "No savable items in parameter tree!";

// A missing factory is reported like a tree without savable items, so callers get a usable
// reference or an exception.
TParameterFactory& FactoryOf(parameters::TDeviceServices& services) {
  if (services.Factory() == nullptr) throw rtl::Exception(kNothingSavable);
  return *services.Factory();
}

std::vector<const TClassification*> Savable(const TParameterFactory& factory) {
  std::vector<const TClassification*> flagged = factory.FlaggedClassifications();
  if (flagged.empty()) throw rtl::Exception(kNothingSavable);
  return flagged;
}

// Keeps the order of the list, because the chosen index is applied to the classifications
// themselves.
std::vector<std::string> NamesOf(const std::vector<const TClassification*>& classifications) {
  std::vector<std::string> names;
  for (const TClassification* classification : classifications) names.push_back(classification->name);
  return names;
}

void KeepDirectory(const std::string& fileName, std::string& directory) {
  directory = std::filesystem::path(fileName).parent_path().string();
}

}  // namespace

std::optional<TInspSaveDlg::TExportChoice> TInspSaveDlg::ExecuteExport(parameters::TDeviceServices& services) {
  const TParameterFactory& factory = FactoryOf(services);
  const std::vector<const TClassification*> flagged = Savable(factory);
  const std::optional<int> chosen = ChooseClassification(kExportCaption, NamesOf(flagged));
  if (!chosen) return std::nullopt;
  const TClassification& classification = *flagged.at(*chosen);
  forms::FileDialog dialog;
  dialog.title = kSaveTitle;
  dialog.filter = classification.fileTypeDescription + "(" + classification.filePattern + ")|" +
                  classification.filePattern;
  dialog.initialDir = saveDirectory_;
  const std::optional<std::string> fileName = forms::CurrentPrompts().SaveFile(dialog);
  if (!fileName) return std::nullopt;
  // Reached only with a chosen file, so a cancelled dialog keeps the earlier directory.
  KeepDirectory(*fileName, saveDirectory_);
  return TExportChoice{classification.value, classification.mask,
                       parameters::FileIndexOfClassification(factory, &classification), *fileName};
}

bool TInspSaveDlg::ExecuteImportTo(parameters::TImportInfo& info, parameters::TDeviceServices& services) {
  // This returns before FactoryOf is called, so a full configuration needs no factory.
  if (info.idMask == 0) {
    info.deviceIdValue = 0;
    return true;
  }
  const std::vector<const TClassification*> targets = parameters::ImportTargets(FactoryOf(services), info.idMask);
  // A part whose classification has no parent offers nowhere to go.
  if (targets.empty()) throw rtl::Exception("No classes to import found!");
  const std::optional<int> chosen = ChooseClassification(kImportCaption, NamesOf(targets));
  // On cancel deviceIdValue keeps its old value, so the caller has to heed the false.
  if (!chosen) return false;
  info.deviceIdValue = targets.at(*chosen)->value;
  return true;
}

std::string TInspSaveDlg::ExecuteOpen(parameters::TDeviceServices& services) {
  std::set<std::string> entries;
  for (const TClassification* classification : Savable(FactoryOf(services))) {
    // The set compares whole entries: classifications with equal description and pattern merge,
    // while one pattern under two descriptions appears twice.
    entries.insert(classification->fileTypeDescription + " (" + classification->filePattern + ")|" +
                   classification->filePattern);
  }
  std::string filter;
  // Descriptions and patterns alternate, as in "A (*.a)|*.a|B (*.b)|*.b", so the bar goes only
  // between entries.
  for (const std::string& entry : entries) filter += (filter.empty() ? "" : "|") + entry;
  return filter;
}

std::optional<std::string> TInspSaveDlg::OpenConfiguration(parameters::TDeviceServices& services) {
  forms::FileDialog dialog;
  dialog.filter = ExecuteOpen(services);
  dialog.initialDir = openDirectory_;
  std::optional<std::string> fileName = forms::CurrentPrompts().OpenFile(dialog);
  if (fileName) KeepDirectory(*fileName, openDirectory_);
  return fileName;
}

}  // namespace dalu::tools
