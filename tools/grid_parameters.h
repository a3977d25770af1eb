#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/value_types.h"

namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::tools {

// One row of the parameter grid: a free entry with a name, a controller
// address, a value type code and an access letter ('R' read row, 'W' write
// row, ' ' neither). Only a valid row (address and type both valid) shows
// values and takes part in reading and writing. The value type object
// exists exactly while the type is valid.
class TParameterField {
public:
  TParameterField();
  // A copy makes a value type object of its own.
  TParameterField(const TParameterField& other);
  TParameterField& operator=(const TParameterField&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name);
  std::int32_t Address() const { return address_; }
  // "0020:1234" (the first ":" is optional) read as hexadecimal; a text that
  // does not read changes nothing.
  void SetAddressText(std::string_view text);
  // Eight hexadecimal digits with a ":" after the fourth; empty while the
  // address is not valid.
  std::string GetAddressText() const;
  // The first two characters in upper case; an unknown code leaves the type
  // invalid and the code empty.
  void SetTypeCode(std::string_view text);
  // Empty while the type is not valid.
  std::string GetTypeCode() const;
  char Access() const { return access_; }
  void SetAccess(char letter) { access_ = letter; }
  bool AddressValid() const { return addressValid_; }
  bool TypeValid() const { return typeValid_; }
  bool Skip() const { return skip_; }
  void SetSkip(bool skip) { skip_ = skip; }
  bool IsValid() const { return addressValid_ && typeValid_; }

  // This row becomes a copy of `source` two bytes further on: name, address
  // + 2, access letter, both valid flags and a value type of the same code.
  void CopyNextOf(const TParameterField& source);

  // The row's value type; a row without one takes no text (NotANumber) and
  // shows none (OutOfRange).
  TInputResult TextToValue(std::string_view text, std::int32_t& value) const;
  TShowResult ValueToText(std::int32_t value, std::string& text) const;

  // Six lines: name, address (signed decimal), type code, access letter,
  // address valid and type valid ("True" or "False"). A type counts as valid
  // only when its line says so and its code is known; an empty access line
  // reads as blank. An address line that is no number raises EConvertError.
  void SaveToText(rtl::TextFileWriter& file) const;
  void LoadFromText(rtl::TextFileReader& file);

private:
  std::string name_;
  std::int32_t address_ = 0;
  std::string typeCode_;
  char access_ = ' ';
  bool addressValid_ = false;
  bool typeValid_ = false;
  std::unique_ptr<TDataType> type_;
  bool skip_ = false;
};

// The rows of the parameter grid in row order. Every index is checked:
// EParHandler "parameter index out of bounds".
class TParameterList {
public:
  // A row became valid, or a valid row changed its address or type.
  std::function<void(int index)> OnChange;

  int Count() const { return static_cast<int>(fields_.size()); }
  // Valid: 0 to Count() - 1, and Count() when the end is allowed.
  void CheckIndex(int index, bool endAllowed) const;

  void Insert(int index, std::unique_ptr<TParameterField> field);
  void Delete(int index);
  // `to` may be Count(): the row goes to the end.
  void Move(int from, int to);
  // The target becomes the source two bytes further on (CopyNextOf).
  void CopyField(int source, int target);
  void CopyField(const TParameterField& source, int target);

  void SetName(int index, std::string_view name);
  void SetAddressText(int index, std::string_view text);
  void SetTypeCode(int index, std::string_view text);
  // Stored in upper case.
  void SetAccess(int index, char letter);
  void SetSkip(int index, bool skip);

  const TParameterField& Field(int index) const;
  const std::string& GetName(int index) const { return Field(index).Name(); }
  std::int32_t GetAddress(int index) const { return Field(index).Address(); }
  std::string GetAddressText(int index) const { return Field(index).GetAddressText(); }
  std::string GetTypeCode(int index) const { return Field(index).GetTypeCode(); }
  char GetAccess(int index) const { return Field(index).Access(); }
  bool GetSkip(int index) const { return Field(index).Skip(); }
  bool IsValid(int index) const { return Field(index).IsValid(); }

  TInputResult TextToValue(std::string_view text, int index, std::int32_t& value) const;
  TShowResult ValueToText(std::int32_t value, int index, std::string& text) const;

  // "TParameterList", "1", the count, then six lines a row. Loading a block
  // of another class or version stops after the line that differs; a count
  // of 0 or less keeps the rows; otherwise the rows read replace them, and
  // only once all of them have been read.
  void SaveToText(rtl::TextFileWriter& file) const;
  void LoadFromText(rtl::TextFileReader& file);

private:
  TParameterField& At(int index);
  // The change event, when the row is now valid.
  void Changed(int index);

  std::vector<std::unique_ptr<TParameterField>> fields_;
};

}  // namespace dalu::tools
