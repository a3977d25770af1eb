// Configuration file value blocks and copy-and-paste lines of a factory.

#include <algorithm>
#include <iterator>
#include <string>

#include "parameters/configuration_file.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"

namespace dalu::parameters {
namespace {

constexpr uint16_t kNoId = 0xFFFF;
constexpr int kValueBlockVersion = 2;
// Refused by a version-1 value block even with a converter.
constexpr uint16_t kVersion1RefusedId = 0x8019;

uint16_t WordOf(const std::string& text) { return static_cast<uint16_t>(rtl::StrToInt(text)); }

// Values that no level may write (identification texts, say) are passed
// over without counting: they describe the source controller.
bool WritableAtSomeLevel(const TParameter& parameter) {
  return (parameter.Flags() & kAnyWrite) != 0;
}

bool IsPassword(const TParameter& parameter) {
  return std::ranges::find(kPasswordIds, parameter.Id()) != std::end(kPasswordIds);
}

}  // namespace

uint16_t TParameterFactory::TranslateId(uint16_t id) const {
  if (translateMask_ == 0 || (id & translateMask_) != translateMatch_) return id;
  return static_cast<uint16_t>((translateReplace_ & translateMask_) | (id & ~translateMask_));
}

// A file carries every saveable value whatever the level, so that a clone
// of a controller is whole; the import's write mask keeps a level from
// changing what it may not. A password would give its level away, so it
// goes only into the files of a level that may read it.
bool TParameterFactory::Exported(TParameter& parameter) const {
  if (!parameter.HasDeviceValue() || !parameter.IsSaveable() ||
      (parameter.Id() & exportIdMask_) != exportIdValue_)
    return false;
  return !IsPassword(parameter) || (parameter.Flags() & services_.ReadMask()) != 0;
}

std::string TParameterFactory::ValueLine(TParameter& parameter) {
  const std::string id = std::to_string(parameter.Id()) + ",";
  switch (parameter.NodeType()) {
    case ntWord:
    case ntPlainWord:
      return id + std::to_string(parameter.GetWord());
    case ntSigned:
      return id + std::to_string(parameter.GetSigned());
    case ntText:
      return id + parameter.GetText();
    case ntBitSet:
      return id + std::to_string(parameter.GetBits());
    default:
      return id;
  }
}

void TParameterFactory::WriteValues(rtl::TextFileWriter& file) {
  file.WriteLine(kClassName);
  file.WriteLine(std::to_string(kValueBlockVersion));
  size_t nextFile = 0;
  for (int i = 0; i < Count(); ++i) {
    while (nextFile < loadedFiles_.size() && loadedFiles_[nextFile].firstParameter < i) ++nextFile;
    for (; nextFile < loadedFiles_.size() && loadedFiles_[nextFile].firstParameter == i; ++nextFile)
      file.WriteLine(loadedFiles_[nextFile].name);
    TParameter& parameter = *GetParameter(i);
    if (!Exported(parameter)) continue;
    const std::string line = ValueLine(parameter);
    const size_t comma = line.find(',');
    file.WriteLine(line.substr(0, comma));
    file.WriteLine(line.substr(comma + 1));
  }
}

void TParameterFactory::ReadValue(TParameter& parameter, TConfigReader& file) {
  if (!parameter.HasDeviceValue()) throw rtl::Exception("Wrong node type");
  switch (parameter.NodeType()) {
    case ntWord:
    case ntPlainWord:
      parameter.SetWord(WordOf(file.NextLine()));
      break;
    case ntSigned:
      parameter.SetSigned(static_cast<int16_t>(rtl::StrToInt(file.NextLine())));
      break;
    case ntBitSet:
      parameter.SetBits(WordOf(file.NextLine()));
      break;
    case ntText:
      parameter.SetText(file.NextLine());
      break;
    default:
      throw rtl::Exception("Unknown node type");
  }
}

int TParameterFactory::ReadValues(TConfigReader& file, const TokenHandler& onUnknownId,
                                  WriteMask writeMask) {
  const int version = rtl::StrToInt(file.NextLine());
  if (version >= 3) throw rtl::Exception("File version is not supported");
  // The texts that close a version-2 file are no values, even when one of
  // them reads as a number.
  const int closingLines = version == kValueBlockVersion ? std::size(kClosingTextIds) : 0;
  int skipped = 0;
  std::string line;
  while (file.RemainingLines() > closingLines && file.ReadLine(line)) {
    const uint16_t number = static_cast<uint16_t>(rtl::TryStrToInt(line).value_or(kNoId));
    if (number == kNoId) continue;
    const uint16_t id = TranslateId(number);
    TParameter* parameter = FindParameter(id);
    if (parameter == nullptr) {
      if ((version == 1 && id == kVersion1RefusedId) || !onUnknownId)
        throw rtl::Exception("Wrong token id");
      onUnknownId(id, file, *this);
    } else if (writeMask == WriteMask::Apply && parameter->IsReadOnly()) {
      file.NextLine();
      if (WritableAtSomeLevel(*parameter)) ++skipped;
    } else {
      ReadValue(*parameter, file);
    }
  }
  return skipped;
}

void TParameterFactory::CopyParameterToStrings(TParameter& parameter, rtl::StringList& lines) {
  lines.Add(ValueLine(parameter));
}

void TParameterFactory::CopyFolderToStrings(TParameter& first, rtl::StringList& lines) {
  const int firstIndex = IndexOfParameter(&first);
  if (firstIndex < 0) return;
  // The level: `first`, then following the next indices.
  for (const int index : ChildrenOf(firstIndex - 1)) {
    TParameter& parameter = *GetParameter(index);
    if (parameter.HasDeviceValue() && parameter.IsSaveable())
      CopyParameterToStrings(parameter, lines);
    if (parameter.IsFolder() && GetParameter(index + 1) != nullptr)
      CopyFolderToStrings(*GetParameter(index + 1), lines);
  }
}

int TParameterFactory::PasteStrings(const rtl::StringList& lines) {
  int skipped = 0;
  for (const std::string& line : lines) {
    if (!ApplyValueLine(line)) ++skipped;
  }
  return skipped;
}

// A new selection value brings the selector bits of its choice with it.
void TParameterFactory::ApplyChoiceBits(TParameter& selection, uint16_t value) {
  for (TParameter* choice : EntriesOf(selection)) {
    if (choice->GetWord() != value) continue;
    ApplySetBits(*choice);
    ApplyClearBits(*choice);
    return;
  }
}

void TParameterFactory::ApplyBitEntries(TParameter& bitSet, uint16_t bits) {
  for (TParameter* bit : EntriesOf(bitSet)) {
    if ((bit->GetBits() & bits) != 0)
      ApplySetBits(*bit);
    else
      ApplyClearBits(*bit);
  }
}

bool TParameterFactory::ApplyValueLine(const std::string& line) {
  const size_t comma = line.find(',');
  const uint16_t id = TranslateId(static_cast<uint16_t>(rtl::StrToInt(line.substr(0, comma))));
  const std::string value = comma == std::string::npos ? "" : line.substr(comma + 1);
  TParameter* parameter = FindParameter(id);
  if (parameter == nullptr || !parameter->HasDeviceValue()) return true;
  if (parameter->IsReadOnly()) return !WritableAtSomeLevel(*parameter);
  switch (parameter->NodeType()) {
    case ntWord:
    case ntPlainWord:
      parameter->SetWord(WordOf(value));
      if (parameter->IsFolder()) ApplyChoiceBits(*parameter, parameter->GetWord());
      break;
    case ntSigned:
      parameter->SetSigned(static_cast<int16_t>(rtl::StrToInt(value)));
      break;
    case ntText:
      parameter->SetText(value);
      break;
    case ntBitSet:
      parameter->SetBits(WordOf(value));
      if (parameter->IsFolder()) ApplyBitEntries(*parameter, parameter->GetBits());
      break;
    default:
      throw rtl::Exception("Unknown node type");
  }
  return true;
}

}  // namespace dalu::parameters
