#pragma once

#include <cstdint>

namespace dalu::rtl {

// The millisecond tick count that every deadline of the system is measured
// on. The real source is a 64-bit steady clock; tests install a virtual one
// so that long time-outs pass in no time.
class TickSource {
public:
  virtual ~TickSource() = default;
  virtual std::int64_t NowMs() = 0;
  // Called by a wait that has nothing to do before `deadlineMs`. The real
  // clock answers false (the wait blocks in the kernel); a virtual clock may
  // move its time forward and answer true.
  virtual bool SkipIdleTime(std::int64_t deadlineMs) = 0;
};

// The source in use (the steady clock unless a test installed another).
TickSource& Ticks();
std::int64_t TickNow();

// A clock that moves only when told to, or when a wait goes idle.
class VirtualTickSource : public TickSource {
public:
  explicit VirtualTickSource(std::int64_t startMs = 1000) : now_(startMs) {}
  std::int64_t NowMs() override { return now_; }
  bool SkipIdleTime(std::int64_t deadlineMs) override;
  void Advance(std::int64_t ms) { now_ += ms; }
  void Set(std::int64_t ms) { now_ = ms; }

private:
  std::int64_t now_;
};

// Installs a source for the lifetime of the guard (tests).
class ScopedTickSource {
public:
  explicit ScopedTickSource(TickSource& source);
  ~ScopedTickSource();
  ScopedTickSource(const ScopedTickSource&) = delete;
  ScopedTickSource& operator=(const ScopedTickSource&) = delete;

private:
  TickSource* previous_;
};

}  // namespace dalu::rtl
