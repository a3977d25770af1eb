#pragma once

#include <optional>

namespace dalu::curves {

// The table format generation of a drive is the value of its parameter 24;
// the values 3 and 4 matter. A drive without that parameter passes 0.
//
// The version a table read from a text file takes, or nothing when the
// drive cannot hold that version.
std::optional<int> TextFileTableVersion(int versionRead, int tableFormat);
// The version a table read from the controller's flash takes (from the low
// nibble of its entry's type word), or nothing when it is refused.
std::optional<int> FlashTableVersion(int versionRead, int tableFormat);
// The version a table is written with (the table takes it as well).
int WrittenTableVersion(int version, int tableFormat);

}  // namespace dalu::curves
