#pragma once

#include <string>

namespace dalu::devicelink {

// The items of a list box that shows device lines (the login dialog, the
// parameter grid's device box). The window behind it is the shell's; the
// device list only needs these four operations.
class ListBoxItems {
public:
  virtual ~ListBoxItems() = default;
  virtual void SetSorted(bool sorted) = 0;
  // Position of the item equal to `text`, or -1.
  virtual int IndexOf(const std::string& text) const = 0;
  virtual void Add(const std::string& text) = 0;
  virtual void Delete(int index) = 0;
};

}  // namespace dalu::devicelink
