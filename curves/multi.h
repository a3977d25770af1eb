#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "curves/col_headers.h"
#include "curves/curve_type.h"
#include "curves/multi_data_array.h"
#include "platform/rtl/string_list.h"

namespace dalu::curves {

// Input-table entry values; "go to state N" is N - 256.
inline constexpr std::int32_t InputNoOperation = 0;
inline constexpr std::int32_t InputNextState = 0x100;
inline constexpr std::int32_t InputPreviousState = 0x200;
inline constexpr std::int32_t InputRepeatState = 0x300;
inline constexpr std::int32_t InputGotoState(int state) { return state - 256; }

// A multitrigger table: a small state machine of drive commands. Every state
// holds one command cell per drive column; sixteen input entries tell what
// each combination of the four input signals does.
class TMulti : public TCurveType {
public:
  static constexpr int InputEntries = 16;

  TMulti();

  // A table has no motor type; asking for one is a programming error.
  int GetMotorType() const override;
  std::string GetName() const override { return name_; }
  bool IsValid() const override { return valid_; }
  int GetCount() const override { return GetImageSize(); }
  bool IsChanged() const override { return changed_; }
  void SetChanged(bool changed) override { changed_ = changed; }

  // Words of the table in the controller image.
  int GetImageSize() const;

  std::int32_t GetInput(int index) const { return inputs_.at(index); }
  void SetInput(int index, std::int32_t value) { inputs_.at(index) = value; }

  TMultiCell GetCell(int col, int state) const { return cells_.GetCell(col, state); }
  void SetCell(int col, int state, const TMultiCell& cell) { cells_.SetCell(col, state, cell); }

  // Rows of the matrix; new states hold default cells.
  void SetStateCount(int count);
  // Columns of the matrix and headers; new columns hold default cells and a
  // header without port and drive type.
  void SetColumnCount(int count);
  int StateCount() const { return cells_.RowCount(); }
  int ColumnCount() const { return cells_.ColCount(); }

  TMultiDataArray& Cells() { return cells_; }
  const TMultiDataArray& Cells() const { return cells_; }
  TColHeadersList& Headers() { return headers_; }
  const TColHeadersList& Headers() const { return headers_; }
  void CopyHeadersTo(TColHeadersList& list) const { list = headers_; }
  void CopyHeadersFrom(const TColHeadersList& list) { headers_ = list; }

  // Names are texts of at most 255 characters.
  void SetName(const std::string& name) { name_ = rtl::CutLine(name); }
  void SetValid(bool valid) { valid_ = valid; }
  bool Selected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }
  int EntryNumber() const { return entryNumber_; }
  void SetEntryNumber(int entry) { entryNumber_ = entry; }
  int Version() const { return version_; }
  void SetVersion(int version) { version_ = version; }
  int InputCount() const { return inputCount_; }
  void SetInputCount(int count) { inputCount_ = count; }
  int InputMask() const { return inputMask_; }
  void SetInputMask(int mask) { inputMask_ = mask; }
  int TriggerMask() const { return triggerMask_; }
  void SetTriggerMask(int mask) { triggerMask_ = mask; }

private:
  std::array<std::int32_t, InputEntries> inputs_;
  TMultiDataArray cells_;
  TColHeadersList headers_;
  bool changed_ = false;
  bool valid_ = true;
  bool selected_ = false;
  std::string name_ = "NewMultiTable";
  int entryNumber_ = 0;
  int version_ = 2;
  int inputCount_ = InputEntries;
  int inputMask_ = 15;
  int triggerMask_ = 15;
};

}  // namespace dalu::curves
