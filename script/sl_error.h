#pragma once

#include <string>

#include "platform/rtl/exception.h"

namespace dalu::script {

// Every error of the script language: its text is the message the user sees.
class EScriptError : public dalu::rtl::Exception {
public:
  using Exception::Exception;
};

// The class library's failed checked cast ("as" on an object of another class).
class EInvalidCast : public EScriptError {
public:
  EInvalidCast() : EScriptError("Invalid class typecast") {}
};

[[noreturn]] inline void Raise(const std::string& message) { throw EScriptError(message); }

}  // namespace dalu::script
