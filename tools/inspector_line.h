#pragma once

#include <cstdint>
#include <string>

namespace dalu::parameters {
class TParameter;
}

namespace dalu::tools {

// The pictures of the inspector's list lines, in the order of their bitmap
// names (TParameterView).
enum class TLineGlyph : std::uint8_t {
  Dir,
  RadioOn,
  RadioOff,
  SwitchOn,
  SwitchOff,
  RadioOnDim,
  RadioOffDim,
  SwitchOnDim,
  SwitchOffDim,
  Live,
  LiveDim,
  None,
};

// One line of an inspector list as it is painted: everything read from the
// controller beforehand, so that painting never waits for it.
struct TInspectorLine {
  enum class Kind : std::uint8_t { Folder, Value, Entry, Unexpected };
  Kind kind = Kind::Unexpected;
  std::string name;   // with the ":" of a value line
  std::string value;  // right-aligned; empty for folders and entries
  TLineGlyph glyph = TLineGlyph::None;
  bool grey = false;  // drawn in the grey-text colour
  bool operator==(const TInspectorLine&) const = default;
};

// Reads what the line of `parameter` shows (its value, its unit and, for a
// choice or a bit, its parent's value) and describes it.
TInspectorLine DescribeLine(parameters::TParameter& parameter);

// A raw value as the inspector shows it: value x scale to three decimals;
// a range end that is not exact to three decimals is rounded inwards, so
// that the shown limit can be entered again without a range error.
double FormatValue(double scale, double value, std::int32_t minimum, std::int32_t maximum);
// The lowest (upper false) or highest value that may be entered for a bound.
double InwardLimit(double scale, std::int32_t bound, bool upper);
// A number in the form "0.###", and read back.
std::string DecimalText(double value);
double ThreeDecimals(double value);

}  // namespace dalu::tools
