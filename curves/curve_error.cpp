/*
 * Formats a message once, when it is added, so writing just copies finished lines; number 12345
 * takes six characters.
 */
#include "curves/curve_error.h"

namespace dalu::curves {

void TCurveError::Add(const std::string& message) {
  std::string number = std::to_string(Count() + 1);
  number.resize(std::max<std::size_t>(number.size() + 1, 5), ' ');
  lines_.push_back(number + message);
}

void TCurveError::WriteTo(rtl::TextFileWriter& file) const {
  for (const std::string& line : lines_) file.WriteLine(line);
}

}  // namespace dalu::curves
