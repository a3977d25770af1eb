#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dalu::shell {

// The storage behind the value array and the multitrigger cell matrix: a
// ColCount x RowCount matrix kept row after row in one block, cell (col, row)
// being element col + row * ColCount. The block is sized in whole kilobytes,
// always strictly larger than the cells, and replaced only when that size
// changes; the first cells are carried over in storage order.
//
// No index is checked here: the arrays built on it check their arguments and
// word their own errors. Every shape change fills the cells it creates, so no
// stale cell is ever visible.
template <class Cell, std::size_t CellBytes = sizeof(Cell)>
class TCellMatrix {
public:
  TCellMatrix() : block_(CellsIn(CapacityFor(0, 0))) {}

  int ColCount() const { return cols_; }
  int RowCount() const { return rows_; }
  // Size of the block in bytes.
  std::int64_t Capacity() const { return capacity_; }

  static std::int64_t CapacityFor(int cols, int rows) {
    const std::int64_t bytes = std::int64_t{cols} * rows * std::int64_t{CellBytes};
    return (bytes / 1024 + 1) * 1024;
  }

  // Whether an index names a column (row), or with allowEnd also the
  // position after the last one.
  bool IsColIndex(int index, bool allowEnd) const {
    return index >= 0 && index < cols_ + (allowEnd ? 1 : 0);
  }
  bool IsRowIndex(int index, bool allowEnd) const {
    return index >= 0 && index < rows_ + (allowEnd ? 1 : 0);
  }

  Cell& At(int col, int row) { return block_[Offset(col, row, cols_)]; }
  const Cell& At(int col, int row) const { return block_[Offset(col, row, cols_)]; }

  void InsertCol(int index, const Cell& fill) {
    const int oldCols = cols_;
    Resize(cols_ + 1, rows_);
    // Backwards, so that no cell is overwritten before it has moved.
    for (int row = rows_ - 1; row >= 0; --row) {
      for (int col = oldCols - 1; col >= 0; --col) {
        const int to = col >= index ? col + 1 : col;
        block_[Offset(to, row, cols_)] = block_[Offset(col, row, oldCols)];
      }
    }
    FillCol(index, fill);
  }

  void DeleteCol(int index) {
    const int newCols = cols_ - 1;
    for (int row = 0; row < rows_; ++row) {
      for (int col = 0; col < cols_; ++col) {
        if (col == index) continue;
        const int to = col > index ? col - 1 : col;
        block_[Offset(to, row, newCols)] = block_[Offset(col, row, cols_)];
      }
    }
    Resize(newCols, rows_);
  }

  void InsertRow(int index, const Cell& fill) {
    Resize(cols_, rows_ + 1);
    for (int row = rows_ - 2; row >= index; --row) CopyRow(row, row + 1);
    FillRow(index, fill);
  }

  void DeleteRow(int index) {
    for (int row = index + 1; row < rows_; ++row) CopyRow(row, row - 1);
    Resize(cols_, rows_ - 1);
  }

  // The column at `from` ends at position `to`; the others keep their order.
  void MoveCol(int from, int to, const Cell& fill) {
    const int target = to >= from ? to + 1 : to;
    InsertCol(target, fill);
    const int source = to < from ? from + 1 : from;
    CopyCol(source, target);
    DeleteCol(source);
  }

  void MoveRow(int from, int to, const Cell& fill) {
    const int target = to >= from ? to + 1 : to;
    InsertRow(target, fill);
    const int source = to < from ? from + 1 : from;
    CopyRow(source, target);
    DeleteRow(source);
  }

  void CopyCol(int source, int destination) {
    for (int row = 0; row < rows_; ++row) At(destination, row) = At(source, row);
  }
  void CopyRow(int source, int destination) {
    for (int col = 0; col < cols_; ++col) At(col, destination) = At(col, source);
  }
  void FillCol(int col, const Cell& value) {
    for (int row = 0; row < rows_; ++row) At(col, row) = value;
  }
  void FillRow(int row, const Cell& value) {
    for (int col = 0; col < cols_; ++col) At(col, row) = value;
  }

  // Sets the dimensions, reallocating the block when its kilobyte size
  // changes. Cells beyond the carried-over ones must be filled by the caller.
  void Resize(int cols, int rows) {
    const std::int64_t capacity = CapacityFor(cols, rows);
    if (capacity != capacity_) {
      std::vector<Cell> fresh(CellsIn(capacity));
      const std::size_t kept = std::min(CellCount(cols_, rows_), CellCount(cols, rows));
      std::copy_n(block_.begin(), kept, fresh.begin());
      block_.swap(fresh);
      capacity_ = capacity;
    }
    cols_ = cols;
    rows_ = rows;
  }

private:
  static std::size_t Offset(int col, int row, int cols) {
    return static_cast<std::size_t>(col) +
           static_cast<std::size_t>(row) * static_cast<std::size_t>(cols);
  }
  static std::size_t CellCount(int cols, int rows) {
    return static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  }
  static std::size_t CellsIn(std::int64_t capacity) {
    return static_cast<std::size_t>(capacity) / CellBytes;
  }

  int cols_ = 0;
  int rows_ = 0;
  std::int64_t capacity_ = CapacityFor(0, 0);
  std::vector<Cell> block_;
};

}  // namespace dalu::shell
