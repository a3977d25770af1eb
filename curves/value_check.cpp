/*
 * Turns typed text into a whole number within limits, either reporting the crossed limit with a
 * message or quietly clamping.
 */
#include "curves/value_check.h"

#include <algorithm>

#include "platform/rtl/numbers.h"

namespace dalu::curves {

TValueCheck CheckValueText(std::string_view text, std::int32_t minimum, std::int32_t maximum) {
  const std::int32_t value = rtl::StrToInt(text);
  if (value > maximum) return {maximum, "Value is too large. Max value is " + std::to_string(maximum)};
  if (value < minimum) return {minimum, "Value is too small. Min value is " + std::to_string(minimum)};
  return {value, ""};
}

std::int32_t ValueInRange(std::string_view text, std::int32_t minimum, std::int32_t maximum) {
  const auto value = rtl::TryStrToInt(text);
  // Reversed limits are caught here because std::clamp is undefined when the lower bound exceeds
  // the upper one.
  if (!value || maximum < minimum) return minimum;
  return std::clamp(*value, minimum, maximum);
}

}  // namespace dalu::curves
