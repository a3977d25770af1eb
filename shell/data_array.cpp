/*
 * Puts argument checks and error texts in front of an unchecked cell matrix, and reads and writes
 * the matrix as text lines. Every public change validates its indexes and counts before it touches
 * the cells, so a refused call leaves the array unchanged. New cells are zero. Loading follows the
 * same rule by collecting all values before the shape changes.
 */
#include "shell/data_array.h"

#include <string>
#include <vector>

#include "platform/rtl/numbers.h"

namespace dalu::shell {

namespace {

void CheckCount(int count, const char* negative, const char* tooLarge) {
  if (count < 0) throw EDataArray(negative);
  if (count > TDataArray::MaxCount) throw EDataArray(tooLarge);
}

void CheckColCount(int count) {
  CheckCount(count, "ColCount parameter negativ", "ColCount too large");
}
void CheckRowCount(int count) {
  CheckCount(count, "RowCount parameter negativ", "RowCount too large");
}

constexpr const char* kTextHeader = "TDataArray";
constexpr const char* kTextVersion = "1";

}  // namespace

// allowEnd admits the position after the last column, which only an insertion may name: with 3
// columns, index 3 appends.
void TDataArray::CheckCol(int index, bool allowEnd) const {
  if (!cells_.IsColIndex(index, allowEnd)) throw EDataArray("col index out of bounds");
}

void TDataArray::CheckRow(int index, bool allowEnd) const {
  if (!cells_.IsRowIndex(index, allowEnd)) throw EDataArray("row index out of bounds");
}

void TDataArray::InsertCol(int index) {
  CheckCol(index, true);
  // The count is checked as it would be after the insertion, so an array of 32767 columns refuses
  // another.
  CheckColCount(ColCount() + 1);
  cells_.InsertCol(index, 0);
}

void TDataArray::InsertRow(int index) {
  CheckRow(index, true);
  CheckRowCount(RowCount() + 1);
  cells_.InsertRow(index, 0);
}

void TDataArray::DeleteCol(int index) {
  CheckCol(index, false);
  cells_.DeleteCol(index);
}

void TDataArray::DeleteRow(int index) {
  CheckRow(index, false);
  cells_.DeleteRow(index);
}

void TDataArray::MoveCol(int from, int to) {
  CheckCol(from, false);
  CheckCol(to, false);
  // The matrix inserts a column, copies into it and deletes the old one. Moving 0 to 2 in A B C D
  // gives A B C _ D, then B C A D. Moving 2 to 0 gives C A B D.
  cells_.MoveCol(from, to, 0);
}

void TDataArray::MoveRow(int from, int to) {
  CheckRow(from, false);
  CheckRow(to, false);
  cells_.MoveRow(from, to, 0);
}

void TDataArray::CopyRow(int source, int destination) {
  CheckRow(source, false);
  CheckRow(destination, false);
  cells_.CopyRow(source, destination);
}

void TDataArray::FillCol(int col, std::int32_t value) {
  CheckCol(col, false);
  cells_.FillCol(col, value);
}

void TDataArray::FillRow(int row, std::int32_t value) {
  CheckRow(row, false);
  cells_.FillRow(row, value);
}

std::int32_t TDataArray::GetValue(int col, int row) const {
  CheckCol(col, false);
  CheckRow(row, false);
  return cells_.At(col, row);
}

void TDataArray::SetValue(int col, int row, std::int32_t value) {
  CheckCol(col, false);
  CheckRow(row, false);
  cells_.At(col, row) = value;
}

// Works column by column because a wider row shifts every later cell in storage. A bare Resize of
// the rows 1 2 and 3 4 to three columns would put the 3 into the first row; inserting gives 1 2 0
// and 3 4 0.
void TDataArray::SetColCount(int count) {
  CheckColCount(count);
  while (ColCount() < count) cells_.InsertCol(ColCount(), 0);
  while (ColCount() > count) cells_.DeleteCol(ColCount() - 1);
}

void TDataArray::SetRowCount(int count) {
  CheckRowCount(count);
  while (RowCount() < count) cells_.InsertRow(RowCount(), 0);
  while (RowCount() > count) cells_.DeleteRow(RowCount() - 1);
}

void TDataArray::SaveToText(rtl::TextFileWriter& file) const {
  file.WriteLine(kTextHeader);
  file.WriteLine(kTextVersion);
  file.WriteLine(std::to_string(ColCount()));
  file.WriteLine(std::to_string(RowCount()));
  for (int row = 0; row < RowCount(); ++row) {
    for (int col = 0; col < ColCount(); ++col) file.WriteLine(std::to_string(cells_.At(col, row)));
  }
}

void TDataArray::LoadFromText(rtl::TextFileReader& file) {
  if (file.NextLine() != kTextHeader) throw EDataArray("file format error");
  // The reader is left at the third line, so the caller meets the rest of the block.
  if (file.NextLine() != kTextVersion) return;
  const int cols = rtl::StrToInt(file.NextLine());
  CheckColCount(cols);
  const int rows = rtl::StrToInt(file.NextLine());
  CheckRowCount(rows);
  // The values are read before the array takes the new shape, so that a bad
  // or short block neither half-fills the array nor reserves memory for
  // cells that the file does not hold.
  std::vector<std::int32_t> values;
  const std::int64_t count = std::int64_t{cols} * rows;
  for (std::int64_t i = 0; i < count; ++i) values.push_back(rtl::StrToInt(file.NextLine()));
  // Resize fills nothing itself; the loop below overwrites every cell, as there are exactly cols *
  // rows values.
  cells_.Resize(cols, rows);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Storage order back to column and row: with 3 columns, value 7 goes to column 1, row 2. With
    // no columns there are no values, so the division by cols is never reached.
    cells_.At(static_cast<int>(i % cols), static_cast<int>(i / cols)) = values[i];
  }
}

}  // namespace dalu::shell
