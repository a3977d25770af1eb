#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::tools {

// What a variable's address text names. The numbers are those of the
// variable files.
enum class TVariableKind : std::int16_t {
  None = 0,        // a new variable
  MemoryWord = 1,  // value: the word's address
  MemoryBit = 2,   // value: the word's address; the bit text names the bit
  Parameter = 3,   // value: the parameter id of the controller's description
  Invalid = 4,     // the address text names nothing
};

// One variable of the oscilloscope: a memory word, a bit of one, or a
// parameter by its id. Texts hold at most 255 characters.
struct TVariableField {
  std::string name;
  std::string addressText;  // as typed: 1F40, FD80.3, #C043
  std::string typeText;     // "UI", "SI", "BIT", "TBIT"
  std::string unitText;
  std::string scaleText;    // the scale as typed
  std::string bitText;      // the bit number of a bit address, as typed
  double scale = 0.0;
  TVariableKind kind = TVariableKind::None;
  std::int32_t value = 0;

  bool operator==(const TVariableField&) const = default;
};

// The variables of the variable box in display order, with the text block
// of the variable files (*.ova) and of the oscilloscope files. Every index
// is 0-based; a wrong one raises EParHandler "parameter index out of
// bounds".
class TVariableList {
public:
  int Count() const { return static_cast<int>(fields_.size()); }

  // Index may equal the count (append).
  void Insert(int index, TVariableField field = {});
  void Delete(int index);

  void SetName(int index, std::string_view text);
  void SetAddressText(int index, std::string_view text);
  void SetBitText(int index, std::string_view text);
  void SetTypeText(int index, std::string_view text);
  void SetUnitText(int index, std::string_view text);
  void SetKind(int index, TVariableKind kind);
  void SetValue(int index, std::int32_t value);
  // An empty text is the scale 1 ("1"); a text that is no number beeps,
  // changes nothing and answers false.
  bool SetScaleText(int index, std::string_view text);
  // The scale alone (the text stays); a wrong index beeps.
  void SetScale(int index, double scale);

  const TVariableField& Field(int index) const;
  const std::string& Name(int index) const { return Field(index).name; }
  const std::string& AddressText(int index) const { return Field(index).addressText; }
  const std::string& TypeText(int index) const { return Field(index).typeText; }
  const std::string& UnitText(int index) const { return Field(index).unitText; }
  const std::string& ScaleText(int index) const { return Field(index).scaleText; }
  const std::string& BitText(int index) const { return Field(index).bitText; }
  double Scale(int index) const { return Field(index).scale; }
  TVariableKind Kind(int index) const { return Field(index).kind; }
  std::int32_t Value(int index) const { return Field(index).value; }
  // The bit text as a number for a bit variable, else 0.
  int BitNumber(int index) const;
  // False for an index outside the list, else whether an address was typed.
  bool HasAddress(int index) const;

  // Raises unless 0 <= index < count, or index = count when allowEnd.
  void CheckIndex(int index, bool allowEnd) const;

  // "TVariableList", "1", the count, then per variable: name, address text,
  // kind, value, type, (not for a parameter:) unit and scale text, bit text.
  void SaveToText(rtl::TextFileWriter& file) const;
  // Reads such a block. Another first line raises ENoValidFile "Invalid
  // file"; another version is passed over after its second line. The list
  // changes only when the whole block was read: a block that ends early
  // ("Invalid file") or holds a bad number (the conversion error) leaves it
  // as it was.
  void LoadFromText(rtl::TextFileReader& file);

private:
  TVariableField& At(int index);

  std::vector<TVariableField> fields_;
};

// The syntax of an address text: what it names and, for a memory word or
// bit, how many address digits come first (the position of the dot, or the
// length).
struct TAddressCheck {
  TVariableKind kind = TVariableKind::Invalid;
  std::size_t digits = 0;
};
// A memory word is 1 to 8 hexadecimal digits (1F40); a bit one to eight
// digits, a dot and a bit number 0 to 15 of one or two decimal digits
// (FD80.3); a parameter "#" and one to four hexadecimal digits (#C043).
// Anything else is Invalid.
TAddressCheck CheckAddressText(std::string_view text);

}  // namespace dalu::tools
