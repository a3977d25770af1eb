#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "curves/curve.h"
#include "curves/curve_parser.h"
#include "curves/curve_type.h"
#include "curves/multi.h"
#include "platform/rtl/exception.h"

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

using TItemList = std::vector<std::unique_ptr<TCurveType>>;

// An index outside one of the item lists.
class EListError : public rtl::Exception {
public:
  using Exception::Exception;
};

// The items behind the curve inspector: the curve list (loaded, uploaded,
// created, joined or pasted items), the download list (what is saved or
// written to the controller, in curve-section order) and the work list (the
// copies put aside for a later paste). Items are named by their index in a
// list; an index outside a list raises EListError.
//
// Upload, download and the image file move the curve section of the
// controller's flash (TCurveLoader) to and from the lists.
class TCurves {
public:
  // Progress and status texts; unset, they go nowhere.
  std::function<void(const std::string&)> OnMessage;
  // Asks ConvertQuestion while a file is loaded or a curve uploaded; see
  // TReadOptions.
  std::function<bool()> OnAskConvert;
  // Shows why a download or an image file is refused (an error box with OK,
  // then a beep); unset, the refusal only answers false.
  std::function<void(const std::string&)> OnRefusal;

  void ShowMessage(const std::string& text) const;

  static std::unique_ptr<TCurve> NewCurve() { return std::make_unique<TCurve>(); }
  static std::unique_ptr<TMulti> NewTable() { return std::make_unique<TMulti>(); }
  void AddToCurveList(std::unique_ptr<TCurveType> item);

  int CurveCount() const { return static_cast<int>(curveList_.size()); }
  int DownloadCount() const { return static_cast<int>(downloadList_.size()); }
  int WorkCount() const { return static_cast<int>(workList_.size()); }
  const TItemList& CurveList() const { return curveList_; }
  const TItemList& DownloadList() const { return downloadList_; }
  const TItemList& WorkList() const { return workList_; }
  bool DownloadHasTable() const { return downloadHasTable_; }

  bool IsItemChanged(int index) const { return Item(curveList_, index).IsChanged(); }
  bool IsDownloadItemChanged(int index) const { return Item(downloadList_, index).IsChanged(); }
  std::string GetItemName(int index) const { return Item(curveList_, index).GetName(); }
  std::string GetDownloadItemName(int index) const { return Item(downloadList_, index).GetName(); }
  // Curve-list curves only.
  int GetItemMotorType(int index) const { return Item(curveList_, index).GetMotorType(); }
  std::int32_t GetFirstPoint(int index) const;
  std::int32_t GetLastPoint(int index) const;
  double GetItemTime(int index) const;
  // Time / (count - 1), or -1 for a curve of fewer than 2 points.
  double SampleInterval(int index) const;
  static std::int32_t ValueAtTime(const TCurve& curve, double t) { return curve.ValueAt(t); }
  bool GetSelected(int index) const { return IsSelected(Item(curveList_, index)); }
  void SetSelected(int index, bool selected) { Select(Item(curveList_, index), selected); }
  bool GetDownloadSelected(int index) const { return IsSelected(Item(downloadList_, index)); }
  void SetDownloadSelected(int index, bool selected) {
    Select(Item(downloadList_, index), selected);
  }

  // Everything but the selection (and, for a curve, the header flags; for
  // a table, the version and the input count). Both are of one class.
  static void CopyItem(const TCurveType& source, TCurveType& target);
  std::unique_ptr<TCurveType> DuplicateItem(int index) const {
    return Duplicate(Item(curveList_, index));
  }
  std::unique_ptr<TCurveType> DuplicateDownloadItem(int index) const {
    return Duplicate(Item(downloadList_, index));
  }

  void ReplaceItem(std::unique_ptr<TCurveType> item, int index);
  void ReplaceDownloadItem(std::unique_ptr<TCurveType> item, int index);
  void DeleteItem(int index);
  void DeleteDownloadItem(int index);
  void MoveToDownload(int from, int to);
  void MoveToCurveList(int from, int to);
  void MoveUp(int index) { MoveUp(curveList_, index); }
  void MoveDown(int index) { MoveDown(curveList_, index); }
  void MoveDownloadUp(int index) { MoveUp(downloadList_, index); }
  void MoveDownloadDown(int index) { MoveDown(downloadList_, index); }

  void ClearWorkList() { workList_.clear(); }
  // A copy of the item goes to the front of the work list.
  void CopyToWork(int index);
  // Curves only: answers false (and copies nothing) for a table; the window
  // beeps.
  bool CopyDownloadToWork(int index);
  // Copies of the work list, in its order, before item `index`.
  void PasteToCurveList(int index);
  // The same, curves only: tables in the work list are passed over.
  void PasteToDownloadList(int index);

  // Appends to `target` the values of curve-list curve `index` sampled every
  // `step` ms from `carry` on, and leaves in `carry` the time already run
  // into the next curve. The last curve is sampled up to its end.
  void AppendResampled(int index, double step, double& carry, bool last, TCurve& target) const;

  // Adds the items of a curve text file to the end of the curve list: all of
  // them, or (on any error) none, and the errors are written to the file's
  // .log file; `logWritten` tells whether that worked. A file that cannot be
  // read and a table number that is no integer raise.
  bool LoadFromFile(const std::filesystem::path& file, bool& logWritten, int tableFormat,
                    bool voiceCoil);
  // The whole download list as a text file; false (nothing written) when the
  // list is empty or holds an item that is not valid.
  bool SaveListToFile(const std::filesystem::path& file, int tableFormat);
  bool SaveItemToFile(int index, const std::filesystem::path& file, int tableFormat);
  bool SaveDownloadItemToFile(int index, const std::filesystem::path& file, int tableFormat);

  // Bytes of the curve section for the download list.
  std::int32_t GetImageSize() const;

  // Appends the items of the controller's curve section at `section` to the
  // curve list. Errors raise; the items appended before stay.
  void UploadFromController(parameters::TDeviceServices& services, std::uint32_t section);
  // Writes the download list into the section; false (nothing written) when
  // the list is empty, holds an invalid item or does not fit.
  bool DownloadToController(parameters::TDeviceServices& services, std::uint32_t section);
  // The same section as an Intel-hex file for offline programming; false
  // (no file left behind) when refused or when the file cannot be written.
  bool SaveImageFile(const std::filesystem::path& file, parameters::TDeviceServices& services,
                     std::uint32_t section);

private:
  static void CheckIndex(const TItemList& list, int index, bool allowEnd);
  static TCurveType& Item(const TItemList& list, int index);
  static bool IsSelected(const TCurveType& item);
  static void Select(TCurveType& item, bool selected);
  static std::unique_ptr<TCurveType> Duplicate(const TCurveType& item);
  static void MoveUp(TItemList& list, int index);
  static void MoveDown(TItemList& list, int index);
  static std::unique_ptr<TCurveType> Take(TItemList& list, int index);
  // Moves an item between lists; answers whether it is a table.
  static bool Transfer(TItemList& from, int index, TItemList& to, int at);
  // Copies of the work list before item `index` of `list`.
  void Paste(TItemList& list, int index, bool withTables) const;
  // The checks before a download or an image file.
  bool MayWriteSection(const char* tooLongText) const;
  static bool SaveItems(const std::vector<TCurveType*>& items, const std::filesystem::path& file,
                        int tableFormat);

  TItemList curveList_;
  TItemList downloadList_;
  TItemList workList_;
  bool downloadHasTable_ = false;
};

// The .log file of a curve file: its extension replaced (or ".log" added).
std::filesystem::path LogFileName(const std::filesystem::path& file);

}  // namespace dalu::curves
