#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dalu::dde {

// Service names are 1 to 64 letters, digits, '_' and '-', compared without
// regard to case. Answers the name folded to upper case (the spelling of its
// socket), or nothing for any other name. No path is ever built from a name
// that did not pass here.
std::optional<std::string> CanonicalServiceName(std::string_view name);

// Topics are 1 to 255 bytes without NUL, matched without regard to (ASCII)
// case.
inline constexpr std::size_t kMaxTopicLength = 255;
bool IsValidTopic(std::string_view topic);
bool SameTopic(std::string_view a, std::string_view b);

// The running executable's file name without directory and extension (the
// module name that a program registers as its own service).
std::string ModuleName();

}  // namespace dalu::dde
