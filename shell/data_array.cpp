#include "shell/data_array.h"

namespace dalu::shell {

namespace {

void CheckCount(int count, const char* negative, const char* tooLarge) {
  if (count < 0) throw EDataArray(negative);
  if (count > TDataArray::MaxCount) throw EDataArray(tooLarge);
}

void CheckColCount(int count) { CheckCount(count, "ColCount parameter negativ", "ColCount too large"); }
void CheckRowCount(int count) { CheckCount(count, "RowCount parameter negativ", "RowCount too large"); }

}  // namespace

void TDataArray::CheckCol(int index, bool allowEnd) const {
  const int end = allowEnd ? ColCount() : ColCount() - 1;
  if (index < 0 || index > end) throw EDataArray("col index out of bounds");
}

void TDataArray::CheckRow(int index, bool allowEnd) const {
  const int end = allowEnd ? RowCount() : RowCount() - 1;
  if (index < 0 || index > end) throw EDataArray("row index out of bounds");
}

void TDataArray::InsertCol(int index) {
  CheckCol(index, true);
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

}  // namespace dalu::shell
