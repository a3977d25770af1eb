#pragma once

#include <cstdint>

#include "platform/rtl/exception.h"
#include "shell/cell_matrix.h"

namespace dalu::curves {

class EMultiDataArray : public rtl::Exception {
public:
  using Exception::Exception;
};

// One drive command of a multitrigger state; packed into 14 bytes where the
// matrix block is sized.
struct TMultiCell {
  std::int16_t Command = 0;
  std::int32_t Value1 = 0;
  std::int32_t Value2 = 2631;
  std::int32_t Value3 = 42;

  friend bool operator==(const TMultiCell&, const TMultiCell&) = default;
};

inline constexpr std::size_t MultiCellBytes = 14;

// The cell matrix of a multitrigger table: one row per state, one column per
// drive column. New columns and rows hold default cells.
class TMultiDataArray {
public:
  int ColCount() const { return cells_.ColCount(); }
  int RowCount() const { return cells_.RowCount(); }
  std::int64_t Capacity() const { return cells_.Capacity(); }

  void CheckCol(int index, bool allowEnd) const;
  void CheckRow(int index, bool allowEnd) const;

  TMultiCell GetCell(int col, int row) const;
  void SetCell(int col, int row, const TMultiCell& cell);
  void InsertCol(int index);
  void InsertRow(int index);
  void DeleteCol(int index);
  void DeleteRow(int index);
  void MoveCol(int from, int to);
  void MoveRow(int from, int to);
  void FillCol(int col, const TMultiCell& cell);
  void FillRow(int row, const TMultiCell& cell);
  void CopyCol(int source, int destination);
  void CopyRow(int source, int destination);
  void SetColCount(int count);
  void SetRowCount(int count);
  // Sets the dimensions; cells beyond the carried-over ones are default cells.
  void SetSize(int cols, int rows);

private:
  shell::TCellMatrix<TMultiCell, MultiCellBytes> cells_;
};

}  // namespace dalu::curves
