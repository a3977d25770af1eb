#pragma once

#include <vector>

#include "platform/rtl/exception.h"

namespace dalu::curves {

class EHeadHandler : public rtl::Exception {
public:
  using Exception::Exception;
};

// The header of one drive column of a multitrigger table.
struct TColHeader {
  int Kind = 1;       // always 1
  int Port = 0;       // 0 not assigned, 1..4 drive A..D
  int DriveType = 0;  // motor type code, 0 = none

  // The header as one word of the controller image.
  int PackedWord() const { return Kind << 12 | Port << 8 | DriveType >> 8; }

  friend bool operator==(const TColHeader&, const TColHeader&) = default;
};

// The column headers of a table, one per column.
class TColHeadersList {
public:
  static TColHeader CopyHeader(const TColHeader& header) { return header; }

  int Count() const { return static_cast<int>(headers_.size()); }
  void Insert(int index, const TColHeader& header);
  void Delete(int index);
  void Move(int from, int to);
  void Clear() { headers_.clear(); }
  void Add(const TColHeader& header) { headers_.push_back(header); }

  const TColHeader& Get(int index) const;
  void SetKind(int index, int kind) { At(index).Kind = kind; }
  void SetPort(int index, int port) { At(index).Port = port; }
  void SetDriveType(int index, int driveType) { At(index).DriveType = driveType; }
  int GetPort(int index) const { return Get(index).Port; }
  int GetDriveType(int index) const { return Get(index).DriveType; }

  friend bool operator==(const TColHeadersList&, const TColHeadersList&) = default;

private:
  void Check(int index, bool allowEnd) const;
  TColHeader& At(int index);

  std::vector<TColHeader> headers_;
};

}  // namespace dalu::curves
