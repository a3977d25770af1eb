/*
 * Turns a parameter into the line an inspector shows for it: kind, name, value text, glyph and
 * grey state. DescribeLine picks the kind by testing the parameter's properties in a fixed order,
 * and entries take their on or off state from the parent's value. Scaled numbers go through
 * FormatValue, which rounds to three decimals but keeps the two limits inside the true range.
 */
#include "tools/inspector_line.h"

#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"

namespace dalu::tools {

using parameters::TParameter;
using parameters::TParameterFactory;

namespace {

constexpr double kHalfStep = 0.0005;

// An offline configuration holds only the saveable values.
bool NotInFile(const TParameter& parameter) {
  return parameter.Factory().FactoryType() == TParameterFactory::ftFileValues && !parameter.IsSaveable();
}

std::string ScaledText(TParameter& parameter, double value) {
  std::string unit;
  double scale = 1.0;
  parameter.Factory().GetUnit(parameter, unit, 255, scale);
  return " " + rtl::FloatToStr(FormatValue(scale, value, parameter.MinLong(), parameter.MaxLong())) + " " + unit;
}

std::string DeviceValueText(TParameter& parameter) {
  // Tested before the node type, so a value the file does not hold is not read.
  if (NotInFile(parameter)) return "n.a.";
  switch (parameter.NodeType()) {
    case parameters::ntWord:
    case parameters::ntPlainWord: return ScaledText(parameter, parameter.GetWord());
    case parameters::ntSigned: return ScaledText(parameter, parameter.GetSigned());
    case parameters::ntText: return parameter.GetText();
    // A status word is shown as its number, as it is where it has no device
    // value of its own.
    case parameters::ntStatus: return std::to_string(parameter.GetWord());
    default: return "Type?";
  }
}

TInspectorLine ValueLine(TParameter& parameter) {
  TInspectorLine line{TInspectorLine::Kind::Value, parameter.Name() + ":", DeviceValueText(parameter),
                      TLineGlyph::None, false};
  if (parameter.IsStoredTwice()) line.glyph = parameter.IsReadOnly() ? TLineGlyph::LiveDim : TLineGlyph::Live;
  return line;
}

TInspectorLine EntryLine(TParameter& entry, bool on, bool dim, TLineGlyph onGlyph) {
  // The glyphs come in the order on, off, and their dim forms four later.
  int glyph = static_cast<int>(onGlyph) + (on ? 0 : 1) + (dim ? 4 : 0);
  return {TInspectorLine::Kind::Entry, entry.Name(), "", static_cast<TLineGlyph>(glyph), dim};
}

}  // namespace

TInspectorLine DescribeLine(TParameter& parameter) {
  const bool grey = parameter.IsReadOnly() && !parameter.IsFolder() && !parameter.IsSelectionEntry();
  TInspectorLine line;
  TParameter* parent = parameter.Factory().GetParameter(parameter.ParentIndex());
  if (parameter.IsFolder()) {
    line = {TInspectorLine::Kind::Folder, parameter.Name(), "", TLineGlyph::Dir, false};
  } else if (parameter.HasDeviceValue()) {
    line = ValueLine(parameter);
  } else if (parameter.IsSelectionEntry() && parent != nullptr) {
    // Returns at once, so the dim state taken from the parent is not overwritten by `grey` below.
    return EntryLine(parameter, parameter.GetWord() == parent->GetWord(), parent->IsReadOnly(),
                     TLineGlyph::RadioOn);
  } else if (parameter.IsBitEntry() && parent != nullptr) {
    const uint16_t bits = parameter.GetBits();
    // On only when the parent has all bits of the entry: bits 0x06 are off for a parent of 0x02
    // and on for 0x07.
    return EntryLine(parameter, (bits & parent->GetBits()) == bits, parameter.IsReadOnly(), TLineGlyph::SwitchOn);
  } else if (parameter.NodeType() == parameters::ntText) {
    line = {TInspectorLine::Kind::Value, parameter.Name() + ":", NotInFile(parameter) ? "n.a." : parameter.GetText(),
            TLineGlyph::None, false};
  } else if (parameter.NodeType() == parameters::ntStatus) {
    line = {TInspectorLine::Kind::Value, parameter.Name() + ":",
            NotInFile(parameter) ? "n.a." : std::to_string(parameter.GetWord()), TLineGlyph::None, false};
  } else {
    line = {TInspectorLine::Kind::Unexpected, "This should not happen", "", TLineGlyph::None, false};
  }
  // Set last, because the assignments above replace the whole line.
  line.grey = grey;
  return line;
}

double InwardLimit(double scale, std::int32_t bound, bool upper) {
  const double exact = bound * scale;
  if (ThreeDecimals(exact) == exact) return exact;
  // An upper limit of 1.2347 would round to 1.235, beyond the range; less the half step it gives
  // 1.234. A lower limit of 1.2342 gives 1.235 instead of 1.234.
  return ThreeDecimals(upper ? exact - kHalfStep : exact + kHalfStep);
}

double FormatValue(double scale, double value, std::int32_t minimum, std::int32_t maximum) {
  const double scaled = value * scale;
  const double rounded = ThreeDecimals(scaled);
  if (rounded == scaled) return rounded;
  // The limits are compared with the unscaled value; if both are equal, the rule for the minimum
  // applies.
  if (value == minimum) return InwardLimit(scale, minimum, false);
  if (value == maximum) return InwardLimit(scale, maximum, true);
  return rounded;
}

// Rounding by way of the text makes the result the very number that DecimalText shows.
double ThreeDecimals(double value) { return rtl::StrToFloat(DecimalText(value)); }

// Shows up to three decimals without trailing zeros: 1.5 stays "1.5" and 2 gives "2".
std::string DecimalText(double value) { return rtl::FormatFloat("0.###", value); }

}  // namespace dalu::tools
