#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/flag_guard.h"
#include "platform/rtl/string_list.h"
#include "tools/inspector_line.h"
#include "tools/parameter_print_host.h"

namespace dalu::parameters {
class TDeviceServices;
class TParameter;
class TParameterFactory;
class TParameterTree;
}  // namespace dalu::parameters

namespace dalu::tools {

class EValTooHigh : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};
class EValTooSmall : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// What the window does for the model: show the busy state (panels
// disabled, hourglass), show the model's state again, and move the focus.
class TParamInspectView {
public:
  virtual ~TParamInspectView() = default;
  virtual void ShowBusy(bool busy) = 0;
  virtual void ShowState() = 0;
  virtual void FocusList(int list) = 0;
  // The edit line with its whole text selected.
  virtual void FocusEdit() = 0;
};

// The parameter inspector without its widgets: the tree of one controller
// (or offline configuration) shown as a row of lists from FirstLevel on, the
// edit line of the selected parameter, the path line, and the commands of
// the window. Every command that may wait for the controller runs with the
// window's Working flag and the tool-window base's busy flag raised for its
// scope, and puts back what it found.
class TParamInspectModel : public ParameterPrintHost {
public:
  static constexpr int kListWidth = 205;
  static constexpr int kMaxTextLength = 9;
  static constexpr const char* kChangeWhileRunning =
      "You cannot change this parameter while the controller is running. Press 'OK' to stop the controller and "
      "change the parameter. Press 'Cancel' to abort.";

  // `baseBusy` is the busy flag of the tool-window base.
  TParamInspectModel(parameters::TDeviceServices* services, bool& baseBusy, TParamInspectView& view);
  ~TParamInspectModel() override;
  TParamInspectModel(const TParamInspectModel&) = delete;
  TParamInspectModel& operator=(const TParamInspectModel&) = delete;

  // Builds the tree; `fileName` is the configuration an offline model was
  // read from. Raises "Internal error: no device services available!".
  void InitInspector(const std::string& fileName);
  // The number of lists (one per kListWidth pixels); FillList when it
  // changes.
  void SetListCount(int count);

  void FillList();
  bool BeginBusy() override;
  void EndBusy() override;
  void ClearValueFields();
  void FocusDeepestList();
  bool ConfirmStopController(const std::string& message);

  // Navigation; `list` counts the visible lists from the left, `index` is
  // the list's item index.
  void ListBoxClick(int list, int index);
  void GoLeftClick();
  void GoRightClick();
  void PageKey(int list, int index, bool up);
  void EnterKey(int list, int index);
  // A key typed into a list: true when the edit line takes it.
  bool TypedKey(char key) const;
  void ListBoxDblClick(int list, int index);

  // The edit line: Update (and Enter) writes `text`; Escape shows the value
  // again.
  void UpdateButtonClick(const std::string& text);
  void EscapeInEdit();
  void VarEditChange() { updateEnabled_ = editEnabled_; }

  // Configuration files and the consistency check (param_inspect_exchange.cpp).
  void ExportButtonClick();
  void ImportButtonClick();
  void ConsistencyCheckClick();
  void CopyConfiguration();
  void PasteConfiguration();

  bool FormCloseQuery() const;

  // What the window shows.
  const std::string& Caption() const { return caption_; }
  int FirstLevel() const { return firstLevel_; }
  int ListCount() const { return static_cast<int>(lists_.size()); }
  const std::vector<TInspectorLine>& Lines(int list) const { return lists_.at(list).lines; }
  int Selection(int list) const { return lists_.at(list).selection; }
  const std::string& VarField() const { return varField_; }
  const std::string& VarEdit() const { return varEdit_; }
  const std::string& UnitField() const { return unitField_; }
  bool EditEnabled() const { return editEnabled_; }
  bool UpdateEnabled() const { return updateEnabled_; }
  const std::string& PathText() const { return pathText_; }
  bool GoLeftEnabled() const { return goLeftEnabled_; }
  bool GoRightEnabled() const { return goRightEnabled_; }
  bool Working() const { return working_; }
  bool OlePrintVisible() const;
  parameters::TParameter* CurrentParameter() const { return current_; }
  const std::optional<rtl::StringList>& CopyBuffer() const { return copyBuffer_; }

  // What the prints borrow.
  parameters::TDeviceServices& DeviceServices() override;
  parameters::TParameterTree& ParameterTree() override;
  [[nodiscard]] rtl::FlagGuard BaseBusyGuard() override { return rtl::FlagGuard(baseBusy_); }

private:
  struct ListState {
    std::vector<TInspectorLine> lines;
    int selection = -1;
  };
  parameters::TParameterFactory& Factory() const;
  parameters::TParameter* ParameterAt(int list, int index) const;
  void FillValueFields(parameters::TParameter& parameter);
  // FirstLevel so that the deepest level is visible.
  void ShowDeepestLevel();
  void ShowParameterInTree(parameters::TParameter& parameter);
  void ChooseEntry(parameters::TParameter& entry);
  void WriteValue(parameters::TParameter& parameter, const std::string& text);
  // A rejected value: the message, then the edit line to correct it.
  void ShowRejected(InspectorBusy& busy, const std::string& message);
  void WriteNumber(parameters::TParameter& parameter, const std::string& text);
  // The selected parameter of the deepest level, or of the level above it.
  parameters::TParameter* DeepestSelection() const;
  void ExportTo(const std::string& fileName, std::uint16_t idValue, std::uint16_t idMask, int fileIndex);
  void ImportFrom(const std::string& fileName);
  void ShowInvalidSelection(parameters::TParameter& parameter);

  parameters::TDeviceServices* services_;
  bool& baseBusy_;
  TParamInspectView& view_;
  std::unique_ptr<parameters::TParameterTree> tree_;
  std::vector<ListState> lists_;
  int firstLevel_ = 0;
  parameters::TParameter* current_ = nullptr;
  std::uint16_t readMask_ = 0;
  std::uint16_t writeMask_ = 0;
  bool working_ = false;
  std::optional<rtl::StringList> copyBuffer_;
  std::string caption_ = "Parameter-Inspector";
  std::string varField_;
  std::string varEdit_;
  std::string unitField_;
  bool editEnabled_ = false;
  bool updateEnabled_ = false;
  std::string pathText_;
  bool goLeftEnabled_ = false;
  bool goRightEnabled_ = false;
};

}  // namespace dalu::tools
