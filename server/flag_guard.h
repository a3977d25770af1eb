#pragma once

namespace dalu::server {

// Raises a Boolean for a scope and puts back what it held: the busy and
// re-entry flags of the server, which a nested call tests instead of a lock.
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

}  // namespace dalu::server
