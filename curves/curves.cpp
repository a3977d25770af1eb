/*
 * Keeps three lists of curves and tables: the curve list, the download list and the work list,
 * which serves as a clipboard. The lists own their items, so moving hands over ownership while
 * copying and pasting go through Duplicate. Indexes are checked before a list changes, and
 * downloadHasTable_ follows tables as they move in and out of the download list. Loading adds to
 * the curve list only when the whole file was read without errors, and saving clears the changed
 * marks only after the file is in place.
 */
#include "curves/curves.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "curves/curve_rows.h"
#include "curves/curve_writer.h"

namespace dalu::curves {

namespace {

// Guards the calls that make sense for curves alone; a table at that index raises logic_error.
const TCurve& AsCurve(const TCurveType& item) {
  const auto* curve = dynamic_cast<const TCurve*>(&item);
  if (curve == nullptr) throw std::logic_error("the item is not a curve");
  return *curve;
}

bool IsTable(const TCurveType& item) { return dynamic_cast<const TMulti*>(&item) != nullptr; }

// Writes the log of a failed load; false when it cannot be written.
bool WriteLog(const std::filesystem::path& file, const TCurveError& errors) {
  try {
    rtl::TextFileWriter log(file);
    errors.WriteTo(log);
    log.Close();
    return true;
  } catch (const rtl::EInOutError&) {
    return false;
  }
}

}  // namespace

// Only the last extension is replaced: "a.b.txt" gives "a.b.log", and a name without an extension
// gains one.
std::filesystem::path LogFileName(const std::filesystem::path& file) {
  std::filesystem::path log = file;
  return log.replace_extension(".log");
}

void TCurves::ShowMessage(const std::string& text) const {
  if (OnMessage) OnMessage(text);
}

// Valid indexes run from 0 to size - 1. With allowEnd the size itself is valid too, as the place
// to insert behind the last item.
void TCurves::CheckIndex(const TItemList& list, int index, bool allowEnd) {
  const int end = static_cast<int>(list.size()) + (allowEnd ? 1 : 0);
  if (index < 0 || index >= end)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TCurveType& TCurves::Item(const TItemList& list, int index) {
  CheckIndex(list, index, false);
  return *list[index];
}

// Takes the item out of the list and gives it to the caller; dropping the result destroys the
// item. Later items move down by one index.
std::unique_ptr<TCurveType> TCurves::Take(TItemList& list, int index) {
  CheckIndex(list, index, false);
  std::unique_ptr<TCurveType> item = std::move(list[index]);
  list.erase(list.begin() + index);
  return item;
}

// Returns whether the moved item is a table, from which the callers update downloadHasTable_.
bool TCurves::Transfer(TItemList& from, int index, TItemList& to, int at) {
  CheckIndex(from, index, false);
  // Both indexes are checked before the item is taken. If this one failed later, the item would
  // already be out of its list and would be lost.
  CheckIndex(to, at, true);
  std::unique_ptr<TCurveType> item = Take(from, index);
  const bool table = IsTable(*item);
  to.insert(to.begin() + at, std::move(item));
  return table;
}

void TCurves::Paste(TItemList& list, int index, bool withTables) const {
  CheckIndex(list, index, true);
  // Walking backwards while inserting at one fixed index keeps the order: work items A and B
  // pasted at 1 into x, y give first x, B, y and then x, A, B, y. Copies are inserted, so the work
  // list can be pasted again.
  for (auto item = workList_.rbegin(); item != workList_.rend(); ++item) {
    if (withTables || !IsTable(**item)) list.insert(list.begin() + index, Duplicate(**item));
  }
}

void TCurves::AddToCurveList(std::unique_ptr<TCurveType> item) {
  curveList_.push_back(std::move(item));
}

std::int32_t TCurves::GetFirstPoint(int index) const {
  return AsCurve(Item(curveList_, index)).GetPoint(0);
}

std::int32_t TCurves::GetLastPoint(int index) const {
  const TCurve& curve = AsCurve(Item(curveList_, index));
  return curve.GetPoint(curve.GetCount() - 1);
}

double TCurves::GetItemTime(int index) const { return AsCurve(Item(curveList_, index)).Time(); }

// The time between two points: 5 points in 100 ms are 25 ms apart. A curve with fewer than two
// points has no interval and answers -1.
double TCurves::SampleInterval(int index) const {
  const TCurve& curve = AsCurve(Item(curveList_, index));
  if (curve.GetCount() < 2) return -1;
  return curve.Time() / (curve.GetCount() - 1);
}

bool TCurves::IsSelected(const TCurveType& item) {
  if (const auto* curve = dynamic_cast<const TCurve*>(&item)) return curve->Selected();
  // The cast to a reference raises bad_cast for an item that is neither curve nor table.
  return dynamic_cast<const TMulti&>(item).Selected();
}

void TCurves::Select(TCurveType& item, bool selected) {
  if (auto* curve = dynamic_cast<TCurve*>(&item)) {
    curve->SetSelected(selected);
  } else {
    dynamic_cast<TMulti&>(item).SetSelected(selected);
  }
}

// Both items must be of the same class, else the cast of the target raises bad_cast. They must
// also be two different objects, since the target's points are cleared before the source's are
// read. The selection is not copied.
void TCurves::CopyItem(const TCurveType& source, TCurveType& target) {
  if (const auto* from = dynamic_cast<const TCurve*>(&source)) {
    TCurve& to = dynamic_cast<TCurve&>(target);
    to.SetName(from->GetName());
    to.SetEntryNumber(from->EntryNumber());
    to.SetMotorType(from->GetMotorType());
    to.SetTime(from->Time());
    to.SetWizardType(from->WizardType());
    to.SetStartPosition(from->StartPosition());
    to.SetStopPosition(from->StopPosition());
    to.SetSpeed(from->Speed());
    to.SetStartAcc(from->StartAcc());
    to.SetStopAcc(from->StopAcc());
    to.SetStartAccLimit(from->StartAccLimit());
    to.SetStopAccLimit(from->StopAccLimit());
    to.SetChanged(from->IsChanged());
    to.SetValid(from->IsValid());
    to.ClearPoints();
    for (int i = 0; i < from->GetCount(); ++i) to.AppendPoint(from->GetPoint(i));
    return;
  }
  const TMulti& from = dynamic_cast<const TMulti&>(source);
  TMulti& to = dynamic_cast<TMulti&>(target);
  to.SetName(from.GetName());
  to.SetEntryNumber(from.EntryNumber());
  to.SetInputMask(from.InputMask());
  to.SetTriggerMask(from.TriggerMask());
  to.CopyHeadersFrom(from.Headers());
  to.SetChanged(from.IsChanged());
  to.SetValid(from.IsValid());
  // Every input slot is copied, not just the ones in use.
  for (int i = 0; i < TMulti::InputEntries; ++i) to.SetInput(i, from.GetInput(i));
  // The grid gets its size before the cells are set, so that each column and state exists.
  to.Cells().SetSize(from.ColumnCount(), from.StateCount());
  for (int state = 0; state < from.StateCount(); ++state) {
    for (int col = 0; col < from.ColumnCount(); ++col)
      to.SetCell(col, state, from.GetCell(col, state));
  }
}

std::unique_ptr<TCurveType> TCurves::Duplicate(const TCurveType& item) {
  std::unique_ptr<TCurveType> copy;
  if (IsTable(item)) {
    copy = NewTable();
  } else {
    copy = NewCurve();
  }
  CopyItem(item, *copy);
  return copy;
}

void TCurves::ReplaceItem(std::unique_ptr<TCurveType> item, int index) {
  // Called only for its index check, which raises before the old item is replaced and destroyed.
  Item(curveList_, index);
  curveList_[index] = std::move(item);
}

void TCurves::ReplaceDownloadItem(std::unique_ptr<TCurveType> item, int index) {
  Item(downloadList_, index);
  downloadList_[index] = std::move(item);
}

void TCurves::DeleteItem(int index) { Take(curveList_, index); }

void TCurves::DeleteDownloadItem(int index) {
  // The taken item lives until the condition has been evaluated and is then destroyed. One flag
  // stands for the whole list, so it is right only while the list holds at most one table.
  if (IsTable(*Take(downloadList_, index))) downloadHasTable_ = false;
}

void TCurves::MoveToDownload(int from, int to) {
  if (Transfer(curveList_, from, downloadList_, to)) downloadHasTable_ = true;
}

void TCurves::MoveToCurveList(int from, int to) {
  if (Transfer(downloadList_, from, curveList_, to)) downloadHasTable_ = false;
}

// An index that is out of range, or already at the top, is ignored here instead of raising.
void TCurves::MoveUp(TItemList& list, int index) {
  if (index > 0 && index < static_cast<int>(list.size())) std::swap(list[index], list[index - 1]);
}

void TCurves::MoveDown(TItemList& list, int index) {
  // The size becomes an int before 1 is subtracted, so an empty list gives -1 instead of a huge
  // unsigned number.
  if (index >= 0 && index < static_cast<int>(list.size()) - 1)
    std::swap(list[index], list[index + 1]);
}

void TCurves::CopyToWork(int index) {
  // New copies go to the front, so copying A and then B leaves B, A, and they are pasted in that
  // order.
  workList_.insert(workList_.begin(), Duplicate(Item(curveList_, index)));
}

// Answers false for a table and leaves the work list as it was.
bool TCurves::CopyDownloadToWork(int index) {
  const TCurveType& item = Item(downloadList_, index);
  if (IsTable(item)) return false;
  workList_.insert(workList_.begin(), Duplicate(item));
  return true;
}

void TCurves::PasteToCurveList(int index) { Paste(curveList_, index, true); }

// Tables in the work list are skipped, so pasting never puts a table into the download list.
void TCurves::PasteToDownloadList(int index) { Paste(downloadList_, index, false); }

// Samples one curve of a chain at a constant step. The carry is the time at which the first sample
// falls, and on return it holds the start for the next curve, so the spacing runs on across the
// joint.
void TCurves::AppendResampled(int index, double step, double& carry, bool last,
                              TCurve& target) const {
  const TCurve& source = AsCurve(Item(curveList_, index));
  // A step that does not move on would never end the sampling.
  if (!std::isfinite(step) || step <= 0 || !std::isfinite(carry))
    throw rtl::Exception("Invalid curve time");
  const double time = source.Time();
  double t = carry;
  if (!last) {
    // With a time of 10, a step of 4 and a carry of 0 the samples fall at 0, 4 and 8; the next
    // would be at 12, so 2 is carried over. The end point itself is left to the next curve.
    for (; t < time; t += step) target.AppendPoint(source.ValueAt(t));
    carry = t - time;
  } else {
    // The last curve has to include its end. Half a step of tolerance keeps rounding from losing
    // that point: time 10, step 4 and carry 2 give samples at 2, 6 and 10.
    for (; t <= time + step / 2; t += step) target.AppendPoint(source.ValueAt(t));
    carry = time - t;
  }
}

bool TCurves::LoadFromFile(const std::filesystem::path& file, bool& logWritten, int tableFormat,
                           bool voiceCoil) {
  ShowMessage("Loading file...");
  logWritten = false;
  const T2DStrings rows(file);
  TCurveError errors;
  // The items are collected in a list of their own, so a file with any error adds nothing to the
  // curve list.
  TItemList items =
      ReadCurveItems(rows, errors, TReadOptions{tableFormat, voiceCoil, OnAskConvert});
  // The log is written only when there is something to report, so that a
  // file of that name survives every load that succeeds.
  if (errors.Count() > 0) {
    logWritten = WriteLog(LogFileName(file), errors);
    return false;
  }
  for (auto& item : items) AddToCurveList(std::move(item));
  return true;
}

// An empty list or one invalid item answers false before the file is touched; a failed write
// raises instead and leaves the changed marks set.
bool TCurves::SaveItems(const std::vector<TCurveType*>& items, const std::filesystem::path& file,
                        int tableFormat) {
  if (items.empty()) return false;
  for (const TCurveType* item : items) {
    if (!item->IsValid()) return false;
  }
  SaveFileReplacing(file, [&](rtl::TextFileWriter& text) {
    for (TCurveType* item : items) TCurveLoader::WriteItemText(text, *item, tableFormat);
    text.WriteLine("$END");
  });
  // Only a file that is in place counts as saved.
  for (TCurveType* item : items) item->SetChanged(false);
  return true;
}

bool TCurves::SaveListToFile(const std::filesystem::path& file, int tableFormat) {
  std::vector<TCurveType*> items;
  for (auto& item : downloadList_) items.push_back(item.get());
  return SaveItems(items, file, tableFormat);
}

bool TCurves::SaveItemToFile(int index, const std::filesystem::path& file, int tableFormat) {
  return SaveItems({&Item(curveList_, index)}, file, tableFormat);
}

bool TCurves::SaveDownloadItemToFile(int index, const std::filesystem::path& file,
                                     int tableFormat) {
  return SaveItems({&Item(downloadList_, index)}, file, tableFormat);
}

std::int32_t TCurves::GetImageSize() const {
  // The two extra blocks of 32 bytes are the section header and the end mark. Two curves of 100
  // and 50 points need 128 + 300 = 428 bytes. The sum must match the offsets used when the section
  // is written.
  std::int32_t size = (DownloadCount() + 2) * 32;
  for (const auto& item : downloadList_) size += 2 * item->GetCount();
  return size;
}

}  // namespace dalu::curves
