/*
 * Puts bounds checks in front of the cell matrix and supplies the default cell for everything that
 * is added. Indexes are checked before the matrix is touched, so a bad one raises EMultiDataArray
 * and changes nothing. Inserts also accept the end position, while reads, writes, fills, copies
 * and deletes need an existing column or row.
 */
#include "curves/multi_data_array.h"

namespace dalu::curves {

namespace {

// Not all zero: Value2 is 2631 and Value3 is 42, so added cells need this fill.
const TMultiCell kDefaultCell{};

}  // namespace

void TMultiDataArray::CheckCol(int index, bool allowEnd) const {
  if (!cells_.IsColIndex(index, allowEnd)) throw EMultiDataArray("Col index out of bounds");
}

void TMultiDataArray::CheckRow(int index, bool allowEnd) const {
  if (!cells_.IsRowIndex(index, allowEnd)) throw EMultiDataArray("Row index out of bounds");
}

TMultiCell TMultiDataArray::GetCell(int col, int row) const {
  CheckCol(col, false);
  CheckRow(row, false);
  return cells_.At(col, row);
}

void TMultiDataArray::SetCell(int col, int row, const TMultiCell& cell) {
  CheckCol(col, false);
  CheckRow(row, false);
  cells_.At(col, row) = cell;
}

void TMultiDataArray::InsertCol(int index) {
  CheckCol(index, true);
  cells_.InsertCol(index, kDefaultCell);
}

void TMultiDataArray::InsertRow(int index) {
  CheckRow(index, true);
  cells_.InsertRow(index, kDefaultCell);
}

void TMultiDataArray::DeleteCol(int index) {
  CheckCol(index, false);
  cells_.DeleteCol(index);
}

void TMultiDataArray::DeleteRow(int index) {
  CheckRow(index, false);
  cells_.DeleteRow(index);
}

// The move inserts the new column at to + 1 when to >= from, which must be
// a valid insert position as well.
void TMultiDataArray::MoveCol(int from, int to) {
  CheckCol(from, false);
  CheckCol(to, true);
  // With three columns, to = 2 inserts at 3, the end, and passes; to = 3 would insert at 4 and
  // raises.
  CheckCol(to >= from ? to + 1 : to, true);
  cells_.MoveCol(from, to, kDefaultCell);
}

void TMultiDataArray::MoveRow(int from, int to) {
  CheckRow(from, false);
  CheckRow(to, true);
  CheckRow(to >= from ? to + 1 : to, true);
  cells_.MoveRow(from, to, kDefaultCell);
}

void TMultiDataArray::FillCol(int col, const TMultiCell& cell) {
  CheckCol(col, false);
  cells_.FillCol(col, cell);
}

void TMultiDataArray::FillRow(int row, const TMultiCell& cell) {
  CheckRow(row, false);
  cells_.FillRow(row, cell);
}

void TMultiDataArray::CopyCol(int source, int destination) {
  CheckCol(source, false);
  CheckCol(destination, false);
  cells_.CopyCol(source, destination);
}

void TMultiDataArray::CopyRow(int source, int destination) {
  CheckRow(source, false);
  CheckRow(destination, false);
  cells_.CopyRow(source, destination);
}

void TMultiDataArray::SetColCount(int count) {
  // Without this check a negative count would keep the second loop deleting after the last column
  // was gone.
  if (count < 0) throw EMultiDataArray("ColCount parameter negativ");
  while (ColCount() < count) cells_.InsertCol(ColCount(), kDefaultCell);
  while (ColCount() > count) cells_.DeleteCol(ColCount() - 1);
}

void TMultiDataArray::SetRowCount(int count) {
  if (count < 0) throw EMultiDataArray("RowCount parameter negativ");
  while (RowCount() < count) cells_.InsertRow(RowCount(), kDefaultCell);
  while (RowCount() > count) cells_.DeleteRow(RowCount() - 1);
}

void TMultiDataArray::SetSize(int cols, int rows) {
  if (cols < 0) throw EMultiDataArray("ColCount parameter negativ");
  if (rows < 0) throw EMultiDataArray("RowCount parameter negativ");
  // Read before Resize, which changes both counts.
  const int oldCells = ColCount() * RowCount();
  cells_.Resize(cols, rows);
  // Counts cells row by row and treats the first oldCells as carried over. Going from 2 x 2 to 3
  // columns by 2 rows, i runs over 4 and 5, so (1, 1) and (2, 1) become defaults. With no columns
  // the loop does not run, so nothing is divided by zero.
  for (int i = oldCells; i < cols * rows; ++i) cells_.At(i % cols, i / cols) = kDefaultCell;
}

}  // namespace dalu::curves
