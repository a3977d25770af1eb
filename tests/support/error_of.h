#pragma once

#include <exception>
#include <functional>
#include <string>

namespace dalu::test {

// The message of what the call raises; empty when it raises nothing.
inline std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace dalu::test
