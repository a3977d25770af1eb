/*
 * Decides whether one parameter is accessible, by its flags first and then its selector bits.
 */
#include "parameters/access_filter.h"

#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"

namespace dalu::parameters {

bool PassesAccessFilter(TParameter& parameter, uint16_t readMask) {
  if ((parameter.Flags() & readMask) == 0) return false;
  const uint16_t setMask = parameter.SetMask();
  const uint16_t clearMask = parameter.ClearMask();
  if (setMask == 0 && clearMask == 0) return true;
  const uint16_t selector = parameter.Factory().SelectorValue(parameter.SelectorNumber());
  // With set mask 6 and clear mask 1, selector 6 passes, 7 fails and 4 fails.
  return (selector & setMask) == setMask && (clearMask & ~selector) == clearMask;
}

}  // namespace dalu::parameters
