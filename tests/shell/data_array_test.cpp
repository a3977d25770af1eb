/*
 * Checks TDataArray, a table of 32-bit integers addressed by column first and row second, in
 * memory and in its text form. Small tables filled with 1, 2, 3, ... go through one operation each
 * and are compared whole with the expected cells; refused calls must give the exact message and
 * leave the cells as they were. A long random run compares the array with a vector of rows after
 * each step. The text tests pass a block through one file in the program directory, which Saved
 * and Load both overwrite.
 */
#include "shell/data_array.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using Grid = std::vector<std::vector<std::int32_t>>;  // [row][col]

// Rows come first in the Grid while GetValue takes the column first. With no columns each row is
// an empty vector, so the row count still takes part in a comparison; with no rows the column
// count is lost.
Grid Cells(const TDataArray& array) {
  Grid grid(array.RowCount(), std::vector<std::int32_t>(array.ColCount()));
  for (int row = 0; row < array.RowCount(); ++row) {
    for (int col = 0; col < array.ColCount(); ++col) grid[row][col] = array.GetValue(col, row);
  }
  return grid;
}

// cols x rows array holding 1, 2, 3, ... in storage order.
TDataArray Counting(int cols, int rows) {
  TDataArray array;
  // Both counts are set before the cells, as SetValue refuses indices beyond them. Cell (col, row)
  // then gets row * cols + col + 1, so (2, 1) of three columns holds 6.
  array.SetColCount(cols);
  array.SetRowCount(rows);
  std::int32_t next = 1;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) array.SetValue(col, row, next++);
  }
  return array;
}

struct OperationCase {
  const char* name;
  void (*apply)(TDataArray&);
  Grid expected;
};

class DataArrayOperation : public testing::TestWithParam<OperationCase> {};

TEST_P(DataArrayOperation, OnThreeByTwo) {
  TDataArray array = Counting(3, 2);
  GetParam().apply(array);
  EXPECT_EQ(Cells(array), GetParam().expected);
}

// Inserting accepts the count itself as index, which appends. A move's second index is the place
// in the finished row: taking 1 out of 1 2 3 and putting it at 2 gives 2 3 1. CopyRow takes the
// source first and overwrites the target.
INSTANTIATE_TEST_SUITE_P(
    Table, DataArrayOperation,
    testing::Values(
        OperationCase{
            "InsertCol1", [](TDataArray& a) { a.InsertCol(1); }, {{1, 0, 2, 3}, {4, 0, 5, 6}}},
        OperationCase{
            "InsertColAtEnd", [](TDataArray& a) { a.InsertCol(3); }, {{1, 2, 3, 0}, {4, 5, 6, 0}}},
        OperationCase{
            "InsertRow0", [](TDataArray& a) { a.InsertRow(0); }, {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}},
        OperationCase{"InsertRowAtEnd",
                      [](TDataArray& a) { a.InsertRow(2); },
                      {{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}},
        OperationCase{"DeleteCol0", [](TDataArray& a) { a.DeleteCol(0); }, {{2, 3}, {5, 6}}},
        OperationCase{"DeleteCol2", [](TDataArray& a) { a.DeleteCol(2); }, {{1, 2}, {4, 5}}},
        OperationCase{"DeleteRow0", [](TDataArray& a) { a.DeleteRow(0); }, {{4, 5, 6}}},
        OperationCase{
            "MoveCol0To2", [](TDataArray& a) { a.MoveCol(0, 2); }, {{2, 3, 1}, {5, 6, 4}}},
        OperationCase{
            "MoveCol2To0", [](TDataArray& a) { a.MoveCol(2, 0); }, {{3, 1, 2}, {6, 4, 5}}},
        OperationCase{
            "MoveCol1To1", [](TDataArray& a) { a.MoveCol(1, 1); }, {{1, 2, 3}, {4, 5, 6}}},
        OperationCase{
            "MoveRow1To0", [](TDataArray& a) { a.MoveRow(1, 0); }, {{4, 5, 6}, {1, 2, 3}}},
        OperationCase{"CopyRow", [](TDataArray& a) { a.CopyRow(1, 0); }, {{4, 5, 6}, {4, 5, 6}}},
        OperationCase{"FillCol", [](TDataArray& a) { a.FillCol(1, -7); }, {{1, -7, 3}, {4, -7, 6}}},
        OperationCase{"FillRow", [](TDataArray& a) { a.FillRow(0, 9); }, {{9, 9, 9}, {4, 5, 6}}},
        OperationCase{"SetColCountGrows",
                      [](TDataArray& a) { a.SetColCount(4); },
                      {{1, 2, 3, 0}, {4, 5, 6, 0}}},
        OperationCase{"SetColCount0", [](TDataArray& a) { a.SetColCount(0); }, {{}, {}}},
        OperationCase{"SetRowCount1", [](TDataArray& a) { a.SetRowCount(1); }, {{1, 2, 3}}},
        OperationCase{"SetValue",
                      [](TDataArray& a) { a.SetValue(2, 1, INT32_MIN); },
                      {{1, 2, 3}, {4, 5, INT32_MIN}}}),
    [](const testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  void (*apply)(TDataArray&);
  const char* message;
};

class DataArrayError : public testing::TestWithParam<ErrorCase> {};

TEST_P(DataArrayError, IsRefusedAndChangesNothing) {
  TDataArray array = Counting(3, 2);
  try {
    GetParam().apply(array);
    // Reached only when nothing was thrown; FAIL returns from the test, so the comparison below is
    // skipped.
    FAIL() << "no error";
  } catch (const EDataArray& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
  EXPECT_EQ(Cells(array), Cells(Counting(3, 2)));
}

// Deleting, moving, reading and writing need an existing index, so the count itself is refused;
// inserting is refused below 0 and from count + 1 on. 32768 is one above the largest count. The
// messages are compared letter for letter, so a changed spelling fails here.
INSTANTIATE_TEST_SUITE_P(
    Table, DataArrayError,
    testing::Values(ErrorCase{"InsertColBeyondEnd", [](TDataArray& a) { a.InsertCol(4); },
                              "col index out of bounds"},
                    ErrorCase{"InsertColNegative", [](TDataArray& a) { a.InsertCol(-1); },
                              "col index out of bounds"},
                    ErrorCase{"DeleteColAtEnd", [](TDataArray& a) { a.DeleteCol(3); },
                              "col index out of bounds"},
                    ErrorCase{"MoveColToEnd", [](TDataArray& a) { a.MoveCol(0, 3); },
                              "col index out of bounds"},
                    ErrorCase{"GetValueCol", [](TDataArray& a) { a.GetValue(3, 0); },
                              "col index out of bounds"},
                    ErrorCase{"InsertRowBeyondEnd", [](TDataArray& a) { a.InsertRow(3); },
                              "row index out of bounds"},
                    ErrorCase{"DeleteRowAtEnd", [](TDataArray& a) { a.DeleteRow(2); },
                              "row index out of bounds"},
                    ErrorCase{"MoveRowFromEnd", [](TDataArray& a) { a.MoveRow(2, 0); },
                              "row index out of bounds"},
                    ErrorCase{"CopyRowTarget", [](TDataArray& a) { a.CopyRow(0, 2); },
                              "row index out of bounds"},
                    ErrorCase{"FillRow", [](TDataArray& a) { a.FillRow(-1, 0); },
                              "row index out of bounds"},
                    ErrorCase{"SetValueRow", [](TDataArray& a) { a.SetValue(0, 2, 1); },
                              "row index out of bounds"},
                    ErrorCase{"NegativeColCount", [](TDataArray& a) { a.SetColCount(-1); },
                              "ColCount parameter negativ"},
                    ErrorCase{"NegativeRowCount", [](TDataArray& a) { a.SetRowCount(-1); },
                              "RowCount parameter negativ"},
                    ErrorCase{"ColCountAbove16Bit", [](TDataArray& a) { a.SetColCount(32768); },
                              "ColCount too large"},
                    ErrorCase{"RowCountAbove16Bit", [](TDataArray& a) { a.SetRowCount(32768); },
                              "RowCount too large"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Capacity is in bytes at 4 per cell, rounded up past the need: 255 cells take 1020 and fit 1024,
// while 256 take exactly 1024 and already get 2048. An array without cells still holds 1024, and
// shrinking gives the space back.
TEST(DataArray, CapacityIsTheNextKilobyteAboveTheCells) {
  TDataArray array;
  EXPECT_EQ(array.Capacity(), 1024);
  array.SetColCount(1);
  array.SetRowCount(255);
  EXPECT_EQ(array.Capacity(), 1024);
  array.InsertRow(0);
  EXPECT_EQ(array.Capacity(), 2048);
  array.SetRowCount(0);
  EXPECT_EQ(array.Capacity(), 1024);
}

TEST(DataArray, RowCountStopsAt32767) {
  TDataArray array;
  array.SetColCount(1);
  array.SetRowCount(TDataArray::MaxCount);
  array.SetValue(0, TDataArray::MaxCount - 1, 42);
  EXPECT_THROW(array.InsertRow(0), EDataArray);
  EXPECT_EQ(array.RowCount(), TDataArray::MaxCount);
  EXPECT_EQ(array.GetValue(0, TDataArray::MaxCount - 1), 42);
}

// Column and row operations in random order, checked cell by cell against a
// plain vector-of-rows model.
TEST(DataArray, RandomOperationsMatchAPlainModel) {
  // A fixed seed repeats the same numbers on each run, so a reported step can be reproduced.
  std::mt19937 random(20261221);
  TDataArray array;
  Grid model;  // [row][col]
  // Kept apart, since a model without rows cannot tell its number of columns.
  int cols = 0;
  // Gives 0 to below - 1 and needs below to be at least 1, which is why the cases check for
  // missing rows or columns first.
  auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
  for (int step = 0; step < 4000; ++step) {
    const int rows = static_cast<int>(model.size());
    switch (pick(9)) {
      case 0: {
        const int at = pick(cols + 1);
        array.InsertCol(at);
        for (auto& row : model) row.insert(row.begin() + at, 0);
        ++cols;
        break;
      }
      case 1: {
        const int at = pick(rows + 1);
        array.InsertRow(at);
        model.insert(model.begin() + at, std::vector<std::int32_t>(cols, 0));
        break;
      }
      case 2:
        if (cols > 0) {
          const int at = pick(cols);
          array.DeleteCol(at);
          for (auto& row : model) row.erase(row.begin() + at);
          --cols;
        }
        break;
      case 3:
        if (rows > 0) {
          const int at = pick(rows);
          array.DeleteRow(at);
          model.erase(model.begin() + at);
        }
        break;
      case 4:
        if (cols > 0) {
          const int from = pick(cols), to = pick(cols);
          array.MoveCol(from, to);
          for (auto& row : model) {
            const std::int32_t moved = row[from];
            row.erase(row.begin() + from);
            // After the erase the row is one shorter, so the target can be its end; for 1 2 3
            // moved from 0 to 2, the 1 goes behind 2 3.
            row.insert(row.begin() + to, moved);
          }
        }
        break;
      case 5:
        if (rows > 0) {
          const int from = pick(rows), to = pick(rows);
          array.MoveRow(from, to);
          // A copy, because the erase destroys the row.
          const auto moved = model[from];
          model.erase(model.begin() + from);
          model.insert(model.begin() + to, moved);
        }
        break;
      case 6:
        if (rows > 0) {
          const int from = pick(rows), to = pick(rows);
          array.CopyRow(from, to);
          model[to] = model[from];
        }
        break;
      case 7: {
        // 0 to 11 columns: shrinking drops cells on the right, and growing again must show zeros
        // there, not the old values.
        const int newCols = pick(12);
        array.SetColCount(newCols);
        for (auto& row : model) row.resize(newCols, 0);
        cols = newCols;
        break;
      }
      default:
        if (rows > 0 && cols > 0) {
          const int col = pick(cols), row = pick(rows);
          const auto value = static_cast<std::int32_t>(random());
          array.SetValue(col, row, value);
          model[row][col] = value;
        }
        break;
    }
    // Each step compares all cells, so the table is kept from growing without end.
    if (model.size() > 300) {
      array.SetRowCount(100);
      model.resize(100, std::vector<std::int32_t>(cols, 0));
    }
    ASSERT_EQ(array.ColCount(), cols) << "step " << step;
    ASSERT_EQ(Cells(array), model) << "step " << step;
  }
}

std::string Saved(const TDataArray& array) {
  const auto path = test::ProgramDir() / "array.txt";
  rtl::TextFileWriter file(path);
  array.SaveToText(file);
  // Closed before reading, so that all lines have reached the file.
  file.Close();
  return test::ReadFile(path);
}

// Loads `text` into `array` and answers the line that follows the block.
std::string Load(TDataArray& array, const std::string& text) {
  const auto path = test::ProgramDir() / "array.txt";
  test::WriteFile(path, text);
  rtl::TextFileReader file(path);
  array.LoadFromText(file);
  std::string next;
  file.ReadLine(next);
  return next;
}

// The block is the class name, version 1, columns, rows, then the cells row by row, one per line.
// Reading "after" next shows that loading stops right behind the last cell.
TEST(DataArrayText, SavesAndLoadsBack) {
  const TDataArray array = Counting(3, 2);
  const std::string text = Saved(array);
  EXPECT_EQ(text, "TDataArray\r\n1\r\n3\r\n2\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  TDataArray loaded;
  EXPECT_EQ(Load(loaded, text + "after\r\n"), "after");
  EXPECT_EQ(Cells(loaded), Cells(array));
}

TEST(DataArrayText, NoColumnsWritesTheHeaderOnly) {
  TDataArray array = Counting(3, 2);
  array.SetColCount(0);
  EXPECT_EQ(array.RowCount(), 2);
  EXPECT_EQ(Saved(array), "TDataArray\r\n1\r\n0\r\n2\r\n");
}

// Name and version are read, then loading stops without an error: the 5 remains for the caller and
// the array keeps its cells. Bare LF line ends are accepted here.
TEST(DataArrayText, AnotherVersionIsPassedOverAfterItsSecondLine) {
  TDataArray array = Counting(2, 1);
  EXPECT_EQ(Load(array, "TDataArray\n2\n5\n"), "5");
  EXPECT_EQ(Cells(array), Cells(Counting(2, 1)));
}

// The name is compared with its case, and a fault in the third cell must not leave the first two
// written, so the new cells may replace the old only once the block is read in full. The 32767 x
// 32767 shape has one cell line; the next read gives an empty string and ends it.
TEST(DataArrayText, BadBlocksLeaveTheArrayAsItWas) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"TDataArrays\n1\n1\n1\n5\n", "file format error"},
      {"tdataarray\n1\n1\n1\n5\n", "file format error"},
      {"", "file format error"},
      {"TDataArray\n1\n-1\n1\n", "ColCount parameter negativ"},
      {"TDataArray\n1\n1\n40000\n", "RowCount too large"},
      {"TDataArray\n1\n2\n2\n1\n2\nx\n4\n", "'x' is not a valid integer value"},
      // A huge shape in a short file fails at the end of the file.
      {"TDataArray\n1\n32767\n32767\n1\n", "'' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    TDataArray array = Counting(2, 1);
    try {
      Load(array, c.text);
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const rtl::Exception& error) {
      EXPECT_STREQ(error.what(), c.message) << c.text;
    }
    EXPECT_EQ(Cells(array), Cells(Counting(2, 1))) << c.text;
  }
}

}  // namespace
}  // namespace dalu::shell
