#pragma once

#include <cstdint>

#include <QTimer>

#include "platform/rtl/tick_source.h"

namespace dalu::server::test {

// Real time that a test moves on: for waits of many seconds whose other end
// (a simulator, another process) answers in real time, which a virtual clock
// would skip past.
class ShiftedTickSource : public rtl::TickSource {
public:
  std::int64_t NowMs() override { return steady_.NowMs() + shift_; }
  bool SkipIdleTime(std::int64_t) override { return false; }
  void Shift(std::int64_t ms) { shift_ += ms; }
  // Moves the time on from inside a wait that starts now.
  void ShiftSoon(std::int64_t ms) {
    QTimer::singleShot(50, [this, ms] { Shift(ms); });
  }

private:
  rtl::TickSource& steady_ = rtl::Ticks();
  std::int64_t shift_ = 0;
};

}  // namespace dalu::server::test
