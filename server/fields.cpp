/*
 * Cuts text into fields by 1-based positions, hopping from one separator to the next.
 */
#include "server/fields.h"

namespace dalu::server {

std::size_t CharPosFrom(const std::string& text, std::size_t start, char character) {
  if (start < 1) start = 1;
  for (std::size_t position = start; position <= text.size(); ++position) {
    if (text[position - 1] == character) return position;
  }
  return text.size() + 1;
}

std::string GetField(const std::string& text, int n, char separator) {
  if (n < 1) return {};
  std::size_t begin = 1;
  for (int field = 1; field < n; ++field) {
    begin = CharPosFrom(text, begin, separator) + 1;
    // For "a,b" and n = 3, begin becomes 5, past 4; without this return, substr would throw.
    if (begin > text.size() + 1) return {};
  }
  const std::size_t end = CharPosFrom(text, begin, separator);
  return text.substr(begin - 1, end - begin);
}

}  // namespace dalu::server
