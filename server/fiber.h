#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <ucontext.h>

namespace dalu::server {

// A request that waits on a stack of its own, so that the requests of
// different CAN nodes wait side by side on one thread: a wait inside a
// fiber hands control back to the lane, which resumes the fiber when its
// reply may have come or its deadline has passed. Fibers run only on the
// thread that made them, one at a time.
class TFiber {
public:
  explicit TFiber(std::function<void()> body);
  ~TFiber();
  TFiber(const TFiber&) = delete;
  TFiber& operator=(const TFiber&) = delete;

  // Runs the fiber until it waits or ends; answers whether it has ended.
  bool Resume();
  bool Finished() const { return finished_; }
  // The tick count by which the waiting fiber wants to run again.
  std::int64_t WakeAt() const { return wakeAt_; }

  // The fiber that runs now on this thread, or null outside any fiber.
  static TFiber* Current();
  // From inside a fiber: waits until `done` holds or the tick count passes
  // `deadlineMs`, giving control back to the one that resumed it between
  // looks; answers whether `done` held. On a thread that is asked to stop
  // the wait ends at once.
  static bool WaitUntil(const std::function<bool()>& done, std::int64_t deadlineMs);

private:
  static void Entry();
  // Gives control back, asking to run again by `wakeAtMs` at the latest.
  static void Yield(std::int64_t wakeAtMs);

  std::function<void()> body_;
  std::unique_ptr<char[]> stack_;
  ucontext_t context_{};
  ucontext_t resumer_{};
  TFiber* outer_ = nullptr;
  bool started_ = false;
  bool finished_ = false;
  std::int64_t wakeAt_ = 0;
};

}  // namespace dalu::server
