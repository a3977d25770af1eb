/*
 * Implements the script's basic values: nil, 32-bit integers, doubles, strings and names. The
 * CreateWith methods hand out autoreleased objects, while NewCopy gives the caller a reference of
 * its own. IsEqual first checks the other object's kind, so the integer 1 and the double 1.0 are
 * not equal.
 */
#include "script/values.h"

#include "script/collections.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"

namespace dalu::script {

std::string CutText(std::string text) {
  // Counts bytes: a text of 300 keeps its first 255, one of 255 stays whole.
  if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  return text;
}

TSLNil* TSLNil::Instance() {
  static TSLNil* nil = new TSLNil;  // held by the program, never freed
  return nil;
}

void TSLNil::EncodeWithCoder(TSLCoder& coder) const { coder.EncodeNil(); }

TSLLongint* TSLLongint::CreateWithLongint(std::int32_t value) { return MakeAutoreleased<TSLLongint>(value); }

// 2.5 becomes 2 and 3.5 becomes 4. When the conversion raises, the old value stays, as the
// assignment comes last.
void TSLLongint::SetDouble(double value) { value_ = rtl::Round(value); }

void TSLLongint::SetString(const std::string& text) { value_ = rtl::StrToInt(text); }

void TSLLongint::EncodeWithCoder(TSLCoder& coder) const { coder.EncodeLongint(value_); }

Ref<TSLObject> TSLLongint::NewCopy() const { return MakeRef<TSLLongint>(value_); }

bool TSLLongint::IsEqual(const TSLObject& other) const {
  const auto* number = As<TSLLongint>(&other);
  return number && number->value_ == value_;
}

TSLDouble* TSLDouble::CreateWithDouble(double value) { return MakeAutoreleased<TSLDouble>(value); }

// Drops the fraction, unlike TSLLongint::SetDouble: -2.7 gives -2 here but is stored there as -3.
std::int32_t TSLDouble::GetLongint() const { return rtl::Trunc(value_); }

std::string TSLDouble::GetString() const { return rtl::FloatToStr(value_); }

void TSLDouble::SetString(const std::string& text) { value_ = rtl::StrToFloat(text); }

void TSLDouble::EncodeWithCoder(TSLCoder& coder) const { coder.EncodeDouble(value_); }

Ref<TSLObject> TSLDouble::NewCopy() const { return MakeRef<TSLDouble>(value_); }

bool TSLDouble::IsEqual(const TSLObject& other) const {
  const auto* number = As<TSLDouble>(&other);
  // Compares exactly, without a tolerance; a NaN is not equal even to itself.
  return number && number->value_ == value_;
}

TSLString* TSLString::CreateWithString(const std::string& text) { return MakeAutoreleased<TSLString>(text); }

void TSLString::EncodeWithCoder(TSLCoder& coder) const { coder.EncodeString(text_); }

Ref<TSLObject> TSLString::NewCopy() const { return MakeRef<TSLString>(text_); }

bool TSLString::IsEqual(const TSLObject& other) const {
  const auto* string = As<TSLString>(&other);
  return string && string->text_ == text_;
}

TSLName::TSLName(std::string text, bool executable) {
  AddKind(kKind | kFlatKind);
  // Goes through SetText so that the key and the dot flag match the text from the start.
  SetText(std::move(text));
  SetExecutable(executable);
}

void TSLName::SetText(std::string text) {
  text_ = CutText(std::move(text));
  // The key and the dot flag come from the cut text, so a dot beyond the 255th character does not
  // count.
  key_ = UpperKey(text_);
  dotted_ = text_.find('.') != std::string::npos;
  // Forgets the context of the last resolution, which was made for the old text.
  resolvedIn_ = nullptr;
}

TSLName* TSLName::CreateWithString(const std::string& text) { return MakeAutoreleased<TSLName>(text); }

void TSLName::EncodeWithCoder(TSLCoder& coder) const { coder.EncodeName(text_, IsExecutable()); }

Ref<TSLObject> TSLName::NewCopy() const { return MakeRef<TSLName>(text_); }

bool TSLName::IsEqual(const TSLObject& other) const {
  const auto* name = As<TSLName>(&other);
  return name && name->text_ == text_;
}

}  // namespace dalu::script
