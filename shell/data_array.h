#pragma once

#include <cstdint>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "shell/cell_matrix.h"

namespace dalu::shell {

class EDataArray : public rtl::Exception {
public:
  using Exception::Exception;
};

// A growable matrix of signed 32-bit values with column and row insertion,
// deletion and moves, and a line-per-value text form. The parameter grid,
// the oscilloscope channels and the curve points keep their data in one.
// Both counts are 16-bit quantities: growing past 32767 is refused.
class TDataArray {
public:
  static constexpr int MaxCount = 32767;

  int ColCount() const { return cells_.ColCount(); }
  int RowCount() const { return cells_.RowCount(); }
  // Size of the cell block in bytes.
  std::int64_t Capacity() const { return cells_.Capacity(); }

  void InsertCol(int index);
  void InsertRow(int index);
  void DeleteCol(int index);
  void DeleteRow(int index);
  void MoveCol(int from, int to);
  void MoveRow(int from, int to);
  void CopyRow(int source, int destination);
  void FillCol(int col, std::int32_t value);
  void FillRow(int row, std::int32_t value);
  std::int32_t GetValue(int col, int row) const;
  void SetValue(int col, int row, std::int32_t value);
  void SetColCount(int count);
  void SetRowCount(int count);

  // The text form, one value per line inside a larger text file:
  // "TDataArray", the format version "1", ColCount, RowCount, then the cells
  // in storage order.
  void SaveToText(rtl::TextFileWriter& file) const;
  // Reads the text form; a block of another version is passed over after its
  // second line and leaves the array as it was. A load that fails (a line
  // that is no number, a count out of range) leaves the array as it was too.
  void LoadFromText(rtl::TextFileReader& file);

private:
  void CheckCol(int index, bool allowEnd) const;
  void CheckRow(int index, bool allowEnd) const;

  TCellMatrix<std::int32_t> cells_;
};

}  // namespace dalu::shell
