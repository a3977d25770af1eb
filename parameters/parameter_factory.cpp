/*
 * Looks up parameters, units and classifications in the lists that Load fills and Append extends.
 * The lookups scan in list order, so the first of several equal matches wins, and a missing
 * parameter comes back as null. Folder contents come from ChildrenOf, which follows the next
 * indices; selections, bit sets and the top level build on it. Units and choices also read or
 * change the value of a selector parameter.
 */
#include "parameters/parameter_factory.h"

#include <algorithm>

#include "parameters/device_services.h"

namespace dalu::parameters {

TParameterFactory::TParameterFactory(TDeviceServices& services) : services_(services) {}

TParameterFactory::~TParameterFactory() = default;

// The type is stored before reading because it is needed at the first parameter.
void TParameterFactory::Load(const std::filesystem::path& path, uint8_t factoryType) {
  factoryType_ = factoryType;
  baseFileName_ = path;
  ReadDescriptionFile(path, false);
}

void TParameterFactory::Append(const std::filesystem::path& path) {
  ReadDescriptionFile(path, true);
}

TParameter* TParameterFactory::GetParameter(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return parameters_[static_cast<size_t>(index)].get();
}

TParameter* TParameterFactory::FindParameter(uint16_t id) const {
  for (const auto& parameter : parameters_) {
    if (parameter->Id() == id) return parameter.get();
  }
  return nullptr;
}

int TParameterFactory::IndexOfParameter(const TParameter* parameter) const {
  for (int i = 0; i < Count(); ++i) {
    if (parameters_[static_cast<size_t>(i)].get() == parameter) return i;
  }
  return -1;
}

// The first child lies right behind its folder, and each next index skips what a subfolder holds.
// Folder 4 with children 5 (next 9) and 9 (next -1) gives 5 and 9; folder index -1 starts at 0 and
// so gives the top level.
std::vector<int> TParameterFactory::ChildrenOf(int folderIndex) const {
  std::vector<int> children;
  // The reader accepts only next indices that point forward, so this ends.
  for (int i = folderIndex + 1; GetParameter(i) != nullptr; i = GetParameter(i)->NextIndex()) {
    children.push_back(i);
    if (GetParameter(i)->IsLast()) break;
  }
  return children;
}

std::vector<int> TParameterFactory::TopLevel() const { return ChildrenOf(-1); }

int TParameterFactory::SelectorIndex(int selectorNumber) const {
  // A flag word can carry selector numbers up to 7, so 5 to 7 end here as -1.
  if (selectorNumber < 0 || selectorNumber >= kSelectorCount) return -1;
  return selectorIndex_[static_cast<size_t>(selectorNumber)];
}

TParameter* TParameterFactory::Selector(int selectorNumber) const {
  return GetParameter(SelectorIndex(selectorNumber));
}

uint16_t TParameterFactory::SelectorValue(int selectorNumber) const {
  TParameter* selector = Selector(selectorNumber);
  return selector == nullptr ? 0 : selector->GetWord();
}

// Ranges may nest, so the deepest level wins. Id 0x8612 lies in mask 0xFC00, value 0x8400 on level
// 1 and in mask 0xFE00, value 0x8600 on level 2, and gets the second. The pointer leads into the
// vector and may dangle once Append adds classifications.
const TClassification* TParameterFactory::ClassificationOfId(uint16_t id) const {
  const TClassification* best = nullptr;
  for (const TClassification& classification : classifications_) {
    if (classification.Covers(id) && (best == nullptr || classification.level > best->level))
      best = &classification;
  }
  return best;
}

const TClassification* TParameterFactory::ParentClassification(
    const TClassification* classification) const {
  if (classification == nullptr || classification->level == 0) return nullptr;
  for (const TClassification& parent : classifications_) {
    if (parent.level + 1 == classification->level && parent.Covers(classification->value))
      return &parent;
  }
  return nullptr;
}

std::vector<const TClassification*> TParameterFactory::ChildClassifications(
    const TClassification* classification) const {
  std::vector<const TClassification*> children;
  if (classification == nullptr) return children;
  for (const TClassification& child : classifications_) {
    if (child.level == classification->level + 1 && classification->Covers(child.value))
      children.push_back(&child);
  }
  return children;
}

std::vector<const TClassification*> TParameterFactory::FlaggedClassifications() const {
  std::vector<const TClassification*> flagged;
  for (const TClassification& classification : classifications_) {
    if ((classification.flags & 1) != 0) flagged.push_back(&classification);
  }
  return flagged;
}

int TParameterFactory::IndexOfClassification(const TClassification* classification) const {
  for (size_t i = 0; i < classifications_.size(); ++i) {
    if (&classifications_[i] == classification) return static_cast<int>(i);
  }
  return -1;
}

// A unit with a selector applies while the selector holds the unit's value;
// a selector of a drive means the selector of the parameter's own drive.
bool TParameterFactory::UnitApplies(const TUnit& unit, TParameter& parameter) {
  if (unit.selectorId == 0) return true;
  const TClassification* selectorClass = ClassificationOfId(unit.selectorId);
  uint16_t selectorId = unit.selectorId;
  // When both classes have the same parent, or neither has one, the masked bits come from the
  // parameter and the rest from the unit. With mask 0xFC00, parameter 0x8612 and selector 0x8200
  // give 0x8400 | 0x0200 = 0x8600. Otherwise the unit's selector id is used as it stands.
  if (ParentClassification(ClassificationOfId(parameter.Id())) ==
      ParentClassification(selectorClass)) {
    const uint16_t mask = selectorClass == nullptr ? 0 : selectorClass->mask;
    selectorId = static_cast<uint16_t>((parameter.Id() & mask) | (unit.selectorId & ~mask));
  }
  TParameter* selector = FindParameter(selectorId);
  return selector != nullptr && selector->GetWord() == unit.selectorValue;
}

void TParameterFactory::GetUnit(TParameter& parameter, std::string& name, size_t maxNameLength,
                                double& scale) {
  name.clear();
  scale = 1.0;
  // The first match ends the search, so a unit with selector id 0 hides later ones of the same
  // unit id.
  for (const TUnit& unit : units_) {
    if (unit.unitId != parameter.UnitId() || !UnitApplies(unit, parameter)) continue;
    name = unit.name.substr(0, maxNameLength);
    scale = unit.scale;
    return;
  }
}

std::vector<TParameter*> TParameterFactory::EntriesOf(const TParameter& folder) const {
  std::vector<TParameter*> entries;
  for (const int index : ChildrenOf(IndexOfParameter(&folder))) {
    TParameter* entry = GetParameter(index);
    if (entry->IsFolder()) break;
    entries.push_back(entry);
  }
  return entries;
}

TParameter* TParameterFactory::SelectedEntry(TParameter& selection) {
  if (!selection.IsSelection()) return nullptr;
  const uint16_t value = selection.GetWord();
  for (TParameter* choice : EntriesOf(selection)) {
    if (choice->GetWord() == value) return choice;
  }
  return nullptr;
}

// Without an existing selector of number 0 to 4 nothing changes. A selector word of 0x0005 and a
// min word of 0x0002 give 0x0007.
void TParameterFactory::ApplySetBits(TParameter& choice) {
  TParameter* selector = Selector(choice.SelectorNumber());
  if (selector != nullptr) selector->SetWord(selector->GetWord() | choice.MinWord());
}

// The max word names the bits to drop: 0x0007 with 0x0004 gives 0x0003. A bit in both words ends
// up as the later of the two calls leaves it.
void TParameterFactory::ApplyClearBits(TParameter& choice) {
  TParameter* selector = Selector(choice.SelectorNumber());
  if (selector != nullptr) selector->SetWord(selector->GetWord() & ~choice.MaxWord());
}

void TParameterFactory::SetExportFilter(uint16_t idValue, uint16_t idMask) {
  exportIdValue_ = idValue;
  exportIdMask_ = idMask;
}

void TParameterFactory::SetIdTranslation(uint16_t match, uint16_t replace, uint16_t mask) {
  translateMatch_ = match;
  translateReplace_ = replace;
  translateMask_ = mask;
}

}  // namespace dalu::parameters
