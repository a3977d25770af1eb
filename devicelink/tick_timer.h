#pragma once

#include <cstdint>
#include <optional>

namespace dalu::devicelink {

// One deadline on the millisecond tick count (rtl::Ticks(), 64 bits, so it
// never wraps: a deadline across the 32-bit boundary or after weeks of
// uptime behaves like any other). Every time-out of the system polls one.
class TTickTimer {
public:
  // Deadline := now + ms.
  void Start(std::int64_t ms);
  // True once the tick count is past the deadline: at the very millisecond
  // of the deadline it is still false. A timer never started is expired.
  bool Expired() const;

private:
  std::optional<std::int64_t> deadline_;
};

// The current tick count.
void GetTickNow(std::int64_t& ticks);

// True once the tick count is past start + ms.
bool TickTimePassed(std::int64_t start, std::int64_t ms);

}  // namespace dalu::devicelink
