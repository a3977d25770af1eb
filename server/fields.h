#pragma once

#include <cstddef>
#include <string>

namespace dalu::server {

// The position (from 1) of the first `character` at or after `start`, or the
// text's length + 1 when there is none.
std::size_t CharPosFrom(const std::string& text, std::size_t start, char character);

// The n-th field (from 1) of the text cut at `separator`; a field past the end
// is empty.
std::string GetField(const std::string& text, int n, char separator);

}  // namespace dalu::server
