#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dalu::curves {

// The value dialog's range check of a typed whole number.
struct TValueCheck {
  std::int32_t value = 0;  // the number, or the limit it crossed
  std::string message;     // empty when the number lies in the range
};

// Raises EConvertError for a text that is no whole number.
TValueCheck CheckValueText(std::string_view text, std::int32_t minimum, std::int32_t maximum);

// The dialog's value: the text's number within the range; the minimum for a
// text that is no whole number.
std::int32_t ValueInRange(std::string_view text, std::int32_t minimum, std::int32_t maximum);

}  // namespace dalu::curves
