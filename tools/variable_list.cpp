/*
 * Keeps the oscilloscope variables in one vector, moves them to and from a line-based text block,
 * and judges the syntax of typed addresses. Edits pass through At, which checks the index before
 * handing out a writable entry; SetScale and HasAddress test the range themselves and do not
 * raise. Setting an address text leaves kind, value and bit text untouched, since these have
 * setters of their own. SaveToText and ReadField must agree line for line, because the block
 * carries no field labels.
 */
#include "tools/variable_list.h"

#include <optional>
#include <utility>

#include "platform/forms/prompts.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text_file.h"
#include "tools/tool_errors.h"

namespace dalu::tools {
namespace {

constexpr const char* kBlockName = "TVariableList";
constexpr const char* kBlockVersion = "1";
constexpr std::size_t kMaxTextLength = 255;
constexpr std::size_t kMaxAddressDigits = 8;
constexpr std::size_t kMaxIdDigits = 4;
constexpr int kHighestBit = 15;

std::string Short(std::string_view text) { return std::string(text.substr(0, kMaxTextLength)); }

// Plain comparisons do not depend on the locale and stay defined for negative char values, unlike
// isxdigit.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text, so callers that need at least one character test for that separately.
template <typename Test>
bool All(std::string_view text, Test test) {
  for (const char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

// The lines of a block; the end of the file inside a block is a wrong file.
class BlockLines {
public:
  // Keeps only a reference: the reader must outlive this object, and each line taken advances it
  // for the caller too.
  explicit BlockLines(rtl::TextFileReader& file) : file_(file) {}

  std::string Next() {
    std::string line;
    if (!file_.ReadLine(line)) throw ENoValidFile("Invalid file");
    return line;
  }
  // A number line; an empty one keeps `fallback`.
  std::int32_t Number(std::int32_t fallback) {
    const std::string line = Next();
    return line.empty() ? fallback : rtl::StrToInt(line);
  }

private:
  rtl::TextFileReader& file_;
};

bool NamesParameter(const TVariableField& field) { return field.kind == TVariableKind::Parameter; }

// Braced by order alone: kind has to be read before the unit and scale lines, as it decides
// whether they exist. A parameter takes six lines, any other kind eight.
TVariableField ReadField(BlockLines& lines) {
  TVariableField field;
  field.name = lines.Next();
  field.addressText = lines.Next();
  field.kind = static_cast<TVariableKind>(lines.Number(0));
  field.value = lines.Number(0);
  field.typeText = lines.Next();
  if (!NamesParameter(field)) {
    field.unitText = lines.Next();
    field.scaleText = lines.Next();
    // An empty scale line leaves scale at its initial 0.0, so a fresh variable loads back equal to
    // what was saved.
    if (!field.scaleText.empty()) field.scale = rtl::StrToFloat(field.scaleText);
  }
  field.bitText = lines.Next();
  return field;
}

}  // namespace

// With three variables, index 3 passes for Insert, where it appends, but raises for Delete and for
// field access.
void TVariableList::CheckIndex(int index, bool allowEnd) const {
  if (index < 0 || index > Count() || (index == Count() && !allowEnd))
    throw EParHandler("parameter index out of bounds");
}

// The reference holds only until the next Insert, Delete or load, which may move the entries.
TVariableField& TVariableList::At(int index) {
  CheckIndex(index, false);
  return fields_[static_cast<std::size_t>(index)];
}

const TVariableField& TVariableList::Field(int index) const {
  CheckIndex(index, false);
  return fields_[static_cast<std::size_t>(index)];
}

void TVariableList::Insert(int index, TVariableField field) {
  CheckIndex(index, true);
  fields_.insert(fields_.begin() + index, std::move(field));
}

void TVariableList::Delete(int index) {
  CheckIndex(index, false);
  fields_.erase(fields_.begin() + index);
}

void TVariableList::SetName(int index, std::string_view text) { At(index).name = Short(text); }
void TVariableList::SetAddressText(int index, std::string_view text) { At(index).addressText = Short(text); }
void TVariableList::SetBitText(int index, std::string_view text) { At(index).bitText = Short(text); }
void TVariableList::SetTypeText(int index, std::string_view text) { At(index).typeText = Short(text); }
void TVariableList::SetUnitText(int index, std::string_view text) { At(index).unitText = Short(text); }
void TVariableList::SetKind(int index, TVariableKind kind) { At(index).kind = kind; }
void TVariableList::SetValue(int index, std::int32_t value) { At(index).value = value; }

bool TVariableList::SetScaleText(int index, std::string_view text) {
  TVariableField& field = At(index);
  if (text.empty()) {
    field.scale = 1.0;
    field.scaleText.assign(1, '1');  // not = "1": GCC 12 warns wrongly (-Wrestrict) on that
    return true;
  }
  // Parsed before anything is assigned, so a rejected text leaves scale and scaleText matching
  // each other.
  const std::optional<double> scale = rtl::TryStrToFloat(text);
  if (!scale) {
    forms::Beep();
    return false;
  }
  field.scale = *scale;
  field.scaleText = Short(text);
  return true;
}

void TVariableList::SetScale(int index, double scale) {
  if (index < 0 || index >= Count()) return forms::Beep();
  fields_[static_cast<std::size_t>(index)].scale = scale;
}

// Only a bit variable's text is converted; other kinds may hold an empty one, which is no number.
int TVariableList::BitNumber(int index) const {
  const TVariableField& field = Field(index);
  return field.kind == TVariableKind::MemoryBit ? rtl::StrToInt(field.bitText) : 0;
}

bool TVariableList::HasAddress(int index) const {
  // The range tests must come first, as they guard the unchecked vector access.
  return index >= 0 && index < Count() && !fields_[static_cast<std::size_t>(index)].addressText.empty();
}

// The numeric scale is not written; ReadField computes it again from the scale text.
void TVariableList::SaveToText(rtl::TextFileWriter& file) const {
  file.WriteLine(kBlockName);
  file.WriteLine(kBlockVersion);
  file.WriteLine(std::to_string(Count()));
  for (const TVariableField& field : fields_) {
    file.WriteLine(field.name);
    file.WriteLine(field.addressText);
    file.WriteLine(std::to_string(static_cast<int>(field.kind)));
    file.WriteLine(std::to_string(field.value));
    file.WriteLine(field.typeText);
    if (!NamesParameter(field)) {
      file.WriteLine(field.unitText);
      file.WriteLine(field.scaleText);
    }
    file.WriteLine(field.bitText);
  }
}

void TVariableList::LoadFromText(rtl::TextFileReader& file) {
  BlockLines lines(file);
  if (lines.Next() != kBlockName) throw ENoValidFile("Invalid file");
  if (lines.Next() != kBlockVersion) return;
  const std::int32_t count = rtl::StrToInt(lines.Next());
  // A negative count would skip the loop below and replace the list with an empty one; 0 is valid
  // and does empty it.
  if (count < 0) throw ENoValidFile("Invalid file");
  // Read in full before the list is replaced, so that a broken file leaves
  // the user's variables alone.
  std::vector<TVariableField> loaded;
  // Nothing is reserved from count, so an overstated one ends in "Invalid file" at the end of the
  // file, not in a huge allocation.
  for (std::int32_t i = 0; i < count; ++i) loaded.push_back(ReadField(lines));
  fields_ = std::move(loaded);
}

// For example, "1F40" gives MemoryWord with 4 digits, "FD80.3" MemoryBit with 4, and "#C043"
// Parameter, whose digits is fixed at 1.
TAddressCheck CheckAddressText(std::string_view text) {
  constexpr TAddressCheck kInvalid{};
  if (text.empty()) return kInvalid;
  if (text.front() == '#') {
    const std::string_view id = text.substr(1);
    const bool valid = !id.empty() && id.size() <= kMaxIdDigits && All(id, IsHexDigit);
    return valid ? TAddressCheck{TVariableKind::Parameter, 1} : kInvalid;
  }
  // Lets several dots through; the bit test below rejects them, as in "1.2.", whose bit text "2."
  // is not all decimal digits.
  if (!All(text, [](char c) { return IsHexDigit(c) || c == '.'; })) return kInvalid;
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    return text.size() <= kMaxAddressDigits ? TAddressCheck{TVariableKind::MemoryWord, text.size()} : kInvalid;
  }
  // A bit needs an address before its dot.
  const std::string_view bit = text.substr(dot + 1);
  if (dot == 0 || dot > kMaxAddressDigits || bit.empty() || bit.size() > 2 || !All(bit, IsDecimalDigit))
    return kInvalid;
  // At most two decimal digits get here, so stoi cannot throw: "07" passes as 7, "16" is Invalid.
  if (std::stoi(std::string(bit)) > kHighestBit) return kInvalid;
  return TAddressCheck{TVariableKind::MemoryBit, dot};
}

}  // namespace dalu::tools
