#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dalu::parameters {
class TDeviceServices;
struct TImportInfo;
}  // namespace dalu::parameters

namespace dalu::tools {

// "Save configuration": which part of the parameter set an export covers,
// or where an import of a part goes, among the classifications that the
// descriptions offer for files; and the file dialogs of the export and the
// import, which keep their last directories. One dialog lives for the whole
// run (TheInspSaveDlg).
class TInspSaveDlg {
public:
  static constexpr const char* kExportCaption = "Export... ";
  static constexpr const char* kImportCaption = "Import to ... ";
  static constexpr const char* kSaveTitle = "Save";

  struct TExportChoice {
    std::uint16_t idValue = 0;
    std::uint16_t idMask = 0;
    int fileIndex = 0;
    std::string fileName;
  };

  virtual ~TInspSaveDlg() = default;

  // The modal dialog with `caption` and the names in its combo box, the
  // first chosen: the index chosen with OK, nothing when cancelled.
  virtual std::optional<int> ChooseClassification(const std::string& caption,
                                                  const std::vector<std::string>& names) = 0;

  // The part to export and the file to write; nothing when cancelled.
  std::optional<TExportChoice> ExecuteExport(parameters::TDeviceServices& services);
  // Where the part of a file goes (the device id value of the import info);
  // a full configuration goes everywhere without a question.
  bool ExecuteImportTo(parameters::TImportInfo& info, parameters::TDeviceServices& services);
  // The open dialog's filter: one entry per file type, sorted, once each.
  std::string ExecuteOpen(parameters::TDeviceServices& services);
  // The open dialog over that filter; nothing when cancelled.
  std::optional<std::string> OpenConfiguration(parameters::TDeviceServices& services);

private:
  std::string saveDirectory_;
  std::string openDirectory_;
};

// The program's dialog: the one installed, else the form, made on first use
// (insp_save_form.cpp).
TInspSaveDlg& TheInspSaveDlg();
// Installs `dialog` (not owned; nil for the form) and answers the previous.
TInspSaveDlg* SetInspSaveDlg(TInspSaveDlg* dialog);

}  // namespace dalu::tools
