/*
 * Checks the table model without a form or a device: default values, image size, column headers,
 * the cell matrix, and the rules that choose a table version. Matrix cells are filled with marks
 * made from their row and column, so that after inserting, moving or deleting the marks tell where
 * a cell came from. Wrong indexes and negative counts are expected to throw with exact messages.
 */
#include "curves/multi.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "curves/drive_types.h"
#include "curves/table_version.h"

namespace dalu::curves {
namespace {

const TMultiCell kDefault{0, 0, 2631, 42};

// The fields get different contents, so a copy that mixes them up is noticed: 5 gives 5, 5, -5,
// 5000.
TMultiCell Marked(int n) { return TMultiCell{static_cast<std::int16_t>(n), n, -n, n * 1000}; }

// A matrix whose cell (col, row) is Marked(10 * row + col).
TMultiDataArray MarkedMatrix(int cols, int rows) {
  TMultiDataArray matrix;
  matrix.SetSize(cols, rows);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) matrix.SetCell(col, row, Marked(10 * row + col));
  }
  return matrix;
}

std::vector<int> RowMarks(const TMultiDataArray& matrix, int col) {
  std::vector<int> marks;
  for (int row = 0; row < matrix.RowCount(); ++row)
    marks.push_back(matrix.GetCell(col, row).Value1);
  return marks;
}

TEST(Multi, Defaults) {
  TMulti table;
  EXPECT_EQ(table.GetName(), "NewMultiTable");
  EXPECT_EQ(table.StateCount(), 4);
  EXPECT_EQ(table.ColumnCount(), 1);
  EXPECT_EQ(table.Version(), 2);
  EXPECT_EQ(table.InputCount(), 16);
  EXPECT_EQ(table.InputMask(), 15);
  EXPECT_EQ(table.TriggerMask(), 15);
  EXPECT_EQ(table.Headers().Count(), 1);
  EXPECT_EQ(table.Headers().Get(0), (TColHeader{1, 1, MotorCorvak}));
  for (int state = 0; state < 4; ++state) EXPECT_EQ(table.GetCell(0, state), kDefault);
  // Only the first eight are listed; the language sets the other eight to zero, which is also what
  // the table must hold.
  const std::int32_t inputs[16] = {0, 0x100, 0x200, 0x300, -256, -255, -254, -253};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(table.GetInput(i), inputs[i]) << i;
  EXPECT_TRUE(table.IsValid());
  EXPECT_THROW(table.GetMotorType(), std::logic_error);
}

TEST(Multi, ImageSizeCountsEveryColumn) {
  TMulti table;
  table.SetColumnCount(2);
  EXPECT_EQ(table.GetImageSize(), 16 + 8 + 32 + 16);
  EXPECT_EQ(table.GetCount(), table.GetImageSize());
}

TEST(Multi, ColumnCountGrowsAndShrinksHeaders) {
  TMulti table;
  table.SetCell(0, 1, Marked(5));
  table.SetColumnCount(3);
  EXPECT_EQ(table.ColumnCount(), 3);
  ASSERT_EQ(table.Headers().Count(), 3);
  EXPECT_EQ(table.Headers().Get(1), (TColHeader{1, 0, 0}));
  EXPECT_EQ(table.Headers().Get(2), (TColHeader{1, 0, 0}));
  for (int state = 0; state < 4; ++state) EXPECT_EQ(table.GetCell(2, state), kDefault);
  // Shrinking drops columns from the end, so column 0 keeps its port and its marked cell.
  table.SetColumnCount(1);
  EXPECT_EQ(table.Headers().Count(), 1);
  EXPECT_EQ(table.Headers().Get(0).Port, 1);
  EXPECT_EQ(table.GetCell(0, 1), Marked(5));
}

TEST(MultiDataArray, MoveRow) {
  TMultiDataArray matrix = MarkedMatrix(1, 4);
  // The target counts after the row has been taken out: without row 0 three rows are left, and
  // index 3 appends it.
  matrix.MoveRow(0, 3);
  EXPECT_EQ(RowMarks(matrix, 0), (std::vector<int>{10, 20, 30, 0}));
  matrix = MarkedMatrix(1, 4);
  matrix.MoveRow(3, 0);
  EXPECT_EQ(RowMarks(matrix, 0), (std::vector<int>{30, 0, 10, 20}));
  // The target may name the end only where the move can insert there.
  EXPECT_THROW(matrix.MoveRow(0, 4), EMultiDataArray);
  EXPECT_THROW(matrix.MoveRow(4, 0), EMultiDataArray);
}

TEST(MultiDataArray, ColumnOperationsKeepEveryRow) {
  TMultiDataArray matrix = MarkedMatrix(3, 2);
  // Row 1 starts as 10, 11, 12. The insert gives 10, default, 11, 12; the move gives default, 11,
  // 12, 10; the delete gives 11, 12, 10. CopyRow then takes the source first and puts row 1 onto
  // row 0.
  matrix.InsertCol(1);
  EXPECT_EQ(matrix.GetCell(1, 1), kDefault);
  EXPECT_EQ(matrix.GetCell(2, 1), Marked(11));
  matrix.MoveCol(0, 3);
  EXPECT_EQ(matrix.GetCell(0, 0), kDefault);
  EXPECT_EQ(matrix.GetCell(3, 1), Marked(10));
  matrix.DeleteCol(0);
  EXPECT_EQ(matrix.GetCell(0, 1), Marked(11));
  EXPECT_EQ(matrix.GetCell(1, 1), Marked(12));
  EXPECT_EQ(matrix.GetCell(2, 1), Marked(10));
  matrix.CopyRow(1, 0);
  matrix.FillCol(2, Marked(99));
  EXPECT_EQ(matrix.GetCell(0, 0), Marked(11));
  EXPECT_EQ(matrix.GetCell(2, 0), Marked(99));
}

TEST(MultiDataArray, Errors) {
  TMultiDataArray matrix = MarkedMatrix(2, 2);
  // Returns a text even when nothing is thrown, so a missing exception fails the comparison.
  auto message = [](auto call) {
    try {
      call();
    } catch (const EMultiDataArray& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { matrix.GetCell(2, 0); }), "Col index out of bounds");
  EXPECT_EQ(message([&] { matrix.SetCell(0, -1, kDefault); }), "Row index out of bounds");
  EXPECT_EQ(message([&] { matrix.InsertCol(3); }), "Col index out of bounds");
  EXPECT_EQ(message([&] { matrix.SetRowCount(-1); }), "RowCount parameter negativ");
  EXPECT_EQ(message([&] { matrix.SetColCount(-1); }), "ColCount parameter negativ");
}

// A cell counts 14 bytes. 8 * 64 of them fill 7168 bytes, exactly 7 * 1024, and still get 8192; 73
// cells take 1022 and bring the capacity back down to 1024.
TEST(MultiDataArray, Capacity) {
  TMultiDataArray matrix;
  EXPECT_EQ(matrix.Capacity(), 1024);
  matrix.SetSize(8, 64);  // 7168 bytes of cells
  EXPECT_EQ(matrix.Capacity(), 8192);
  matrix.SetSize(73, 1);  // 1022 bytes
  EXPECT_EQ(matrix.Capacity(), 1024);
}

TEST(ColHeadersList, EditsAndErrors) {
  TColHeadersList list;
  list.Insert(0, TColHeader{1, 1, 0x3000});
  list.Insert(1, TColHeader{1, 2, 0x1000});
  list.Insert(0, TColHeader{1, 3, 0x2000});
  // By port the list is now 3, 1, 2, and the move turns it into 1, 2, 3.
  list.Move(0, 2);
  EXPECT_EQ(list.GetPort(0), 1);
  EXPECT_EQ(list.GetPort(1), 2);
  EXPECT_EQ(list.GetPort(2), 3);
  list.SetDriveType(1, 0x2000);
  EXPECT_EQ(list.GetDriveType(1), 0x2000);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 2);
  // The first field gives the top digit and the port the next one; the 3 of the drive type 0x3000
  // moves down by eight bits.
  EXPECT_EQ(TColHeader({1, 2, 0x3000}).PackedWord(), 0x1230);
  // The plus turns each lambda into a plain function pointer, so the list has one element type.
  // Two headers are left, so 2 is past the last one for Delete and Move, and 3 is past the end for
  // Insert.
  for (auto call :
       {+[](TColHeadersList& l) { l.Insert(3, TColHeader{}); },
        +[](TColHeadersList& l) { l.Delete(2); }, +[](TColHeadersList& l) { l.Move(2, 0); }}) {
    try {
      call(list);
      ADD_FAILURE();
    } catch (const EHeadHandler& error) {
      EXPECT_STREQ(error.what(), "Parameter index out of bounds");
    }
  }
}

TEST(TableVersion, Rules) {
  // No value means that the version read and the table format give no version for that target.
  // Version 3 with format 4 gives 3 for a text file but nothing for flash.
  struct Case {
    int read, format;
    std::optional<int> text, flash;
  };
  const Case cases[] = {
      {0, 3, 1, 1},
      {0, 4, 2, 2},
      {0, 0, std::nullopt, 0},
      {1, 3, 1, 1},
      {1, 4, 2, 2},
      {1, 0, 1, 1},
      {2, 4, 2, 2},
      {2, 3, std::nullopt, std::nullopt},
      {2, 0, std::nullopt, 2},
      {3, 4, 3, std::nullopt},
      {3, 0, std::nullopt, std::nullopt},
      {4, 4, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextFileTableVersion(c.read, c.format), c.text) << c.read << " " << c.format;
    EXPECT_EQ(FlashTableVersion(c.read, c.format), c.flash) << c.read << " " << c.format;
  }
  EXPECT_EQ(WrittenTableVersion(2, 3), 1);
  EXPECT_EQ(WrittenTableVersion(2, 4), 2);
}

}  // namespace
}  // namespace dalu::curves
