#pragma once

namespace dalu::rtl {

// Raises a Boolean for a scope and puts back what it held: the busy and
// re-entry flags that a nested call tests instead of a lock (one thread,
// waits that pump events).
class FlagGuard {
public:
  explicit FlagGuard(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = was_; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

private:
  bool& flag_;
  bool was_;
};

}  // namespace dalu::rtl
