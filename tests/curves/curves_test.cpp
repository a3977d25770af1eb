/*
 * Checks how items travel between the curve list, the download list and the work list, and what
 * copying, resampling and sizing make of them. Moving takes an item out of its source list, while
 * copying and pasting leave the source as it was. The fixture starts with A, B, T and C, where T
 * is a table, and the tests compare lists by their names in order. Later calls in a test depend on
 * the indexes left by earlier ones. The tests without the fixture build their own lists.
 */
#include "curves/curves.h"

#include <gtest/gtest.h>

#include "curves/drive_types.h"
#include "platform/rtl/exception.h"
#include "tests/curves/curve_file_support.h"

namespace dalu::curves {
namespace {

std::unique_ptr<TCurve> Named(const std::string& name, std::vector<std::int32_t> points = {0, 0},
                              double time = 1000) {
  auto curve = TCurves::NewCurve();
  curve->SetName(name);
  // Drops any points the curve starts with, so that it holds exactly the given ones.
  curve->ClearPoints();
  for (std::int32_t point : points) curve->AppendPoint(point);
  curve->SetTime(time);
  return curve;
}

std::unique_ptr<TMulti> Table(const std::string& name) {
  auto table = TCurves::NewTable();
  table->SetName(name);
  return table;
}

std::vector<std::string> Names(const TItemList& list) {
  std::vector<std::string> names;
  for (const auto& item : list) names.push_back(item->GetName());
  return names;
}

using Strings = std::vector<std::string>;

// The table sits at index 2, between curves, so a test can tell the handling of tables from that
// of curves by position.
class Curves : public testing::Test {
protected:
  void SetUp() override {
    curves_.AddToCurveList(Named("A"));
    curves_.AddToCurveList(Named("B"));
    curves_.AddToCurveList(Table("T"));
    curves_.AddToCurveList(Named("C"));
  }

  TCurves curves_;
};

// The answer must follow the table through each way in or out: move, move back, replace and
// delete. Moving T back to position 1 gives A, T, B, C, which is why the next move takes index 1.
TEST_F(Curves, TheDownloadListKnowsWhetherItHoldsATable) {
  curves_.MoveToDownload(2, 0);
  EXPECT_TRUE(curves_.DownloadHasTable());
  curves_.MoveToCurveList(0, 1);
  EXPECT_FALSE(curves_.DownloadHasTable());
  EXPECT_EQ(Names(curves_.CurveList()), (Strings{"A", "T", "B", "C"}));
  curves_.MoveToDownload(1, 0);
  curves_.ReplaceDownloadItem(Table("Edited"), 0);
  EXPECT_TRUE(curves_.DownloadHasTable());
  curves_.DeleteDownloadItem(0);
  EXPECT_FALSE(curves_.DownloadHasTable());
  EXPECT_EQ(curves_.DownloadCount(), 0);
}

TEST_F(Curves, CopyAndPasteThroughTheWorkList) {
  // The window copies the selected lines from the last to the first.
  curves_.ClearWorkList();
  // CopyToWork inserts at the front, so copying from last to first, 3, 1, 0, leaves the work list
  // in the natural order A, B, C.
  for (int index : {3, 1, 0}) curves_.CopyToWork(index);
  curves_.PasteToCurveList(0);
  EXPECT_EQ(Names(curves_.CurveList()), (Strings{"A", "B", "C", "A", "B", "T", "C"}));
  // A paste does not empty the work list: the second one adds three more items, 7 + 3 = 10.
  curves_.PasteToCurveList(0);
  EXPECT_EQ(curves_.CurveCount(), 10);
  // The pasted items are copies, not the work list's own.
  EXPECT_NE(curves_.CurveList()[0].get(), curves_.CurveList()[3].get());
}

TEST_F(Curves, TablesStayOutOfTheDownloadListsWorkCopies) {
  curves_.ClearWorkList();
  curves_.CopyToWork(2);
  curves_.CopyToWork(0);
  EXPECT_EQ(Names(curves_.WorkList()), (Strings{"A", "T"}));
  // The paste skips the table without an error and still inserts the curve, so the work list's A,
  // T becomes just A in the download list.
  curves_.PasteToDownloadList(0);
  EXPECT_EQ(Names(curves_.DownloadList()), (Strings{"A"}));
  curves_.MoveToDownload(2, 1);
  // A refused table is reported by false and leaves the work list at two items.
  EXPECT_FALSE(curves_.CopyDownloadToWork(1));
  EXPECT_EQ(curves_.WorkCount(), 2);
  EXPECT_TRUE(curves_.CopyDownloadToWork(0));
  EXPECT_EQ(Names(curves_.WorkList()), (Strings{"A", "A", "T"}));
}

// A move past either end does nothing rather than raise or wrap around. From A, B, T, C, MoveUp(2)
// gives A, T, B, C and MoveDown(0) then gives T, A, B, C.
TEST_F(Curves, MoveUpAndDownStopAtTheEnds) {
  curves_.MoveUp(0);
  curves_.MoveDown(3);
  EXPECT_EQ(Names(curves_.CurveList()), (Strings{"A", "B", "T", "C"}));
  curves_.MoveUp(2);
  curves_.MoveDown(0);
  EXPECT_EQ(Names(curves_.CurveList()), (Strings{"T", "A", "B", "C"}));
  curves_.MoveToDownload(0, 0);
  curves_.MoveToDownload(0, 1);
  curves_.MoveDownloadUp(0);
  curves_.MoveDownloadDown(1);
  EXPECT_EQ(Names(curves_.DownloadList()), (Strings{"T", "A"}));
  curves_.MoveDownloadDown(0);
  EXPECT_EQ(Names(curves_.DownloadList()), (Strings{"A", "T"}));
  curves_.MoveDownloadUp(1);
  EXPECT_EQ(Names(curves_.DownloadList()), (Strings{"T", "A"}));
}

TEST_F(Curves, IndexesOutsideAListRaise) {
  EXPECT_THROW(curves_.GetItemName(4), EListError);
  EXPECT_THROW(curves_.DeleteItem(-1), EListError);
  // A target may equal the list's count, which appends, but not exceed it. The download list is
  // empty, so 1 is too far; the final count shows that the refused move did not lose the curve.
  EXPECT_THROW(curves_.MoveToDownload(0, 1), EListError);
  // Raises although this test has copied nothing to the work list.
  EXPECT_THROW(curves_.PasteToCurveList(5), EListError);
  EXPECT_THROW(curves_.GetDownloadItemName(0), EListError);
  EXPECT_EQ(curves_.CurveCount(), 4);
}

TEST_F(Curves, QueriesOfItems) {
  curves_.ReplaceItem(Named("R", {5, 6, 9}, 10), 0);
  curves_.SetSelected(2, true);
  curves_.SetSelected(0, true);
  EXPECT_TRUE(curves_.GetSelected(2));
  EXPECT_TRUE(curves_.GetSelected(0));
  EXPECT_FALSE(curves_.GetSelected(1));
  EXPECT_EQ(curves_.GetFirstPoint(0), 5);
  EXPECT_EQ(curves_.GetLastPoint(0), 9);
  EXPECT_EQ(curves_.GetItemTime(0), 10);
  // Three points span two intervals, so 10 ms / 2 = 5 ms. A single point has no interval, and -1
  // says so below.
  EXPECT_EQ(curves_.SampleInterval(0), 5);
  EXPECT_EQ(curves_.GetItemMotorType(0), MotorCorvak);
  curves_.ReplaceItem(Named("One", {1}), 1);
  EXPECT_EQ(curves_.SampleInterval(1), -1);
}

// The changed mark and entry number travel with the copy, while the header flags fall back to 0
// and the selection to false.
TEST(CurvesCopy, ACurveCopyTakesAllButTheSelectionAndTheFlags) {
  auto source = Named("Src", {1, 2, 3}, 50);
  source->SetEntryNumber(3);
  source->SetHeaderFlags(5);
  source->SetSelected(true);
  source->SetChanged(true);
  source->SetWizardType("Sine");
  source->SetStopAcc(8);
  TCurve target;
  TCurves::CopyItem(*source, target);
  test::ExpectSameCurve(target, *source);
  EXPECT_EQ(target.EntryNumber(), 3);
  EXPECT_TRUE(target.IsChanged());
  EXPECT_EQ(target.HeaderFlags(), 0);
  EXPECT_FALSE(target.Selected());
}

// The source's version 1 and input count 4 are not taken over; the copy has 2 and 16. Input 15
// survives nevertheless, although it lies beyond the source's count of 4.
TEST(CurvesCopy, ATableCopyKeepsTheDefaultVersionAndInputCount) {
  auto source = Table("Src");
  source->SetVersion(1);
  source->SetInputCount(4);
  source->SetColumnCount(2);
  source->SetStateCount(6);
  source->SetCell(1, 5, TMultiCell{3, 4, 5, 6});
  source->Headers().SetPort(1, 3);
  source->SetInput(15, 0x300);
  source->SetChanged(true);
  TCurves curves;
  curves.AddToCurveList(std::move(source));
  const auto copy = curves.DuplicateItem(0);
  const auto& table = dynamic_cast<const TMulti&>(*copy);
  EXPECT_EQ(table.Version(), 2);
  EXPECT_EQ(table.InputCount(), 16);
  EXPECT_EQ(table.ColumnCount(), 2);
  EXPECT_EQ(table.StateCount(), 6);
  EXPECT_EQ(table.GetCell(1, 5), (TMultiCell{3, 4, 5, 6}));
  EXPECT_EQ(table.Headers().GetPort(1), 3);
  EXPECT_EQ(table.GetInput(15), 0x300);
  EXPECT_TRUE(table.IsChanged());
}

TEST(CurvesJoin, AppendResampledRunsOnAcrossCurves) {
  TCurves curves;
  curves.AddToCurveList(Named("First", {0, 10, 20, 30, 40, 50}, 2.5));
  curves.AddToCurveList(Named("Second", {100, 200, 300, 400, 500, 600}, 2.5));
  TCurve joined;
  joined.ClearPoints();
  double carry = 0;
  // Six points over 2.5 ms lie 0.5 ms apart, so samples at 0, 1 and 2 ms pick 0, 20 and 40. The
  // next would fall at 3 ms, 0.5 ms past the end, and that rest is where the second curve starts.
  curves.AppendResampled(0, 1, carry, false, joined);
  EXPECT_DOUBLE_EQ(carry, 0.5);
  curves.AppendResampled(1, 1, carry, true, joined);
  // First at 0, 1, 2 ms; second at 0.5, 1.5, 2.5 ms.
  const std::vector<std::int32_t> expected{0, 20, 40, 200, 400, 600};
  ASSERT_EQ(joined.GetCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(joined.GetPoint(i), expected[i]) << i;
  // With the fourth argument true, carry comes back as -1 instead of a start for another curve.
  EXPECT_DOUBLE_EQ(carry, -1);
  EXPECT_THROW(curves.AppendResampled(0, 0, carry, false, joined), rtl::Exception);
}

TEST(CurvesImage, SizeOfTheCurveSection) {
  TCurves curves;
  // Even an empty download list needs 64 bytes. Each item adds a 32-byte entry and its data at two
  // bytes a word.
  EXPECT_EQ(curves.GetImageSize(), 64);
  curves.AddToCurveList(Named("Long", std::vector<std::int32_t>(1000, 0)));
  auto table = Table("T");
  table->SetColumnCount(2);
  curves.AddToCurveList(std::move(table));
  curves.MoveToDownload(0, 0);
  // The table is still in the curve list and does not count: 96 + 2000 = 2096. Once moved, it adds
  // its entry and 72 words, 2272 in all.
  EXPECT_EQ(curves.GetImageSize(), 3 * 32 + 2000);
  curves.MoveToDownload(0, 1);
  EXPECT_EQ(curves.GetImageSize(), 4 * 32 + 2000 + 2 * 72);
}

TEST(CurvesMessages, GoToTheCallbackWhenThereIsOne) {
  TCurves curves;
  // Without a callback the message is dropped, and it is not kept for one set later.
  curves.ShowMessage("nobody listens");
  std::vector<std::string> shown;
  curves.OnMessage = [&](const std::string& text) { shown.push_back(text); };
  curves.ShowMessage("Loading file...");
  EXPECT_EQ(shown, (Strings{"Loading file..."}));
}

}  // namespace
}  // namespace dalu::curves
