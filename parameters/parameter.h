#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "parameters/parameter_const.h"
#include "parameters/parameter_value.h"

namespace dalu::parameters {

class TDeviceServices;
class TParameterFactory;

// One parameter of a controller: its description joined with its value.
class TParameter {
public:
  TParameter(TDeviceServices& services, TParameterFactory& factory,
             std::unique_ptr<TParameterConst> description, int parentIndex);

  // Set once by the factory, which chooses online or file values.
  void SetValue(std::unique_ptr<TParameterValue> value) { value_ = std::move(value); }

  int ParentIndex() const { return parentIndex_; }
  TParameterFactory& Factory() const { return factory_; }
  TDeviceServices& Services() const { return services_; }
  const TParameterConst& Description() const { return *description_; }
  TParameterConst& Description() { return *description_; }

  uint16_t Id() const { return description_->Id(); }
  const std::string& Name() const { return description_->Name(); }
  uint32_t PrimaryAddress() const { return description_->PrimaryAddress(); }
  uint32_t SecondaryAddress() const { return description_->SecondaryAddress(); }
  uint16_t NodeType() const { return description_->NodeType(); }
  uint16_t UnitId() const { return description_->UnitId(); }
  uint16_t Flags() const { return description_->Flags(); }
  uint16_t SetMask() const { return description_->SetMask(); }
  uint16_t ClearMask() const { return description_->ClearMask(); }
  uint16_t DefaultValue() const { return description_->DefaultValue(); }
  int NextIndex() const { return description_->NextIndex(); }
  bool IsLast() const { return description_->IsLast(); }
  bool IsFolder() const { return description_->IsFolder(); }
  bool HasDeviceValue() const { return description_->HasDeviceValue(); }
  bool IsSaveable() const { return description_->IsSaveable(); }
  bool IsStoredTwice() const { return description_->IsStoredTwice(); }
  int SelectorNumber() const { return SelectorNumberOf(Flags()); }

  // Bounds as 32-bit numbers: types 16 and 64 zero-extended, 17
  // sign-extended, every other type 0.
  int32_t MinLong() const;
  int32_t MaxLong() const;
  // The raw bound words of types 16, 17, 48 and 64, else 0. For a choice or
  // a bit they are the selector bits to set and to clear.
  uint16_t MinWord() const;
  uint16_t MaxWord() const;

  bool IsSelection() const;
  bool IsSelectionEntry() const;
  bool IsBitSet() const;
  bool IsBitEntry() const;

  // Passes the access filter with the read mask of the device services, and
  // so does every folder above it.
  bool IsVisible();
  // The write mask of the device services grants nothing.
  bool IsReadOnly() const;

  uint16_t GetWord() { return value_->GetWord(); }
  int16_t GetSigned() { return value_->GetSigned(); }
  uint16_t GetBits() { return value_->GetBits(); }
  std::string GetText() { return value_->GetText(); }
  void SetWord(uint16_t value) { value_->SetWord(value); }
  void SetSigned(int16_t value) { value_->SetSigned(value); }
  void SetBits(uint16_t value) { value_->SetBits(value); }
  void SetText(const std::string& value) { value_->SetText(value); }
  void Refresh() { value_->Refresh(); }

  // Reads the value once through the getter of its node type.
  void FetchValue();

private:
  bool HasBoundWords() const;
  int32_t BoundLong(uint16_t word) const;

  TDeviceServices& services_;
  TParameterFactory& factory_;
  std::unique_ptr<TParameterConst> description_;
  std::unique_ptr<TParameterValue> value_;
  int parentIndex_;
};

}  // namespace dalu::parameters
