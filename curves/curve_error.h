#pragma once

#include <string>
#include <vector>

#include "platform/rtl/text_file.h"

namespace dalu::curves {

// The numbered error lines of one curve file load, as they go into the
// file's .log file: the 1-based number padded with spaces to five
// characters (at least one space), then the message.
class TCurveError {
public:
  void Add(const std::string& message);
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::vector<std::string>& Lines() const { return lines_; }
  void WriteTo(rtl::TextFileWriter& file) const;

private:
  std::vector<std::string> lines_;
};

}  // namespace dalu::curves
