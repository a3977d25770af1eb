#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "curves/curves.h"

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

enum class TInspectorButton {
  Upload, Open, Create, CreateMulti, Edit, Join, MoveUp, MoveDown, MoveRight, MoveLeft, Save, Download, Count
};
// The two lists of the window; None before either was used.
enum class TInspectorList { None = 0, Curves = 1, Download = 2 };

// Keys the window hands on, with their modifiers.
enum class TInspectorKey { Up, Down, Left, Right, Delete, Insert, C, V, Digit1, Digit8 = Digit1 + 7, Other };
struct TKeyState {
  TInspectorKey key = TInspectorKey::Other;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// What the curve inspector needs of its window.
class TCurveInspectorView {
public:
  virtual ~TCurveInspectorView() = default;
  virtual void WriteToMemo(const std::string& line) = 0;
  virtual void SetHourglass(bool on) = 0;
  virtual void EnableForm(bool enabled) = 0;
  virtual void FocusList(TInspectorList list) = 0;
  // The buttons' states changed (Enabled), or the lists' lines (Refresh).
  virtual void ButtonsChanged() = 0;
  virtual void ListsChanged() = 0;
};

// The curve inspector without its window: the two lists of a TCurves with
// their selections, the buttons' states, and every command of the window.
// Selections live in the items (their Selected flags); the window reports
// each change of a list box's selection and focused line.
class TCurveInspector {
public:
  TCurveInspector(TCurveInspectorView& view, parameters::TDeviceServices* services, std::uint32_t sectionAddress,
                  bool& busy);

  TCurves& Curves() { return curves_; }
  const TCurves& Curves() const { return curves_; }
  bool Enabled(TInspectorButton button) const { return enabled_[static_cast<int>(button)]; }
  bool CreateMultiVisible() const { return createMultiVisible_; }
  TInspectorList ActiveList() const { return activeList_; }
  bool Offline() const { return offline_; }
  bool TablesAllowed() const { return tablesAllowed_; }
  bool ShowTime() const { return true; }
  void ClearServices() { services_ = nullptr; }

  int Count(TInspectorList list) const;
  bool IsSelected(TInspectorList list, int line) const;
  std::vector<int> SelectedLines(TInspectorList list) const;
  // The window's list box selection and focused line.
  void SetSelected(TInspectorList list, int line, bool selected);
  void SetFocusedLine(TInspectorList list, int line);
  // The texts of a row's five columns: number, name, drive type, samples,
  // time (the last three for curves only).
  std::array<std::string, 5> RowTexts(TInspectorList list, int line) const;

  void FormActivate();
  bool FormCloseQuery();
  // A button's command; nothing while it is disabled.
  void Click(TInspectorButton button);
  void SaveBoxDblClick();
  void CurveBoxDblClick() { Click(TInspectorButton::Edit); }
  void DeleteCurve(TInspectorList list);
  // Keys of the form (seen first) and of a list; true when consumed.
  bool FormKeyDown(const TKeyState& key);
  void ListKeyDown(TInspectorList list, const TKeyState& key);
  void ListKeyUp(TInspectorList list);
  void ListMouseDown(TInspectorList list);
  void ListMouseUp(TInspectorList list);

  void UpdateCurveButtons();
  void UpdateDownloadButtons();
  void UpdateMoveButtons();
  void EnableFileButtons(bool flag);

private:
  void OpenButtonClick();
  void UploadButtonClick();
  void CreateButtonClick();
  void CreateMultiClick();
  void EditButtonClick();
  void JoinButtonClick();
  void SaveButtonClick();
  void DownloadButtonClick();
  void MoveRightButtonClick();
  void MoveLeftButtonClick();
  void MoveUpButtonClick();
  void MoveDownButtonClick();

  void Activate(TInspectorList list);
  void EditItem(TInspectorList list, int line);
  void Join(const std::vector<int>& lines);
  // Asks for every changed item of `lines` whether to save it; false when
  // the user cancelled (or a save did not happen).
  bool SaveChangedItems(TInspectorList list, const std::vector<int>& lines);
  bool AskOverwrite(const std::string& file) const;
  // A command in the common frame: busy, controls off and the hourglass;
  // a failure writes `failure` to the memo and shows its message.
  void Guarded(const char* failure, TInspectorList focus, const std::function<void()>& body);
  void Refresh();
  void SetEnabled(TInspectorButton button, bool enabled) { enabled_[static_cast<int>(button)] = enabled; }
  bool HasParameter(std::uint16_t id) const;
  int TableFormat() const;
  void ShowLogFile(const std::string& fileName);

  TCurveInspectorView& view_;
  parameters::TDeviceServices* services_;
  std::uint32_t section_;
  bool& busy_;
  TCurves curves_;
  std::array<bool, static_cast<int>(TInspectorButton::Count)> enabled_{};
  bool createMultiVisible_ = false;
  TInspectorList activeList_ = TInspectorList::None;
  bool tablesAllowed_ = false;
  bool offline_ = false;
  std::array<int, 3> focused_{-1, -1, -1};
};

}  // namespace dalu::curves
