/*
 * Reads and edits a table's column headers by index. The methods here pass their index through one
 * check first, so a bad index raises EHeadHandler before the vector is touched.
 */
#include "curves/col_headers.h"

namespace dalu::curves {

void TColHeadersList::Check(int index, bool allowEnd) const {
  const int end = allowEnd ? Count() : Count() - 1;
  if (index < 0 || index > end) throw EHeadHandler("Parameter index out of bounds");
}

void TColHeadersList::Insert(int index, const TColHeader& header) {
  Check(index, true);
  headers_.insert(headers_.begin() + index, header);
}

void TColHeadersList::Delete(int index) {
  Check(index, false);
  headers_.erase(headers_.begin() + index);
}

void TColHeadersList::Move(int from, int to) {
  Check(from, false);
  Check(to, true);
  const TColHeader moved = headers_[from];
  headers_.erase(headers_.begin() + from);
  // The target counts positions after the removal: with three headers, Move(0, 3) is cut to 2 and
  // puts the first one last.
  headers_.insert(headers_.begin() + std::min(to, Count()), moved);
}

const TColHeader& TColHeadersList::Get(int index) const {
  Check(index, false);
  return headers_[index];
}

TColHeader& TColHeadersList::At(int index) {
  Check(index, false);
  return headers_[index];
}

}  // namespace dalu::curves
