/*
 * Composes 32-bit addresses from 16-bit record fields; the default word is the high half of the
 * secondary address for device values, otherwise of the primary one.
 */
#include "parameters/parameter_const.h"

namespace dalu::parameters {
namespace {

constexpr uint32_t kDeviceValuePage = 0x00200000;

}  // namespace

uint32_t TParameterFileConst::PrimaryAddress() const {
  if (HasDeviceValue()) return kDeviceValuePage + record_.addressA;
  return (uint32_t{record_.defaultValue} << 16) + record_.addressA;
}

uint32_t TParameterFileConst::SecondaryAddress() const {
  if (HasDeviceValue()) return (uint32_t{record_.defaultValue} << 16) + record_.addressB;
  return record_.addressB;
}

}  // namespace dalu::parameters
