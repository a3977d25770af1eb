/*
 * Keeps one process-wide pointer to the clock in use, which starts at the steady clock and which a
 * guard swaps and puts back.
 */
#include "platform/rtl/tick_source.h"

#include <chrono>

namespace dalu::rtl {
namespace {

class SteadyTickSource : public TickSource {
public:
  std::int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  bool SkipIdleTime(std::int64_t) override { return false; }
};

SteadyTickSource steady;
TickSource* installed = &steady;

}  // namespace

TickSource& Ticks() { return *installed; }

std::int64_t TickNow() { return installed->NowMs(); }

bool VirtualTickSource::SkipIdleTime(std::int64_t deadlineMs) {
  // Time never runs back here: at 1000, a deadline of 1500 gives 1500 and one of 900 changes
  // nothing.
  if (deadlineMs > now_) now_ = deadlineMs;
  return true;
}

ScopedTickSource::ScopedTickSource(TickSource& source) : previous_(installed) { installed = &source; }

ScopedTickSource::~ScopedTickSource() { installed = previous_; }

}  // namespace dalu::rtl
