/*
 * Keeps what the inspector shows and carries out the user's actions on the parameter tree. The
 * lists show neighbouring tree levels starting at firstLevel_. A typical action refuses to start
 * while another one works, marks itself busy, changes the tree or a parameter, and then calls
 * FillList. FillList reads lines, path and value fields afresh and has the view show them, so the
 * window does not track changes itself. InitInspector has to run first, as it creates the tree and
 * reads the access masks that the later permission checks use.
 */
#include "tools/param_inspect_model.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "tools/show_failure.h"
#include "tools/store_flag_scope.h"

namespace dalu::tools {

using parameters::TParameter;
using parameters::TParameterFactory;

namespace {

constexpr uint16_t kProductTextId = 22;
constexpr uint16_t kDeveloperReadMask = 16;
constexpr uint16_t kDeveloperWriteMask = 32;

// A value that the edit line rejects: the range it must keep to.
std::string RangeMessage(double lower, double upper) {
  return "Value must be between " + DecimalText(lower) + " and " + DecimalText(upper) + "!";
}

// These types are read and written as unsigned words; ntSigned takes the signed calls instead.
bool EditedAsWord(uint16_t nodeType) {
  return nodeType == parameters::ntWord || nodeType == parameters::ntPlainWord;
}

bool Editable(uint16_t nodeType) {
  return EditedAsWord(nodeType) || nodeType == parameters::ntSigned || nodeType == parameters::ntText;
}

// A port of PortFirstCan + 5 gives " on CAN-ID 5". The offline text shows only the last part of
// the file's path.
std::string DeviceText(parameters::TDeviceServices& services, const std::string& fileName) {
  const uint8_t port = services.Port();
  if (port == parameters::PortOffline) {
    return services.ProductName() + " configuration from file \"" +
           std::filesystem::path(fileName).filename().string() + "\"";
  }
  if (port >= parameters::PortFirstCan) return " on CAN-ID " + std::to_string(port - parameters::PortFirstCan);
  return " on COM" + std::to_string(port);
}

}  // namespace

TParamInspectModel::TParamInspectModel(parameters::TDeviceServices* services, bool& baseBusy,
                                       TParamInspectView& view)
    : services_(services), baseBusy_(baseBusy), view_(view) {}

TParamInspectModel::~TParamInspectModel() = default;

parameters::TParameterTree& TParamInspectModel::ParameterTree() {
  if (!tree_) throw rtl::Exception("Internal error: no device services available!");
  return *tree_;
}

parameters::TDeviceServices& TParamInspectModel::DeviceServices() {
  if (services_ == nullptr) throw rtl::Exception("Internal error: no device services available!");
  return *services_;
}

// Throws both without services and when the services have no factory, so callers can use the
// result unchecked.
TParameterFactory& TParamInspectModel::Factory() const {
  TParameterFactory* factory = services_ != nullptr ? services_->Factory() : nullptr;
  if (factory == nullptr) throw rtl::Exception("Internal error: no device services available!");
  return *factory;
}

// The masks are handed to the tree before Initialize builds it. Exceptions are not caught here, so
// the caller learns that there is nothing to show.
void TParamInspectModel::InitInspector(const std::string& fileName) {
  parameters::TDeviceServices& services = DeviceServices();
  firstLevel_ = 0;
  services.GetAccessMasks(readMask_, writeMask_);
  tree_ = std::make_unique<parameters::TParameterTree>();
  tree_->SetAccessMasks(readMask_, writeMask_);
  tree_->Initialize(Factory());
  FillList();
  TParameter* product = Factory().FindParameter(kProductTextId);
  // A controller without the product parameter gets a caption with that part left empty.
  caption_ = "Parameter-Inspector: " + (product != nullptr ? product->GetText() : std::string()) +
             DeviceText(services, fileName);
  services.ClearStoreFlag();
}

// Both masks must match exactly: a read mask of 48 contains the bit 16 but does not count.
bool TParamInspectModel::OlePrintVisible() const {
  return readMask_ == kDeveloperReadMask && writeMask_ == kDeveloperWriteMask;
}

// Negative counts become 0. An unchanged count returns early and so saves a full read of the
// values.
void TParamInspectModel::SetListCount(int count) {
  count = std::max(count, 0);
  if (count == ListCount()) return;
  lists_.resize(count);
  FillList();
}

// Returns false if an operation is already running. That lets a nested step, such as FillList
// inside ListBoxClick, run under the outer busy state without ending it.
bool TParamInspectModel::BeginBusy() {
  if (working_) return false;
  working_ = true;
  view_.ShowBusy(true);
  return true;
}

void TParamInspectModel::EndBusy() {
  view_.ShowBusy(false);
  working_ = false;
}

void TParamInspectModel::ClearValueFields() {
  current_ = nullptr;
  varField_.clear();
  unitField_.clear();
  varEdit_.clear();
  editEnabled_ = false;
  updateEnabled_ = false;
}

// A value that cannot be read does not stop the fill: its line keeps the name, and the first
// failure is remembered. It is thrown again only after ShowState, so the window shows what could
// be read before the caller reports the error.
void TParamInspectModel::FillList() {
  if (!tree_) return;
  // Every value and unit that the lists show is read here, while the window
  // is busy: painting only shows what was read, and never waits.
  InspectorBusy busy(*this);
  std::exception_ptr failure;
  int deepestList = -1;
  for (int i = 0; i < ListCount(); ++i) {
    ListState& list = lists_[i];
    parameters::TParameterTreeNodes* level = tree_->GetLevel(firstLevel_ + i);
    const int count = level != nullptr ? level->Count() : 0;
    list.lines.assign(count, TInspectorLine{});
    for (int item = 0; item < count; ++item) {
      try {
        list.lines[item] = DescribeLine(*level->GetParameter(item));
      } catch (...) {
        list.lines[item].name = level->GetParameter(item)->Name();
        if (!failure) failure = std::current_exception();
      }
    }
    list.selection = tree_->GetSelection(firstLevel_ + i);
    // A selection beyond the end of the level is treated as none.
    if (list.selection >= count) list.selection = -1;
    // The last list with a selection wins; its parameter fills the edit line.
    if (count > 0 && list.selection >= 0) deepestList = i;
  }
  // Set before FillValueFields, which may append an address to it.
  pathText_ = "Path: " + tree_->PathText();
  // With 5 levels and 3 lists, a first level of 1 leaves one more to the right (1 + 3 < 5), but a
  // first level of 2 does not.
  goRightEnabled_ = firstLevel_ + ListCount() < tree_->LevelCount();
  goLeftEnabled_ = firstLevel_ > 0;
  if (deepestList < 0) {
    ClearValueFields();
  } else {
    try {
      FillValueFields(*ParameterAt(deepestList, lists_[deepestList].selection));
    } catch (...) {
      ClearValueFields();
      if (!failure) failure = std::current_exception();
    }
  }
  view_.ShowState();
  if (failure) std::rethrow_exception(failure);
}

void TParamInspectModel::FillValueFields(TParameter& parameter) {
  // With values from a file, a parameter that is not saveable cannot be edited either.
  const bool fileValues = Factory().FactoryType() == TParameterFactory::ftFileValues;
  // Node types other than the numbers and texts cannot be typed in.
  if (parameter.IsFolder() || !parameter.HasDeviceValue() || (parameter.Flags() & writeMask_) == 0 ||
      (fileValues && !parameter.IsSaveable()) || !Editable(parameter.NodeType())) {
    ClearValueFields();
    return;
  }
  std::string unit;
  double scale = 1.0;
  Factory().GetUnit(parameter, unit, 255, scale);
  const uint16_t type = parameter.NodeType();
  if (type == parameters::ntText) {
    varEdit_ = parameter.GetText();
  } else {
    const double raw = EditedAsWord(type) ? parameter.GetWord() : parameter.GetSigned();
    varEdit_ = rtl::FloatToStr(FormatValue(scale, raw, parameter.MinLong(), parameter.MaxLong()));
  }
  // Set only after the reads above have succeeded. If one of them throws, FillList clears the
  // fields.
  current_ = &parameter;
  varField_ = parameter.Name();
  unitField_ = unit;
  editEnabled_ = true;
  updateEnabled_ = true;
  // Only the low 16 bits count, and 0 and 0xFFFF add nothing to the path. A secondary address of
  // 0x1A2 with a scale of 2 appends " ($01A2, 2)".
  const uint32_t secondary = parameter.SecondaryAddress() & 0xFFFF;
  if (parameter.IsStoredTwice() && secondary > 0 && secondary < 0xFFFF) {
    pathText_ += rtl::Format(" ($%.4X, ", secondary) + rtl::FloatToStr(scale) + ")";
  }
}

// Converts a list number to a tree level. Null when there is no tree, the list is negative or the
// level does not exist.
TParameter* TParamInspectModel::ParameterAt(int list, int index) const {
  if (!tree_ || list < 0) return nullptr;
  parameters::TParameterTreeNodes* level = tree_->GetLevel(firstLevel_ + list);
  return level != nullptr ? level->GetParameter(index) : nullptr;
}

void TParamInspectModel::FocusDeepestList() {
  if (!tree_) return;
  int level = tree_->LevelCount() - 1;
  if (tree_->GetSelection(level) == -1) --level;
  // A level to the right of the visible lists is cut to the last one: with a first level of 1 and
  // 3 lists, level 5 becomes 3. A level to the left gives a negative list, and the focus stays.
  level = std::min(level, firstLevel_ + ListCount() - 1);
  const int list = level - firstLevel_;
  if (level >= 0 && list >= 0 && list < ListCount()) view_.FocusList(list);
}

// True means that the caller may write: the controller was not running, or the user agreed and it
// was told to stop. Callers must give up on false.
bool TParamInspectModel::ConfirmStopController(const std::string& message) {
  parameters::TDeviceServices& services = DeviceServices();
  if (!services.IsControllerRunning()) return true;
  if (forms::Ask(forms::BoxType::Confirmation, message, {forms::Button::Ok, forms::Button::Cancel}) !=
      forms::Button::Ok)
    return false;
  services.StopProgram();
  return true;
}

// Moves only if the deepest level lies beyond the last list, and then just far enough: 6 levels in
// 4 lists give a first level of 2.
void TParamInspectModel::ShowDeepestLevel() {
  if (firstLevel_ + ListCount() < tree_->LevelCount()) firstLevel_ = std::max(0, tree_->LevelCount() - ListCount());
}

void TParamInspectModel::ShowParameterInTree(TParameter& parameter) {
  tree_->ShowParameter(parameter);
  ShowDeepestLevel();
  FillList();
}

void TParamInspectModel::ListBoxClick(int list, int index) {
  if (working_ || !tree_) return forms::Beep();
  const auto baseBusy = BaseBusyGuard();
  InspectorBusy busy(*this);
  // Selecting can change the number of levels, so ShowDeepestLevel comes after it and before the
  // fill.
  ShowingFailure([&] { tree_->Select(firstLevel_ + list, index); });
  ShowDeepestLevel();
  ShowingFailure([&] { FillList(); });
  view_.FocusList(list);
}

void TParamInspectModel::GoLeftClick() {
  // goLeftEnabled_ comes from the last fill and is true only for a first level above 0, so the
  // decrement cannot go negative.
  if (working_ || !goLeftEnabled_) return forms::Beep();
  --firstLevel_;
  ShowingFailure([&] { FillList(); });
}

void TParamInspectModel::GoRightClick() {
  if (working_ || !goRightEnabled_) return forms::Beep();
  ++firstLevel_;
  ShowingFailure([&] { FillList(); });
}

// Jumps to the same parameter in the neighbouring classification under the same parent. There is
// no wrap at either end, and a neighbour of another import group is refused. All refusals come
// before the busy state begins.
void TParamInspectModel::PageKey(int list, int index, bool up) {
  const auto refuse = [] { forms::Beep(forms::BeepKind::Error); };
  if (working_) return refuse();
  TParameter* parameter = ParameterAt(list, index);
  if (parameter == nullptr) return refuse();
  TParameterFactory& factory = Factory();
  const parameters::TClassification* own = factory.ClassificationOfId(parameter->Id());
  const parameters::TClassification* parent = own != nullptr ? factory.ParentClassification(own) : nullptr;
  if (parent == nullptr) return refuse();
  const std::vector<const parameters::TClassification*> siblings = factory.ChildClassifications(parent);
  const auto found = std::find(siblings.begin(), siblings.end(), own);
  // A classification missing among its siblings is treated as the last one.
  const int position = found != siblings.end() ? static_cast<int>(found - siblings.begin())
                                               : static_cast<int>(siblings.size()) - 1;
  const int next = up ? position - 1 : position + 1;
  if (next < 0 || next >= static_cast<int>(siblings.size())) return refuse();
  const parameters::TClassification& sibling = *siblings[next];
  if (sibling.importGroup != own->importGroup) return refuse();
  // Takes the classification bits from the sibling and the rest from the parameter: id 0x0205 with
  // both masks 0xFF00 and a sibling value of 0x0300 gives 0x0305.
  const auto target =
      static_cast<uint16_t>((sibling.value & sibling.mask) | (parameter->Id() & static_cast<uint16_t>(~own->mask)));
  TParameter* counterpart = factory.FindParameter(target);
  if (counterpart == nullptr || !counterpart->IsVisible()) return refuse();
  const auto baseBusy = BaseBusyGuard();
  InspectorBusy busy(*this);
  ShowingFailure([&] { ShowParameterInTree(*counterpart); });
}

void TParamInspectModel::EnterKey(int list, int index) {
  if (working_) return forms::Beep();
  TParameter* parameter = ParameterAt(list, index);
  if (parameter != nullptr && (parameter->IsSelectionEntry() || parameter->IsBitEntry())) {
    ListBoxDblClick(list, index);
    // The busy state of the choice has disabled the lists and so taken the focus; it is given back
    // here.
    view_.FocusList(list);
  } else if (editEnabled_) {
    view_.FocusEdit();
  }
}

bool TParamInspectModel::TypedKey(char key) const {
  // The cast is needed because isalnum is undefined for negative char values.
  const bool typed = std::isalnum(static_cast<unsigned char>(key)) != 0 || key == '.' || key == '-';
  return typed && editEnabled_ && !working_;
}

void TParamInspectModel::ListBoxDblClick(int list, int index) {
  if (working_) return forms::Beep();
  TParameter* entry = ParameterAt(list, index);
  if (entry == nullptr || !(entry->IsSelectionEntry() || entry->IsBitEntry())) return;
  const auto baseBusy = BaseBusyGuard();
  InspectorBusy busy(*this);
  ShowingFailure([&] {
    if (!ConfirmStopController(kChangeWhileRunning)) return;
    ChooseEntry(*entry);
    tree_->Rebuild();
    FillList();
  });
}

void TParamInspectModel::ChooseEntry(TParameter& entry) {
  TParameterFactory& factory = Factory();
  TParameter* parent = factory.GetParameter(entry.ParentIndex());
  // A selection entry is governed by the rights of its parent, whose value it replaces; a bit
  // entry has rights of its own.
  const uint16_t rights = entry.IsSelectionEntry() && parent != nullptr ? parent->Flags() : entry.Flags();
  if (parent == nullptr || (rights & writeMask_) == 0)
    throw rtl::Exception("You don't have permission to change this parameter!");
  if (entry.IsSelectionEntry()) {
    parent->SetWord(entry.GetWord());
    factory.ApplySetBits(entry);
    factory.ApplyClearBits(entry);
    // Makes the chosen entry the shown one before the caller rebuilds and refills.
    tree_->ShowParameter(entry);
    return;
  }
  // Toggles the entry's bits: a parent of 6 and an entry of 2 give 4. The parent is then read
  // again to tell whether the bit is now set, which decides between the set and the clear list.
  parent->SetBits(entry.GetBits() ^ parent->GetBits());
  if ((entry.GetBits() & parent->GetBits()) != 0) {
    factory.ApplySetBits(entry);
  } else {
    factory.ApplyClearBits(entry);
  }
}

void TParamInspectModel::UpdateButtonClick(const std::string& text) {
  const auto baseBusy = BaseBusyGuard();
  InspectorBusy busy(*this);
  if (!busy.Began() || current_ == nullptr) return forms::Beep();
  // Taken as a reference now, because the FillList inside WriteValue can change current_.
  TParameter& parameter = *current_;
  bool agreed = false;
  // A parameter stored twice is written without stopping the controller. agreed starts as false,
  // so without a clear consent nothing is written.
  ShowingFailure([&] { agreed = parameter.IsStoredTwice() || ConfirmStopController(kChangeWhileRunning); });
  if (!agreed) {
    busy.End();
    // Reading again puts the old value back in place of the rejected input.
    ShowingFailure([&] { FillList(); });
    FocusDeepestList();
    return;
  }
  StoreFlagScope storeFlag(DeviceServices());
  try {
    WriteValue(parameter, text);
    // The panels must be enabled again before a list can take the focus.
    busy.End();
    FocusDeepestList();
  } catch (const EValTooSmall& e) {
    ShowRejected(busy, e.what());
  } catch (const EValTooHigh& e) {
    ShowRejected(busy, e.what());
  } catch (...) {
    // Keeps what the user typed, so it can be corrected. For the two range errors WriteNumber has
    // already put the nearest limit there.
    varEdit_ = text;
    ShowRejected(busy, forms::MessageOf(std::current_exception()));
  }
}

void TParamInspectModel::ShowRejected(InspectorBusy& busy, const std::string& message) {
  busy.End();
  view_.ShowState();
  forms::ShowError(message);
  view_.FocusEdit();
}

void TParamInspectModel::WriteValue(TParameter& parameter, const std::string& text) {
  if (parameter.NodeType() != parameters::ntText) return WriteNumber(parameter, text);
  // The size counts bytes, and the window passes UTF-8, so an umlaut counts as two and a text that
  // the edit line accepts can still be too long.
  if (text.size() > kMaxTextLength) throw rtl::Exception("String must not contain more than 9 characters!");
  parameter.SetText(text);
  FillList();
}

// Checks the range in the displayed unit and converts to the raw value afterwards. With a scale of
// 0.1, an input of 12.5 is written as 125.
void TParamInspectModel::WriteNumber(TParameter& parameter, const std::string& text) {
  std::string unit;
  double scale = 1.0;
  Factory().GetUnit(parameter, unit, 255, scale);
  const double lower = InwardLimit(scale, parameter.MinLong(), false);
  const double upper = InwardLimit(scale, parameter.MaxLong(), true);
  const double value = ThreeDecimals(rtl::StrToFloat(text));
  if (value < lower) {
    // The limit replaces the input before the throw, so ShowRejected shows a value that can be
    // accepted.
    varEdit_ = DecimalText(lower);
    throw EValTooSmall(RangeMessage(lower, upper));
  }
  if (value > upper) {
    varEdit_ = DecimalText(upper);
    throw EValTooHigh(RangeMessage(lower, upper));
  }
  std::int32_t raw = 0;
  try {
    raw = rtl::Round(value / scale);
  } catch (const rtl::EConvertError&) {
    // No raw value for it (a scale of 0): the range is what can be entered.
    throw rtl::Exception(RangeMessage(lower, upper));
  }
  // The 32-bit raw value holds both ranges, such as the word 40000, and is narrowed only here.
  if (parameter.NodeType() == parameters::ntSigned) {
    parameter.SetSigned(static_cast<int16_t>(raw));
  } else {
    parameter.SetWord(static_cast<uint16_t>(raw));
  }
  FillList();
}

// Reading again discards the typed text, and the keyboard returns to the lists.
void TParamInspectModel::EscapeInEdit() {
  ShowingFailure([&] { FillList(); });
  FocusDeepestList();
}

// Closing is refused while either flag is set, since a running operation still uses this object.
bool TParamInspectModel::FormCloseQuery() const {
  if (!working_ && !baseBusy_) return true;
  forms::ShowMessage("Application is busy!");
  return false;
}

}  // namespace dalu::tools
