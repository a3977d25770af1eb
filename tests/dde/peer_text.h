#pragma once

#include <string>
#include <string_view>

namespace dalu::test {

// The one-line form of a text in the test peer's commands and reports:
// CR, LF, backslash and bytes outside printable ASCII are escaped as \r, \n,
// \\ and \xHH.
std::string EscapeText(std::string_view text);
std::string UnescapeText(std::string_view line);

}  // namespace dalu::test
