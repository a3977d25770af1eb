/*
 * Gives a new multitrigger table its starting inputs and cells, resizes it and counts its
 * controller words, with matrix and header list kept to one entry per column.
 */
#include "curves/multi.h"

#include <stdexcept>

#include "curves/drive_types.h"

namespace dalu::curves {

TMulti::TMulti()
    : inputs_{InputNoOperation,
              InputNextState,
              InputPreviousState,
              InputRepeatState,
              InputGotoState(0),
              InputGotoState(1),
              InputGotoState(2),
              InputGotoState(3),
              0,
              0,
              0,
              0,
              0,
              0,
              0,
              0} {
  // Four rows, so that the default inputs 4 to 7 (go to states 0 to 3) have states to reach.
  cells_.SetSize(1, 4);
  headers_.Add(TColHeader{1, 1, MotorCorvak});
}

int TMulti::GetMotorType() const {
  throw std::logic_error("a multitrigger table has no motor type");
}

// The image always carries all sixteen input words, whatever InputCount
// says, so the size counts them.
int TMulti::GetImageSize() const {
  // A new table with one column and four states gives 16 + 4 + 16 + 16 = 52 words.
  return InputEntries + 4 * ColumnCount() + 4 * ColumnCount() * StateCount() + 16;
}

void TMulti::SetStateCount(int count) { cells_.SetRowCount(count); }

void TMulti::SetColumnCount(int count) {
  // The matrix comes first: it raises on a negative count before a header is touched.
  cells_.SetColCount(count);
  while (headers_.Count() < count) headers_.Add(TColHeader{1, 0, 0});
  while (headers_.Count() > count) headers_.Delete(headers_.Count() - 1);
}

}  // namespace dalu::curves
