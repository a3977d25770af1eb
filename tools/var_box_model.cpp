/*
 * Supplies the variable grid's texts and turns typed cells into changes of the variable list. Grid
 * rows count from 1 below the header, list indexes from 0, so both cell methods subtract one.
 * SetCellText hands addresses and types to their own methods, because these may refuse the text
 * with a beep. The index of the last accepted edit is kept in lastEditedRow_, which refused edits
 * leave alone. "#" parameter addresses also need the device services, which may be nil.
 */
#include "tools/var_box_model.h"

#include <algorithm>
#include <cctype>

#include "parameters/device_services.h"
#include "parameters/parameter_const.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"

namespace dalu::tools {
namespace {

// The numbers are the grid's columns; column 0 has no entry and gets empty texts.
enum Column { kName = 1, kAddress = 2, kType = 3, kUnit = 4, kScale = 5 };

std::string UpperCase(std::string text) {
  // The unsigned char matters: toupper is undefined for negative char values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::int32_t HexNumber(const std::string& digits) { return rtl::StrToInt("$" + digits); }

// The type a parameter's node type gives its variable; empty: the type stays.
const char* TypeOfNode(std::uint16_t nodeType) {
  switch (nodeType) {
    case parameters::ntWord: return "UI";
    case parameters::ntSigned: return "SI";
    case parameters::ntBitSet: return "TBIT";
    default: return "";
  }
}

}  // namespace

// The list starts with one variable, so a new box has a row to edit.
TVarBoxModel::TVarBoxModel() { variables_.Insert(0); }

void TVarBoxModel::Ok() const {
  if (okCallback_) okCallback_();
}

TCellText TVarBoxModel::HeaderText(int col) const {
  switch (col) {
    case kName: return {"Name", 'L'};
    case kAddress: return {"Address", 'R'};
    case kType: return {"Type", 'L'};
    case kUnit: return {"Unit", 'C'};
    case kScale: return {"Scale", 'C'};
    default: return {};
  }
}

TCellText TVarBoxModel::CellText(int col, int row) const {
  const int index = row - 1;
  // The header row gives index -1 and, like a row past the list, an empty text instead of an
  // exception.
  if (index < 0 || index >= variables_.Count()) return {};
  const TVariableField& field = variables_.Field(index);
  const bool parameter = field.kind == TVariableKind::Parameter;
  switch (col) {
    case kName: return {field.name, 'L'};
    // Upper case is for display; the stored address keeps the letters as typed.
    case kAddress: return {UpperCase(field.addressText), 'R'};
    case kType: return {field.typeText, 'L'};
    // A parameter variable shows "--" here, while the texts stored in its field stay as they are.
    case kUnit: return {parameter ? "--" : field.unitText, 'C'};
    case kScale: return {parameter ? "--" : field.scaleText, 'C'};
    default: return {};
  }
}

void TVarBoxModel::SetCellText(const std::string& text, int col, int row) {
  const int index = row - 1;
  variables_.CheckIndex(index, false);
  switch (col) {
    case kName:
      // A parameter variable is named after its parameter.
      if (variables_.Kind(index) == TVariableKind::Parameter) return;
      variables_.SetName(index, text);
      break;
    case kAddress:
      // SetAddress and SetType set lastEditedRow_ themselves, since just they know whether the
      // text was accepted; returning here skips the assignment at the end.
      return SetAddress(index, text);
    case kType:
      return SetType(index, text);
    case kUnit:
      variables_.SetUnitText(index, text);
      break;
    case kScale:
      if (!variables_.SetScaleText(index, text)) return;
      break;
    default:
      return;
  }
  lastEditedRow_ = index;
}

void TVarBoxModel::SetAddress(int index, const std::string& text) {
  const TAddressCheck check = CheckAddressText(text);
  switch (check.kind) {
    case TVariableKind::MemoryWord:
    case TVariableKind::MemoryBit: {
      const bool bit = check.kind == TVariableKind::MemoryBit;
      variables_.SetKind(index, check.kind);
      variables_.SetAddressText(index, text);
      variables_.SetValue(index, HexNumber(text.substr(0, check.digits)));
      // With check.digits at 4, characters 0 to 3 are the address, character 4 is skipped and the
      // bit text starts at character 5. A plain word clears the bit text left from an earlier
      // address.
      variables_.SetBitText(index, bit ? text.substr(check.digits + 1) : "");
      if (bit) variables_.SetTypeText(index, "BIT");
      lastEditedRow_ = index;
      return;
    }
    case TVariableKind::Parameter:
      return SetParameter(index, text);
    default:
      // The variable is marked Invalid, but the refused text is not stored and the previous
      // address text stays.
      variables_.SetKind(index, TVariableKind::Invalid);
      return forms::Beep();
  }
}

void TVarBoxModel::SetParameter(int index, const std::string& text) {
  // Without services the lookup is skipped and the id ends as Invalid with a beep, like an unknown
  // one.
  parameters::TParameterFactory* factory = services_ != nullptr ? services_->Factory() : nullptr;
  // Skips the leading character and reads the rest as hexadecimal: "#10" is id 16.
  const auto id = static_cast<std::uint16_t>(HexNumber(text.substr(1)));
  parameters::TParameter* parameter = factory != nullptr ? factory->FindParameter(id) : nullptr;
  // An id the description lacks names nothing, as any other wrong text.
  if (parameter == nullptr) {
    variables_.SetKind(index, TVariableKind::Invalid);
    return forms::Beep();
  }
  variables_.SetKind(index, TVariableKind::Parameter);
  variables_.SetAddressText(index, text);
  variables_.SetValue(index, parameter->Id());
  // For other node types the name is empty and the variable keeps the type it had.
  if (const std::string type = TypeOfNode(parameter->NodeType()); !type.empty()) variables_.SetTypeText(index, type);
  variables_.SetName(index, parameter->Name());
  lastEditedRow_ = index;
}

void TVarBoxModel::SetType(int index, const std::string& text) {
  // A bit variable has its type fixed to BIT by SetAddress, so the edit is dropped without a beep.
  if (variables_.Kind(index) == TVariableKind::MemoryBit) return;
  const std::string type = UpperCase(text);
  // "ui" is accepted and stored as "UI". TBIT, which SetParameter can assign, is refused when
  // typed.
  if (type != "UI" && type != "SI" && type != "BIT") return forms::Beep();
  variables_.SetTypeText(index, type);
  lastEditedRow_ = index;
}

void TVarBoxModel::InsertVariable(int index) {
  // An index equal to the count is allowed and appends, which is how the Add button uses it.
  if (index < 0 || index > variables_.Count()) throw rtl::Exception("variable index out of bounds");
  variables_.Insert(index);
}

void TVarBoxModel::DeleteVariable(int index) {
  if (index < 0 || index > variables_.Count()) throw rtl::Exception("variable index out of bounds");
  variables_.Delete(index);
}

}  // namespace dalu::tools
