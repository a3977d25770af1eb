#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/list_box.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"

namespace dalu::devicelink {

class EDevHandler : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// One device: its device index and the name its controller gave.
class TDeviceField {
public:
  TDeviceField(std::uint8_t number, std::string name);

  std::uint8_t Number() const { return number_; }
  const std::string& Name() const { return name_; }
  void SetNumber(std::uint8_t number) { number_ = number; }
  void SetName(std::string name);
  // "81: name": the number as two upper-case hexadecimal digits.
  std::string DisplayLine() const;

private:
  std::uint8_t number_;
  std::string name_;
};

// An ordered list of devices. The device interface fills one with the nodes
// the server named; the parameter grid keeps one in its grid file.
class TDeviceList {
public:
  int Count() const { return static_cast<int>(fields_.size()); }
  void Insert(int index, std::unique_ptr<TDeviceField> field);
  void Append(std::uint8_t number, std::string name);
  void Delete(int index);
  void Move(int from, int to);
  void Clear() { fields_.clear(); }

  std::string GetText(int index) const;
  std::uint8_t GetNumber(int index) const;
  const std::string& GetName(int index) const;
  void SetNumber(int index, std::uint8_t number);
  void SetName(int index, std::string name);

  void AddNamesTo(ListBoxItems& listBox) const;
  void RemoveNamesFrom(ListBoxItems& listBox) const;

  // The text block "TDeviceList", version 1, count, then number and name of
  // each field, one value a line, inside a text file whose position the
  // caller manages. Loading appends; a wrong header or version reads
  // nothing more and is no error; a number outside 0..255 raises
  // EConvertError.
  void SaveToText(rtl::TextFileWriter& file) const;
  void LoadFromText(rtl::TextFileReader& file);

private:
  void CheckIndex(int index, int limit) const;
  const TDeviceField& At(int index) const;
  TDeviceField& At(int index);

  std::vector<std::unique_ptr<TDeviceField>> fields_;
};

}  // namespace dalu::devicelink
