/*
 * Builds the text of one print line: the parameter's name first, then a value text that depends on
 * its kind. ParameterLineText tests the kinds in a fixed order and the first match decides. The
 * helpers above it fetch the value, the unit or the chosen entry through the parameter and its
 * factory, and keep nothing between calls.
 */
#include "tools/parameter_line_text.h"

#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/float_format.h"

namespace dalu::tools {

using parameters::TParameter;
using parameters::TParameterFactory;

namespace {

// A configuration file holds only the saveable values.
bool NotInFile(const TParameter& parameter) {
  return parameter.Factory().FactoryType() == TParameterFactory::ftFileValues &&
         !parameter.IsSaveable();
}

// The format keeps at most three decimals and drops trailing zeros: a raw 1250 with a scale of
// 0.01 gives "12.5" before the unit.
std::string ScaledText(TParameter& parameter, double value) {
  std::string unit;
  double scale = 1.0;
  parameter.Factory().GetUnit(parameter, unit, 255, scale);
  return rtl::FormatFloat("0.###", value * scale) + " " + unit;
}

std::string DeviceValueText(TParameter& parameter) {
  // Tested before the switch, so that a value the file does not hold is not read at all.
  if (NotInFile(parameter)) return "n.a.";
  switch (parameter.NodeType()) {
    case parameters::ntWord:
    case parameters::ntPlainWord: return ScaledText(parameter, parameter.GetWord());
    case parameters::ntSigned: return ScaledText(parameter, parameter.GetSigned());
    case parameters::ntText: return parameter.GetText();
    default: return "Type?";
  }
}

std::string ChoiceText(TParameter& selection) {
  const TParameter* chosen = selection.Factory().SelectedEntry(selection);
  return chosen == nullptr ? "Invalid selection" : chosen->Name();
}

std::string SwitchText(TParameter& bit) {
  TParameter* bitSet = bit.Factory().GetParameter(bit.ParentIndex());
  const uint16_t bits = bit.GetBits();
  // Every bit of the entry must be set in its parent: with bits 0x06, a parent of 0x02 is "Off"
  // and 0x07 is "On". Without a parent the result is "Off".
  return bitSet != nullptr && (bits & bitSet->GetBits()) == bits ? "On" : "Off";
}

}  // namespace

std::string ParameterLineText(TParameter& parameter) {
  const std::string& name = parameter.Name();
  // A folder with a device value falls through to the tests below, so a selection shows its chosen
  // name instead of a number.
  if (parameter.HasDeviceValue() && !parameter.IsFolder()) {
    return name + ": " + DeviceValueText(parameter);
  }
  if (parameter.IsSelection()) return name + ": " + ChoiceText(parameter);
  if (parameter.IsBitSet()) return name + ":";
  if (parameter.IsBitEntry()) return name + ": " + SwitchText(parameter);
  if (parameter.NodeType() == parameters::ntText) {
    return name + ": " + (NotInFile(parameter) ? "n.a." : parameter.GetText());
  }
  if (parameter.NodeType() == parameters::ntStatus) {
    return name + ": " + (NotInFile(parameter) ? "n.a." : std::to_string(parameter.GetWord()));
  }
  return name;
}

}  // namespace dalu::tools
