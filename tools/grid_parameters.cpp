/*
 * Keeps the grid's parameter rows, turns their addresses, type codes and values into text and
 * back, and stores them as lines of a text file. The list checks an index, then hands the work to
 * the row at it; setting an address or a type may afterwards raise OnChange. SetTypeCode sets a
 * row's type object, code and valid flag together, and copying and loading then narrow the flag
 * and drop the object to match. Saving and loading must keep the same line order.
 */
#include "tools/grid_parameters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/rtl/numbers.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text_file.h"
#include "tools/data_grid_controller.h"
#include "tools/tool_errors.h"

namespace dalu::tools {
namespace {

constexpr const char* kBlockName = "TParameterList";
constexpr const char* kBlockVersion = "1";
constexpr const char* kDefaultTypeCode = "HX";

// Loading takes only the exact text "True" as true, so another spelling here would make saved rows
// load as invalid.
const char* BooleanText(bool value) { return value ? "True" : "False"; }

}  // namespace

TParameterField::TParameterField() { SetTypeCode(kDefaultTypeCode); }

// The type object is held by a unique_ptr and cannot be shared, so it is made anew from the code;
// a source without one gives a copy without one.
TParameterField::TParameterField(const TParameterField& other)
    : name_(other.name_),
      address_(other.address_),
      typeCode_(other.typeCode_),
      access_(other.access_),
      addressValid_(other.addressValid_),
      typeValid_(other.typeValid_),
      type_(other.type_ ? CreateDataType(other.typeCode_) : nullptr),
      skip_(other.skip_) {}

void TParameterField::SetName(std::string_view name) { name_ = rtl::CutLine(name); }

void TParameterField::SetAddressText(std::string_view text) {
  std::string digits(text);
  if (const std::size_t colon = digits.find(':'); colon != std::string::npos) digits.erase(colon, 1);
  // Without its colon and with "$" in front, "0020:1234" becomes "$00201234", which reads as the
  // address 2101812.
  const std::optional<std::int32_t> address = rtl::TryStrToInt("$" + digits);
  if (!address) return;
  address_ = *address;
  addressValid_ = true;
}

std::string TParameterField::GetAddressText() const {
  if (!addressValid_) return {};
  // Unsigned bits keep the shift free of sign extension: address -1 gives "FFFF:FFFF".
  const auto bits = static_cast<std::uint32_t>(address_);
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(bits >> 16), static_cast<unsigned>(bits & 0xFFFF));
  return text;
}

void TParameterField::SetTypeCode(std::string_view text) {
  std::string code(text.substr(0, 2));
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  type_ = CreateDataType(code);
  typeValid_ = type_ != nullptr;
  typeCode_ = typeValid_ ? code : std::string();
}

// After loading a row whose type line says "False", typeCode_ may still hold a code, so the flag
// decides.
std::string TParameterField::GetTypeCode() const { return typeValid_ ? typeCode_ : std::string(); }

void TParameterField::CopyNextOf(const TParameterField& source) {
  name_ = source.name_;
  // Addresses wrap as the 32-bit words they are.
  address_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(source.address_) + 2u);
  access_ = source.access_;
  addressValid_ = source.addressValid_;
  // SetTypeCode alone would make the type valid for any known code, so the source's flag is
  // applied after it. The skip mark is not copied.
  SetTypeCode(source.typeCode_);
  typeValid_ = source.typeValid_ && type_ != nullptr;
  if (!typeValid_) type_.reset();
}

TInputResult TParameterField::TextToValue(std::string_view text, std::int32_t& value) const {
  if (!type_) return TInputResult::NotANumber;
  return type_->TextToValue(text, value);
}

TShowResult TParameterField::ValueToText(std::int32_t value, std::string& text) const {
  text.clear();
  if (!type_) return TShowResult::OutOfRange;
  return type_->ValueToText(value, text, TDataGridController::kMaxTextLength);
}

void TParameterField::SaveToText(rtl::TextFileWriter& file) const {
  file.WriteLine(name_);
  file.WriteLine(std::to_string(address_));
  file.WriteLine(typeCode_);
  file.WriteLine(std::string(1, access_));
  file.WriteLine(BooleanText(addressValid_));
  file.WriteLine(BooleanText(typeValid_));
}

void TParameterField::LoadFromText(rtl::TextFileReader& file) {
  name_ = file.NextLine();
  address_ = rtl::StrToInt(file.NextLine());
  SetTypeCode(file.NextLine());
  const std::string access = file.NextLine();
  access_ = access.empty() ? ' ' : access.front();
  addressValid_ = file.NextLine() == "True";
  // A code this program does not know never makes a valid row: the row
  // would have no type to show its values with.
  typeValid_ = file.NextLine() == "True" && type_ != nullptr;
  if (!typeValid_) type_.reset();
}

void TParameterList::CheckIndex(int index, bool endAllowed) const {
  // With three rows, 0 to 2 pass, and 3 as well when the end is allowed.
  const int limit = endAllowed ? Count() + 1 : Count();
  if (index < 0 || index >= limit) throw EParHandler("parameter index out of bounds");
}

TParameterField& TParameterList::At(int index) {
  CheckIndex(index, false);
  return *fields_[static_cast<std::size_t>(index)];
}

const TParameterField& TParameterList::Field(int index) const {
  CheckIndex(index, false);
  return *fields_[static_cast<std::size_t>(index)];
}

void TParameterList::Insert(int index, std::unique_ptr<TParameterField> field) {
  CheckIndex(index, true);
  fields_.insert(fields_.begin() + index, std::move(field));
}

void TParameterList::Delete(int index) {
  CheckIndex(index, false);
  fields_.erase(fields_.begin() + index);
}

void TParameterList::Move(int from, int to) {
  CheckIndex(from, false);
  CheckIndex(to, true);
  // The row is taken out before it is inserted, so `to` is its final index. Of three rows, Move(0,
  // 3) finds Count() at 2 after the erase, and min turns 3 into 2, the end.
  std::unique_ptr<TParameterField> moving = std::move(fields_[static_cast<std::size_t>(from)]);
  fields_.erase(fields_.begin() + from);
  fields_.insert(fields_.begin() + std::min(to, Count()), std::move(moving));
}

void TParameterList::CopyField(int source, int target) {
  // Works on a copy, so source and target may be the same row, whose address then just grows by 2.
  const TParameterField copy = Field(source);
  CopyField(copy, target);
}

void TParameterList::CopyField(const TParameterField& source, int target) { At(target).CopyNextOf(source); }

void TParameterList::SetName(int index, std::string_view name) { At(index).SetName(name); }

void TParameterList::SetAddressText(int index, std::string_view text) {
  At(index).SetAddressText(text);
  Changed(index);
}

void TParameterList::SetTypeCode(int index, std::string_view text) {
  At(index).SetTypeCode(text);
  Changed(index);
}

void TParameterList::SetAccess(int index, char letter) {
  At(index).SetAccess(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
}

void TParameterList::SetSkip(int index, bool skip) { At(index).SetSkip(skip); }

// Looks only at whether the row is valid now, so a text that leaves a valid row unchanged raises
// the event too.
void TParameterList::Changed(int index) {
  if (OnChange && Field(index).IsValid()) OnChange(index);
}

TInputResult TParameterList::TextToValue(std::string_view text, int index, std::int32_t& value) const {
  return Field(index).TextToValue(text, value);
}

TShowResult TParameterList::ValueToText(std::int32_t value, int index, std::string& text) const {
  return Field(index).ValueToText(value, text);
}

void TParameterList::SaveToText(rtl::TextFileWriter& file) const {
  file.WriteLine(kBlockName);
  file.WriteLine(kBlockVersion);
  file.WriteLine(std::to_string(Count()));
  for (const auto& field : fields_) field->SaveToText(file);
}

void TParameterList::LoadFromText(rtl::TextFileReader& file) {
  if (file.NextLine() != kBlockName) return;
  if (file.NextLine() != kBlockVersion) return;
  const std::int32_t count = rtl::StrToInt(file.NextLine());
  if (count <= 0) return;
  // Rows gather here so that an EConvertError from a bad address line leaves the list as it was.
  // OnChange is not raised for loaded rows.
  std::vector<std::unique_ptr<TParameterField>> loaded;
  for (std::int32_t i = 0; i < count; ++i) {
    auto field = std::make_unique<TParameterField>();
    field->LoadFromText(file);
    loaded.push_back(std::move(field));
  }
  fields_ = std::move(loaded);
}

}  // namespace dalu::tools
