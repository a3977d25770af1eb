/*
 * Keeps an ordered list of numbered device names, shows it in list boxes and stores it as a block
 * of text lines. Access by index goes through CheckIndex, which throws EDevHandler before the
 * vector is touched. DisplayLine makes the text that both adding to and removing from a list box
 * search for, so a field renamed in between no longer matches its old entry. LoadFromText reads
 * back what SaveToText writes, line by line in the same order.
 */
#include "devicelink/device_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/rtl/numbers.h"
#include "platform/rtl/string_list.h"

namespace dalu::devicelink {
namespace {

constexpr const char* kBlockTag = "TDeviceList";
constexpr const char* kBlockVersion = "1";

// Decimal only: the block never holds "$" or "0x" numbers.
std::int32_t DecimalLine(rtl::TextFileReader& file) {
  const std::string line = file.NextLine();
  std::size_t digits = line.find_first_not_of(' ');
  if (digits != std::string::npos && (line[digits] == '-' || line[digits] == '+')) ++digits;
  // An empty or all-blank line leaves digits at npos and a lone sign leaves it at the end; both
  // fail this first test, which also keeps the iterator below in range. " -12" is accepted, "12 "
  // is not.
  const bool decimal = digits < line.size() &&
                       std::all_of(line.begin() + static_cast<std::ptrdiff_t>(digits), line.end(),
                                   [](unsigned char c) { return std::isdigit(c) != 0; });
  if (!decimal) throw rtl::EConvertError("'" + line + "' is not a valid integer value");
  return rtl::StrToInt(line);
}

}  // namespace

// Names pass through rtl::CutLine here and in SetName; the saved block gives a name exactly one
// line.
TDeviceField::TDeviceField(std::uint8_t number, std::string name)
    : number_(number), name_(rtl::CutLine(name)) {}

void TDeviceField::SetName(std::string name) { name_ = rtl::CutLine(name); }

std::string TDeviceField::DisplayLine() const {
  // Two digits and the terminating zero: an 8-bit number never needs more than "FF".
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", number_);
  return std::string(digits) + ": " + name_;
}

// The limit is exclusive. Insert passes Count() + 1, so that an index equal to Count() appends.
void TDeviceList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit) throw EDevHandler("index out of bounds");
}

const TDeviceField& TDeviceList::At(int index) const {
  CheckIndex(index, Count());
  return *fields_[index];
}

TDeviceField& TDeviceList::At(int index) {
  CheckIndex(index, Count());
  return *fields_[index];
}

void TDeviceList::Insert(int index, std::unique_ptr<TDeviceField> field) {
  CheckIndex(index, Count() + 1);
  fields_.insert(fields_.begin() + index, std::move(field));
}

void TDeviceList::Append(std::uint8_t number, std::string name) {
  fields_.push_back(std::make_unique<TDeviceField>(number, std::move(name)));
}

void TDeviceList::Delete(int index) {
  CheckIndex(index, Count());
  fields_.erase(fields_.begin() + index);
}

// The target index counts after the removal: moving 0 to 2 in A B C D gives B C A D.
void TDeviceList::Move(int from, int to) {
  CheckIndex(from, Count());
  CheckIndex(to, Count());
  // Taken out first, because erasing the slot would otherwise destroy the field with it.
  std::unique_ptr<TDeviceField> moving = std::move(fields_[from]);
  fields_.erase(fields_.begin() + from);
  fields_.insert(fields_.begin() + to, std::move(moving));
}

std::string TDeviceList::GetText(int index) const { return At(index).DisplayLine(); }

std::uint8_t TDeviceList::GetNumber(int index) const { return At(index).Number(); }

const std::string& TDeviceList::GetName(int index) const { return At(index).Name(); }

void TDeviceList::SetNumber(int index, std::uint8_t number) { At(index).SetNumber(number); }

void TDeviceList::SetName(int index, std::string name) { At(index).SetName(std::move(name)); }

void TDeviceList::AddNamesTo(ListBoxItems& listBox) const {
  listBox.SetSorted(true);
  for (const auto& field : fields_) {
    const std::string line = field->DisplayLine();
    // Equal lines are added once and the box is sorted, so a position in the box is not an index
    // into this list.
    if (listBox.IndexOf(line) < 0) listBox.Add(line);
  }
}

void TDeviceList::RemoveNamesFrom(ListBoxItems& listBox) const {
  for (const auto& field : fields_) {
    const std::string line = field->DisplayLine();
    // Searches again after each deletion because positions shift, and so removes every equal line,
    // whoever added it.
    for (int index = listBox.IndexOf(line); index >= 0; index = listBox.IndexOf(line))
      listBox.Delete(index);
  }
}

void TDeviceList::SaveToText(rtl::TextFileWriter& file) const {
  file.WriteLine(kBlockTag);
  file.WriteLine(kBlockVersion);
  file.WriteLine(std::to_string(fields_.size()));
  for (const auto& field : fields_) {
    // Saved in decimal, unlike the hexadecimal display: device 0x81 is written as 129.
    file.WriteLine(std::to_string(field->Number()));
    file.WriteLine(field->Name());
  }
}

// A number outside 0..255 is refused: cut to its low eight bits it would
// name another device without anyone noticing.
void TDeviceList::LoadFromText(rtl::TextFileReader& file) {
  // A wrong tag has used up one line of the file, a wrong version two; the caller's position has
  // moved by that much.
  if (file.NextLine() != kBlockTag) return;
  if (file.NextLine() != kBlockVersion) return;
  const std::int32_t count = DecimalLine(file);
  // A count of zero or below reads no fields. If a later line is refused, the fields appended
  // before it stay in the list.
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t number = DecimalLine(file);
    if (number < 0 || number > 255)
      throw rtl::EConvertError("'" + std::to_string(number) + "' is not a valid device number");
    Append(static_cast<std::uint8_t>(number), file.NextLine());
  }
}

}  // namespace dalu::devicelink
