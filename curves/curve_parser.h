#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "curves/curve.h"
#include "curves/curve_error.h"
#include "curves/curve_rows.h"
#include "curves/curve_type.h"
#include "curves/multi.h"

namespace dalu::curves {

inline constexpr const char* ConvertQuestion =
    "The curve has too many points. Do you want to convert it?";

// What the drive allows, read once by the caller before a load.
struct TReadOptions {
  // The value of the drive's parameter 24 (0 when it has none).
  int tableFormat = 0;
  // The drive has parameter 0xC070: "VoiceCoil" is then its only motor type.
  bool voiceCoil = false;
  // Asks ConvertQuestion about a curve with more points than its time
  // allows; true converts it. Unset, such a curve is refused.
  std::function<bool()> askConvert;
};

// Reads the items of a curve text file one after the other. The first error
// recorded ends the reading of the file.
class TParse {
public:
  TParse(const T2DStrings& rows, TCurveError& errors, TReadOptions options);

  // Reads the item that starts at `line` into `item` and moves `line` to the
  // first line after it. Answers true when the item ended at a "$END" line
  // or when an error has been recorded. A "$END" line gives no item.
  bool ReadItem(int& line, std::unique_ptr<TCurveType>& item);
  // The point values from `line` on; true when stopped by "$END".
  bool ReadValues(TCurve& curve, int& line, double scale);
  void ReadWizard(TCurve& curve, int line);

  void AddError(const std::string& message, int line);
  void AddErrorNoLine(const std::string& message);

private:
  bool Ok() const { return errors_.Count() == 0; }
  std::string Cell(int column, int line) const { return rows_.Cell(column, line); }
  std::string Keyword(int line) const;
  std::string ReadName(int line);
  void ReadCurve(TCurve& curve, int& line, bool& endSeen);
  void ReadTable(TMulti& table, int& line, bool& endSeen);
  void ReadTableKeys(TMulti& table, int& line, int& columns, int& states);
  void ReadTableHeaders(TMulti& table, int& line);
  void ReadTableCells(TMulti& table, int& line);
  bool MotorTypeAllowed(int code) const;
  // An integer cell within [low, high], else "Bad data format".
  std::int32_t ReadInRange(int line, std::int32_t low, std::int32_t high);

  const T2DStrings& rows_;
  TCurveError& errors_;
  TReadOptions options_;
};

// Reads every item of a curve file's rows. The items are answered only when
// the whole file reads without error; else `errors` lists what was wrong and
// nothing is answered. A table number that is no integer raises EConvertError.
std::vector<std::unique_ptr<TCurveType>> ReadCurveItems(const T2DStrings& rows, TCurveError& errors,
                                                        const TReadOptions& options);

}  // namespace dalu::curves
