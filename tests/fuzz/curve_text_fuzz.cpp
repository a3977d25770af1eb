// The curve text reader on arbitrary file contents: it must refuse or read
// every input without crashing, and what it reads must obey the model's
// limits. The first byte chooses the drive's properties.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "curves/curve.h"
#include "curves/curve_parser.h"
#include "curves/curve_time.h"
#include "curves/multi.h"
#include "platform/rtl/exception.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckItem(const dalu::curves::TCurveType& item) {
  using namespace dalu::curves;
  if (const auto* curve = dynamic_cast<const TCurve*>(&item)) {
    Check(curve->GetCount() >= 2 && curve->GetCount() <= curve->MaxPointCount());
    Check(IsValidCurveTime(curve->Time()));
    for (int i = 0; i < curve->GetCount(); ++i)
      Check(curve->GetPoint(i) >= -32768 && curve->GetPoint(i) <= 32767);
    curve->PlayTime();
    return;
  }
  const auto& table = dynamic_cast<const TMulti&>(item);
  Check(table.ColumnCount() >= 1 && table.ColumnCount() <= 8);
  Check(table.StateCount() >= 1 && table.StateCount() <= 64);
  Check(table.InputCount() >= 0 && table.InputCount() <= TMulti::InputEntries);
  Check(table.Headers().Count() == table.ColumnCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalu::curves;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  TReadOptions options;
  options.tableFormat = choice & 7;
  options.voiceCoil = (choice & 8) != 0;
  const bool convert = (choice & 16) != 0;
  options.askConvert = [convert] { return convert; };
  try {
    const T2DStrings rows = T2DStrings::FromText(text);
    TCurveError errors;
    const auto items = ReadCurveItems(rows, errors, options);
    Check(items.empty() || errors.Count() == 0);
    for (const auto& item : items) CheckItem(*item);
  } catch (const dalu::rtl::EConvertError&) {
    // A table number that is no integer.
  }
  return 0;
}
