#pragma once

#include <stdexcept>
#include <string>

namespace dalu::rtl {

// The root of every error the system raises: it carries the text that a
// window shows to the user.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A text that is not a number, or a number out of the range of its target.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EInOutError : public Exception {
public:
  using Exception::Exception;
};

// An index outside a string list.
class EStringListError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace dalu::rtl
