/*
 * Runs the curve list and the download list without touching a widget: clicks, keys and mouse
 * events come in as calls, the lists in curves_ change, and the view interface is told to redraw.
 * Click drops requests for disabled buttons, so the enabling rules double as preconditions of the
 * handlers. Work that may fail or take long mostly goes through Guarded, which locks the form,
 * reports errors and refreshes at the end. Selections are kept in curves_, while activeList_ tells
 * which list the up and down moves act on. The busy flag is a reference to the creator's variable
 * and blocks closing during guarded work.
 */
#include "curves/curve_inspector.h"

#include <algorithm>
#include <filesystem>

#include "curves/curve_dialogs.h"
#include "curves/curve_section.h"
#include "curves/curve_time.h"
#include "curves/drive_types.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/flag_guard.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text_file.h"

namespace dalu::curves {

namespace {

using forms::BoxType;
using forms::Button;
using B = TInspectorButton;
using L = TInspectorList;

// Upper limit for the points of a joined curve; Join lowers it further when the total time allows
// fewer.
constexpr int kMaxJoinPoints = 4048;

bool IsTableItem(const TCurveType& item) { return dynamic_cast<const TMulti*>(&item) != nullptr; }

// Digits shown for a play time: four, and one more for each power of ten
// it reaches, at most ten (1000 ms shows as 1000, 999.9921875 as 999.992).
int TimeDigits(double time) {
  int digits = 4;
  for (double rest = time; rest >= 10 && digits < 10; rest /= 10) ++digits;
  return digits;
}

std::string LastThreeUpper(const std::string& name) {
  if (name.size() <= 3) return "";
  std::string kind = name.substr(name.size() - 3);
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values, which letters outside ASCII can have.
  for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kind;
}

}  // namespace

TCurveInspector::TCurveInspector(TCurveInspectorView& view, parameters::TDeviceServices* services,
                                 std::uint32_t sectionAddress, bool& busy)
    : view_(view), services_(services), section_(sectionAddress), busy_(busy) {
  curves_.OnMessage = [this](const std::string& text) { view_.WriteToMemo(text); };
  curves_.OnAskConvert = [] {
    return forms::Ask(BoxType::Information, ConvertQuestion, {Button::Yes, Button::No}) == Button::Yes;
  };
  curves_.OnRefusal = [](const std::string& text) {
    forms::Ask(BoxType::Error, text, {Button::Ok});
    forms::Beep();
  };
  // This must be set before the two calls below, since both use it to keep Upload and Download
  // disabled. Without services the state counts as not offline: the buttons can then be enabled,
  // and their handlers raise the "Device not open!" error instead.
  offline_ = services_ != nullptr && services_->Port() == parameters::PortOffline;
  EnableFileButtons(true);
  UpdateDownloadButtons();
}

int TCurveInspector::Count(L list) const {
  switch (list) {
    case L::Curves: return curves_.CurveCount();
    case L::Download: return curves_.DownloadCount();
    case L::None: break;
  }
  return 0;
}

bool TCurveInspector::IsSelected(L list, int line) const {
  // The range check also covers L::None, whose count is 0, so the choice below only has to tell
  // the two real lists apart.
  if (line < 0 || line >= Count(list)) return false;
  return list == L::Curves ? curves_.GetSelected(line) : curves_.GetDownloadSelected(line);
}

// The lines come out in ascending order. Callers rely on this: the move buttons look at the first
// and last entry, deleting and moving walk backwards, and Join strings the curves together in this
// order.
std::vector<int> TCurveInspector::SelectedLines(L list) const {
  std::vector<int> lines;
  for (int line = 0; line < Count(list); ++line) {
    if (IsSelected(list, line)) lines.push_back(line);
  }
  return lines;
}

void TCurveInspector::SetSelected(L list, int line, bool selected) {
  if (line < 0 || line >= Count(list)) return;
  if (list == L::Curves) {
    curves_.SetSelected(line, selected);
  } else {
    curves_.SetDownloadSelected(line, selected);
  }
}

// Stored without a check, as the list may shrink before the value is used; EditItem and the paste
// code test the range themselves.
void TCurveInspector::SetFocusedLine(L list, int line) { focused_[static_cast<int>(list)] = line; }

std::array<std::string, 5> TCurveInspector::RowTexts(L list, int line) const {
  const TItemList& items = list == L::Curves ? curves_.CurveList() : curves_.DownloadList();
  if (line < 0 || line >= static_cast<int>(items.size())) return {};
  const TCurveType& item = *items[line];
  // Line numbers are shown counting from one. A table fills only the number and name cells and
  // leaves the last three empty, because motor type, point count and play time are read from
  // curves alone.
  std::array<std::string, 5> texts{std::to_string(line + 1), item.GetName(), "", "", ""};
  if (const auto* curve = dynamic_cast<const TCurve*>(&item)) {
    texts[2] = GetMotTypStr(curve->GetMotorType());
    texts[3] = std::to_string(curve->GetCount());
    const double time = curve->PlayTime();
    texts[4] = rtl::FloatToStrGeneral(time, TimeDigits(time));
  }
  return texts;
}

bool TCurveInspector::HasParameter(std::uint16_t id) const {
  const parameters::TParameterFactory* factory = services_ != nullptr ? services_->Factory() : nullptr;
  return factory != nullptr && factory->FindParameter(id) != nullptr;
}

int TCurveInspector::TableFormat() const {
  return services_ != nullptr ? ReadDriveFacts(*services_).TableFormat : 0;
}

void TCurveInspector::FormActivate() {
  try {
    // Tables are offered only if parameter 0xE080 exists and neither 0xC070 nor 0xE200 does. A
    // lookup that throws a standard exception hides the create button instead of making the
    // activation fail.
    tablesAllowed_ = HasParameter(0xE080) && !HasParameter(0xC070) && !HasParameter(0xE200);
    createMultiVisible_ = tablesAllowed_;
  } catch (const std::exception&) {
    createMultiVisible_ = false;
  }
  UpdateCurveButtons();
}

void TCurveInspector::EnableFileButtons(bool flag) {
  SetEnabled(B::Open, flag);
  SetEnabled(B::Create, flag);
  SetEnabled(B::CreateMulti, flag);
  SetEnabled(B::Upload, flag && !offline_);
  UpdateCurveButtons();
}

void TCurveInspector::UpdateCurveButtons() {
  const std::vector<int> selected = SelectedLines(L::Curves);
  const auto& items = curves_.CurveList();
  const auto tables = std::count_if(selected.begin(), selected.end(),
                                    [&](int line) { return IsTableItem(*items[line]); });
  // Editing needs exactly one item, and a table can be edited only where tables are allowed.
  // Joining needs two or more items and no table among them. Two selected tables already rule out
  // moving right; whether the download list holds a table is tested only on the click.
  if (selected.empty()) {
    SetEnabled(B::Edit, false);
    SetEnabled(B::Join, false);
    SetEnabled(B::MoveRight, false);
  } else if (selected.size() == 1) {
    SetEnabled(B::Edit, tables == 0 || tablesAllowed_);
    SetEnabled(B::Join, false);
    SetEnabled(B::MoveRight, true);
  } else {
    SetEnabled(B::Edit, false);
    SetEnabled(B::Join, tables == 0);
    SetEnabled(B::MoveRight, tables < 2);
  }
  UpdateMoveButtons();
}

void TCurveInspector::UpdateDownloadButtons() {
  // Moving left depends on a selection, but saving and downloading need only a list that is not
  // empty.
  SetEnabled(B::MoveLeft, !SelectedLines(L::Download).empty());
  const bool lines = curves_.DownloadCount() > 0;
  SetEnabled(B::Save, lines);
  SetEnabled(B::Download, lines && !offline_);
  UpdateMoveButtons();
}

void TCurveInspector::UpdateMoveButtons() {
  const std::vector<int> selected = SelectedLines(activeList_);
  const bool any = activeList_ != L::None && !selected.empty();
  SetEnabled(B::MoveUp, any && selected.front() != 0);
  SetEnabled(B::MoveDown, any && selected.back() != Count(activeList_) - 1);
  // The view is told here, after the flags are set; both button updates above end in this method,
  // so they need no notice of their own.
  view_.ButtonsChanged();
}

void TCurveInspector::Refresh() {
  view_.ListsChanged();
  UpdateCurveButtons();
  UpdateDownloadButtons();
}

void TCurveInspector::Activate(L list) {
  activeList_ = list;
  const L other = list == L::Curves ? L::Download : L::Curves;
  // Clearing the other list's selection keeps later actions from picking up lines there. The
  // button that moves items out of that list is switched off with it, since it has nothing left to
  // move.
  for (int line = 0; line < Count(other); ++line) SetSelected(other, line, false);
  SetEnabled(list == L::Curves ? B::MoveLeft : B::MoveRight, false);
  view_.ListsChanged();
  UpdateMoveButtons();
}

// Runs the body with the form locked and the busy flag held until this method returns. An
// exception from the body ends here as an error box, preceded by the failure line in the memo
// unless that is null. Unlock, refresh and focus follow in both cases, so a body may simply return
// early.
void TCurveInspector::Guarded(const char* failure, L focus, const std::function<void()>& body) {
  rtl::FlagGuard busy(busy_);
  view_.EnableForm(false);
  view_.SetHourglass(true);
  try {
    body();
  } catch (...) {
    const std::string message = forms::MessageOf(std::current_exception());
    // The wait cursor goes off before the error box opens. Bodies do the same before their own
    // dialogs, so the view gets more "off" calls than "on" calls and has to tolerate that.
    view_.SetHourglass(false);
    if (failure != nullptr) view_.WriteToMemo(failure);
    forms::ShowError(message);
  }
  view_.SetHourglass(false);
  view_.EnableForm(true);
  Refresh();
  view_.FocusList(focus);
}

void TCurveInspector::Click(B button) {
  if (!Enabled(button)) return;
  switch (button) {
    case B::Upload: return UploadButtonClick();
    case B::Open: return OpenButtonClick();
    case B::Create: return CreateButtonClick();
    case B::CreateMulti: return CreateMultiClick();
    case B::Edit: return EditButtonClick();
    case B::Join: return JoinButtonClick();
    case B::MoveUp: return MoveUpButtonClick();
    case B::MoveDown: return MoveDownButtonClick();
    case B::MoveRight: return MoveRightButtonClick();
    case B::MoveLeft: return MoveLeftButtonClick();
    case B::Save: return SaveButtonClick();
    case B::Download: return DownloadButtonClick();
    case B::Count: break;
  }
}

void TCurveInspector::OpenButtonClick() {
  forms::FileDialog dialog;
  dialog.title = "Loading *.csv file";
  dialog.filter = "Text files (*.TXT)|*.TXT|CSV (*.CSV)|*.CSV";
  dialog.filterIndex = 2;
  const std::optional<std::string> file = forms::CurrentPrompts().OpenFile(dialog);
  if (!file) return;
  Guarded("Load file failed.", L::Curves, [&] {
    // Without services the default drive facts apply, so a file can be loaded with no device at
    // hand.
    const TDriveFacts drive = services_ != nullptr ? ReadDriveFacts(*services_) : TDriveFacts{};
    bool logWritten = false;
    if (curves_.LoadFromFile(*file, logWritten, drive.TableFormat, drive.VoiceCoil)) {
      view_.WriteToMemo("File loaded correctly.");
      return;
    }
    // A file with errors makes the load return false instead of throwing, so it is reported here
    // and not by Guarded. The log is looked for beside the curve file: "moves.csv" gives
    // "moves.log". Its lines go to the memo before the box that names it.
    view_.SetHourglass(false);
    std::string text = "Errors in curve file. ";
    if (logWritten) {
      const std::filesystem::path log = std::filesystem::path(*file).replace_extension(".log");
      text += "Please refer to the file " + log.filename().string() + ".";
      ShowLogFile(log.string());
    }
    forms::Beep();
    forms::Ask(BoxType::Warning, text, {Button::Ok});
    view_.WriteToMemo("File loaded failed.");
  });
}

void TCurveInspector::ShowLogFile(const std::string& fileName) {
  rtl::TextFileReader log(fileName);
  std::string line;
  while (log.ReadLine(line)) view_.WriteToMemo(line);
}

void TCurveInspector::UploadButtonClick() {
  Guarded("Upload failed.", L::Curves, [&] {
    // Thrown on purpose: Guarded turns it into the error box and adds "Upload failed." to the
    // memo.
    if (services_ == nullptr) throw rtl::Exception("Device not open!");
    curves_.UploadFromController(*services_, section_);
  });
}

void TCurveInspector::CreateButtonClick() {
  Guarded(nullptr, L::Curves, [&] {
    auto curve = TCurves::NewCurve();
    // Where parameter 0xC070 exists, the new curve starts with the voice coil type and its own
    // speed and acceleration presets. The changed flag is cleared after these setters, so presets
    // alone do not count as an edit.
    if (HasParameter(0xC070)) {
      curve->SetMotorType(MotorVoiceCoil);
      curve->SetSpeed(980);
      curve->SetStartAcc(1220);
      curve->SetStopAcc(1220);
    }
    curve->SetChanged(false);
    view_.SetHourglass(false);
    // The curve joins the list only if the editor is confirmed; otherwise it is dropped when the
    // body ends.
    if (CurveDialogs().EditCurve(*curve, services_)) curves_.AddToCurveList(std::move(curve));
  });
}

void TCurveInspector::CreateMultiClick() {
  Guarded(nullptr, L::Curves, [&] {
    auto table = TCurves::NewTable();
    table->SetChanged(false);
    view_.SetHourglass(false);
    if (CurveDialogs().EditTable(*table, services_)) curves_.AddToCurveList(std::move(table));
  });
}

void TCurveInspector::EditButtonClick() {
  Guarded("Edit curve failed.", L::Curves, [&] { EditItem(L::Curves, focused_[static_cast<int>(L::Curves)]); });
}

void TCurveInspector::SaveBoxDblClick() {
  // This path does not go through Click, so no button state vouches for the selection and it is
  // checked here. The line edited is the focused one, which is why exactly one selected line is
  // asked for.
  if (SelectedLines(L::Download).size() != 1) return;
  Guarded(nullptr, L::Download, [&] { EditItem(L::Download, focused_[static_cast<int>(L::Download)]); });
}

void TCurveInspector::EditItem(L list, int line) {
  if (line < 0 || line >= Count(list)) return forms::Beep();
  // Editing works on a duplicate, so a cancelled dialog or an exception leaves the listed item as
  // it was. The duplicate takes the item's place only after a confirmed edit.
  std::unique_ptr<TCurveType> copy =
      list == L::Curves ? curves_.DuplicateItem(line) : curves_.DuplicateDownloadItem(line);
  // The flag is remembered and then cleared so that the editor's own changes can be told apart.
  // Both are combined afterwards: an item that was already unsaved stays marked even if this edit
  // altered nothing.
  const bool wasChanged = copy->IsChanged();
  view_.SetHourglass(false);
  bool ok = false;
  if (auto* curve = dynamic_cast<TCurve*>(copy.get())) {
    curve->SetChanged(false);
    ok = CurveDialogs().EditCurve(*curve, services_);
  } else if (tablesAllowed_) {
    copy->SetChanged(false);
    // The cast relies on the lists holding nothing but curves and tables; a further item type
    // would need its own branch before this one.
    ok = CurveDialogs().EditTable(static_cast<TMulti&>(*copy), services_);
  } else {
    return forms::Beep();
  }
  if (!ok) return;
  // A table edited in the download list keeps the flag its editor set.
  if (list == L::Curves || !IsTableItem(*copy)) copy->SetChanged(wasChanged || copy->IsChanged());
  if (list == L::Curves) {
    curves_.ReplaceItem(std::move(copy), line);
  } else {
    curves_.ReplaceDownloadItem(std::move(copy), line);
  }
}

void TCurveInspector::JoinButtonClick() {
  Guarded("Join curves failed.", L::Curves, [&] { Join(SelectedLines(L::Curves)); });
}

// Joins the given curves, in line order, into one new curve with a single step width. A first pass
// checks the items and collects total time and smallest step, then the user picks the point count,
// and finally each curve is resampled into the result. Every refusal or cancel leaves before the
// result is added to the list.
void TCurveInspector::Join(const std::vector<int>& lines) {
  const auto& items = curves_.CurveList();
  double total = 0;
  double smallest = 0;
  int previous = -1;
  bool sameTypes = true;
  for (int line : lines) {
    if (IsTableItem(*items[line])) {
      forms::Beep();
      forms::Ask(BoxType::Error, "Item " + std::to_string(line + 1) + " is not a curve. Process aborted.",
                 {Button::Ok});
      return;
    }
    const double step = curves_.SampleInterval(line);
    if (step < 0) {
      forms::Beep();
      forms::Ask(BoxType::Error, "Curve " + std::to_string(line + 1) + " has no valid size. Process aborted.",
                 {Button::Ok});
      return;
    }
    // The first curve sets the value directly, because the initial 0 would otherwise win every
    // comparison.
    smallest = previous < 0 ? step : std::min(smallest, step);
    total += curves_.GetItemTime(line);
    if (previous >= 0) {
      if (curves_.GetFirstPoint(line) != curves_.GetLastPoint(previous)) {
        view_.SetHourglass(false);
        const std::string question = "End point in curve " + std::to_string(previous + 1) + " and start point in curve " +
                                     std::to_string(line + 1) + " are not the same. Proceed anyway?";
        if (forms::Ask(BoxType::Warning, question, {Button::Yes, Button::No}) != Button::Yes) return;
      }
      // Comparing neighbours is enough: if each curve has the type of the one before it, all types
      // are equal.
      sameTypes = sameTypes && curves_.GetItemMotorType(line) == curves_.GetItemMotorType(previous);
    }
    previous = line;
  }
  if (!sameTypes &&
      forms::Ask(BoxType::Warning, "Not all motor types are the same. Proceed anyway?", {Button::Yes, Button::No}) !=
          Button::Yes) {
    return;
  }
  const int n = static_cast<int>(lines.size());
  // The controller cannot play more points than the joined time allows.
  const int maximum = std::min(kMaxJoinPoints, MaxPointCount(total));
  // Guarantees at least one step per curve, so the uncapped proposal reaches the minimum of n + 1
  // points. Two curves with a total of 30 and a smallest step of 20 give 1, less than 2; the step
  // becomes 15, and 30 / 15 + 1 proposes 3 points.
  if (rtl::Trunc(total / smallest) < n) smallest = total / n;
  const int proposal = std::min(rtl::Trunc(total / smallest) + 1, maximum);
  view_.SetHourglass(false);
  const std::optional<int> points = CurveDialogs().AskNumber(
      proposal, maximum, n + 1, "Asking for curve length",
      "The proposed length for the curve is " + std::to_string(proposal) + ".",
      "It is strongly recommended to use this value!");
  if (!points) return;
  // The points enclose one interval fewer than their number: a total of 100 with 11 points gives a
  // step of 10. The minimum of n + 1 handed to the dialog is what keeps this divisor above zero.
  const double step = total / (*points - 1);
  auto joined = TCurves::NewCurve();
  joined->SetTime(total);
  joined->SetWizardType("Manual");
  // If the user accepted mixed motor types, the last curve decides.
  joined->SetMotorType(curves_.GetItemMotorType(lines.back()));
  joined->ClearPoints();
  // One carry variable goes through all the calls and only the last line is flagged as final, so
  // the curves must be appended in order and within a single loop.
  double carry = 0;
  for (int line : lines) curves_.AppendResampled(line, step, carry, line == lines.back(), *joined);
  // Marks the joined curve as unsaved, so deleting it or closing the window asks for a file.
  joined->SetChanged(true);
  if (CurveDialogs().EditCurve(*joined, services_)) curves_.AddToCurveList(std::move(joined));
}

bool TCurveInspector::AskOverwrite(const std::string& file) const {
  if (!std::filesystem::exists(file)) return true;
  return forms::Ask(BoxType::Warning, "File already exists. Do you want to overwrite it?",
                    {Button::Yes, Button::No}) == Button::Yes;
}

// Offers each changed item for saving and returns whether the caller may go on to delete or close.
// "No" skips just that item; "Cancel", a dismissed file dialog, a refused overwrite or a failed
// write stops the round with false. Items saved before that point stay saved.
bool TCurveInspector::SaveChangedItems(L list, const std::vector<int>& lines) {
  const TItemList& items = list == L::Curves ? curves_.CurveList() : curves_.DownloadList();
  for (int line : lines) {
    const TCurveType& item = *items[line];
    if (!item.IsChanged()) continue;
    view_.SetHourglass(false);
    const std::string question =
        "Curve " + std::to_string(line + 1) + " \"" + item.GetName() + "\" has been changed. Save now?";
    const Button answer = forms::Ask(BoxType::Warning, question, {Button::Yes, Button::No, Button::Cancel});
    if (answer == Button::Cancel) return false;
    if (answer == Button::No) continue;
    forms::FileDialog dialog;
    dialog.title = "Save Curve To File";
    dialog.filter = "Text files (*.CSV)|*.CSV";
    const std::optional<std::string> file = forms::CurrentPrompts().SaveFile(dialog);
    if (!file || !AskOverwrite(*file)) return false;
    const bool saved = list == L::Curves ? curves_.SaveItemToFile(line, *file, TableFormat())
                                         : curves_.SaveDownloadItemToFile(line, *file, TableFormat());
    // An item whose save failed is kept, as if the user had cancelled.
    if (!saved) {
      view_.WriteToMemo("Could not save curves to file.");
      return false;
    }
    view_.WriteToMemo("File saved.");
  }
  return true;
}

void TCurveInspector::DeleteCurve(L list) {
  const std::vector<int> lines = SelectedLines(list);
  if (lines.empty()) {
    forms::ShowMessage(Count(list) == 0 ? "No curves in the curve box." : "No curve selected.");
    return;
  }
  if (forms::Ask(BoxType::Confirmation, "Delete curves?", {Button::Yes, Button::No}) != Button::Yes) return;
  Guarded(nullptr, list, [&] {
    // The questions for all lines come before the first deletion, so a cancel at any of them
    // deletes nothing.
    if (!SaveChangedItems(list, lines)) return;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      if (list == L::Curves) {
        curves_.DeleteItem(*line);
      } else {
        curves_.DeleteDownloadItem(*line);
      }
    }
  });
}

void TCurveInspector::SaveButtonClick() {
  forms::FileDialog dialog;
  dialog.title = "Save Curves To File";
  dialog.filter = "Text files (*.CSV)|*.CSV|h86 files (*.h86)|*.H86";
  Guarded("Save failed.", L::Download, [&] {
    const std::optional<std::string> file = forms::CurrentPrompts().SaveFile(dialog);
    if (!file) return;
    view_.SetHourglass(false);
    if (!AskOverwrite(*file)) return;
    view_.SetHourglass(true);
    // The format follows from the end of the file name, not from the filter picked in the dialog:
    // "run.csv" and "run.CSV" both save the list as text. Only the H86 image needs an open device.
    const std::string kind = LastThreeUpper(*file);
    if (kind == "CSV") {
      view_.WriteToMemo(curves_.SaveListToFile(*file, TableFormat()) ? "File saved."
                                                                     : "Could not save curves to file.");
    } else if (kind == "H86") {
      if (services_ == nullptr) throw rtl::Exception("Device not open!");
      view_.WriteToMemo(curves_.SaveImageFile(*file, *services_, section_) ? "File saved."
                                                                           : "Could not save curves to File.");
    } else {
      forms::Beep();
      forms::Ask(BoxType::Warning, "Invalid filetype was selected. Job not processed.", {Button::Ok});
    }
  });
}

void TCurveInspector::DownloadButtonClick() {
  // Asked before Guarded starts, so a "No" neither locks the form nor touches the lists.
  if (forms::Ask(BoxType::Confirmation, "Write curves to controller?", {Button::Yes, Button::No}) != Button::Yes) {
    return;
  }
  Guarded("Download failed.", L::Download, [&] {
    if (services_ == nullptr) throw rtl::Exception("Device not open!");
    // A refusal without a box of its own (an invalid item) is reported too.
    if (!curves_.DownloadToController(*services_, section_)) view_.WriteToMemo("Download failed.");
  });
}

void TCurveInspector::MoveRightButtonClick() {
  const std::vector<int> lines = SelectedLines(L::Curves);
  const auto& items = curves_.CurveList();
  const auto tables = std::count_if(lines.begin(), lines.end(), [&](int line) { return IsTableItem(*items[line]); });
  // The button state looks at the selection alone, so a table already waiting in the download list
  // has to be caught here.
  if (tables == 0 || (tables == 1 && !curves_.DownloadHasTable())) {
    const int end = curves_.DownloadCount();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) curves_.MoveToDownload(*line, end);
    activeList_ = L::Download;
    Refresh();
  } else {
    forms::ShowMessage("Only one multitrigger table is allowed in the download window.");
  }
  view_.FocusList(L::Download);
}

void TCurveInspector::MoveLeftButtonClick() {
  const std::vector<int> lines = SelectedLines(L::Download);
  const int end = curves_.CurveCount();
  // Same backward walk with a fixed target as in the move to the right, but without a table check,
  // since the limit of one table concerns the download list only.
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) curves_.MoveToCurveList(*line, end);
  activeList_ = L::Curves;
  Refresh();
  view_.FocusList(L::Curves);
}

void TCurveInspector::MoveUpButtonClick() {
  const int count = Count(activeList_);
  for (int line = 1; line < count; ++line) {
    if (!IsSelected(activeList_, line)) continue;
    activeList_ == L::Curves ? curves_.MoveUp(line) : curves_.MoveDownloadUp(line);
  }
  view_.ListsChanged();
  UpdateMoveButtons();
}

void TCurveInspector::MoveDownButtonClick() {
  // The mirror image of moving up: it starts at the last line but one and runs upwards. An empty
  // list starts at -2 and skips the loop.
  for (int line = Count(activeList_) - 2; line >= 0; --line) {
    if (!IsSelected(activeList_, line)) continue;
    activeList_ == L::Curves ? curves_.MoveDown(line) : curves_.MoveDownloadDown(line);
  }
  view_.ListsChanged();
  UpdateMoveButtons();
}

bool TCurveInspector::FormCloseQuery() {
  // The transfers pump events: a close meanwhile would free the window
  // under its own loop.
  if (busy_) {
    forms::Beep();
    return false;
  }
  view_.EnableForm(false);
  std::vector<int> all(static_cast<std::size_t>(curves_.CurveCount()));
  for (int i = 0; i < curves_.CurveCount(); ++i) all[i] = i;
  // The download list is asked about only if the first round was not cancelled; either cancel
  // keeps the window open.
  bool mayClose = SaveChangedItems(L::Curves, all);
  if (mayClose) {
    all.resize(static_cast<std::size_t>(curves_.DownloadCount()));
    for (int i = 0; i < curves_.DownloadCount(); ++i) all[i] = i;
    mayClose = SaveChangedItems(L::Download, all);
  }
  view_.EnableForm(true);
  return mayClose;
}

bool TCurveInspector::FormKeyDown(const TKeyState& key) {
  const bool ctrlAlone = key.ctrl && !key.shift && !key.alt;
  if (ctrlAlone) {
    switch (key.key) {
      case TInspectorKey::Up: Click(B::MoveUp); return true;
      case TInspectorKey::Down: Click(B::MoveDown); return true;
      case TInspectorKey::Left: Click(B::MoveLeft); return true;
      case TInspectorKey::Right: Click(B::MoveRight); return true;
      default: break;
    }
    return false;
  }
  // This needs Digit1 to Digit8 to be consecutive in the key enumeration and in the order of the
  // table below: Digit3 gives 2 and thus Create. The key counts as handled even when its button is
  // disabled and Click ignores it.
  const int digit = static_cast<int>(key.key) - static_cast<int>(TInspectorKey::Digit1);
  if (digit < 0 || digit > 7) return false;
  static constexpr B kDigitButtons[] = {B::Upload, B::Open, B::Create, B::CreateMulti,
                                        B::Edit,   B::Join, B::Save,   B::Download};
  Click(kDigitButtons[digit]);
  return true;
}

void TCurveInspector::ListKeyDown(L list, const TKeyState& key) {
  if (key.key == TInspectorKey::Up || key.key == TInspectorKey::Down) return Activate(list);
  if (key.key == TInspectorKey::Delete) {
    DeleteCurve(list);
    return Refresh();
  }
  const bool copy = key.ctrl && key.key == TInspectorKey::C;
  const bool paste = (key.ctrl && key.key == TInspectorKey::V) || (key.shift && key.key == TInspectorKey::Insert);
  if (!copy && !paste) return;
  view_.SetHourglass(true);
  try {
    if (copy) {
      // A new copy replaces the earlier one instead of adding to it. Download items may refuse to
      // be copied; that beeps, and the remaining lines are still tried.
      curves_.ClearWorkList();
      const std::vector<int> lines = SelectedLines(list);
      for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (list == L::Curves) {
          curves_.CopyToWork(*line);
        } else if (!curves_.CopyDownloadToWork(*line)) {
          forms::Beep();
        }
      }
    } else {
      // Nothing focused (an empty list): the copies go to the end.
      const int focused = focused_[static_cast<int>(list)];
      const int at = focused >= 0 && focused < Count(list) ? focused : Count(list);
      list == L::Curves ? curves_.PasteToCurveList(at) : curves_.PasteToDownloadList(at);
    }
  } catch (...) {
    // Copy and paste do not run through Guarded, so the cursor is restored here and the exception
    // passes on to the caller.
    view_.SetHourglass(false);
    throw;
  }
  view_.SetHourglass(false);
  Refresh();
}

void TCurveInspector::ListKeyUp(L list) {
  // Releasing a key or a mouse button recomputes only the buttons of the list concerned; the press
  // has dealt with the other list through Activate.
  list == L::Curves ? UpdateCurveButtons() : UpdateDownloadButtons();
}

void TCurveInspector::ListMouseDown(L list) {
  Activate(list);
  // Activate refreshes the up and down buttons only, so the remaining buttons of both lists are
  // brought up to date here.
  UpdateCurveButtons();
  UpdateDownloadButtons();
}

void TCurveInspector::ListMouseUp(L list) { ListKeyUp(list); }

}  // namespace dalu::curves
