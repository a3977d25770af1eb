/*
 * Answers what a node of the parameter tree is, which bounds it has and whether it may be seen or
 * changed. The node type steers this: it decides how a bound word is read and which getter
 * FetchValue calls. Visibility also depends on the ancestors, reached through the factory by
 * parent index.
 */
#include "parameters/parameter.h"

#include "parameters/access_filter.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"

namespace dalu::parameters {

TParameter::TParameter(TDeviceServices& services, TParameterFactory& factory,
                       std::unique_ptr<TParameterConst> description, int parentIndex)
    : services_(services),
      factory_(factory),
      description_(std::move(description)),
      parentIndex_(parentIndex) {}

// The same word reads differently by type: 0xFFFF is 65535 for ntWord but -1 for ntSigned. Types
// without a numeric bound give 0.
int32_t TParameter::BoundLong(uint16_t word) const {
  switch (NodeType()) {
    case ntWord:
    case ntPlainWord:
      return word;
    case ntSigned:
      return static_cast<int16_t>(word);
    default:
      return 0;
  }
}

int32_t TParameter::MinLong() const { return BoundLong(description_->MinValue()); }
int32_t TParameter::MaxLong() const { return BoundLong(description_->MaxValue()); }

bool TParameter::HasBoundWords() const {
  const uint16_t type = NodeType();
  return type == ntWord || type == ntSigned || type == ntBitSet || type == ntPlainWord;
}

uint16_t TParameter::MinWord() const { return HasBoundWords() ? description_->MinValue() : 0; }
uint16_t TParameter::MaxWord() const { return HasBoundWords() ? description_->MaxValue() : 0; }

bool TParameter::IsSelection() const {
  return IsFolder() && HasDeviceValue() && NodeType() == ntWord;
}

// The counterpart of IsSelection: a leaf without a device value of its own.
bool TParameter::IsSelectionEntry() const {
  return !IsFolder() && !HasDeviceValue() && NodeType() == ntWord;
}

bool TParameter::IsBitSet() const {
  return IsFolder() && HasDeviceValue() && NodeType() == ntBitSet;
}

bool TParameter::IsBitEntry() const {
  return !IsFolder() && !HasDeviceValue() && NodeType() == ntBitSet;
}

bool TParameter::IsVisible() {
  uint16_t readMask = 0;
  uint16_t writeMask = 0;
  services_.GetAccessMasks(readMask, writeMask);
  // One filtered ancestor hides everything below it. The walk ends when the factory returns null
  // for a parent index.
  for (TParameter* p = this; p != nullptr; p = factory_.GetParameter(p->ParentIndex())) {
    if (!PassesAccessFilter(*p, readMask)) return false;
  }
  return true;
}

bool TParameter::IsReadOnly() const {
  uint16_t readMask = 0;
  uint16_t writeMask = 0;
  services_.GetAccessMasks(readMask, writeMask);
  // One bit shared with the write mask is enough to make the parameter writable.
  return (Flags() & writeMask) == 0;
}

void TParameter::FetchValue() {
  switch (NodeType()) {
    case ntWord:
    case ntPlainWord:
    case ntStatus:
      GetWord();
      break;
    case ntSigned:
      GetSigned();
      break;
    case ntText:
      GetText();
      break;
    case ntBitSet:
      GetBits();
      break;
    default:
      break;
  }
}

}  // namespace dalu::parameters
