#include "platform/forms/message_pump.h"

#include <algorithm>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "platform/rtl/tick_source.h"

namespace dalu::forms {
namespace {

// Every thread pumps its own events: the server runs each line's waits on a
// thread of its own.
thread_local int depth = 0;

class DepthGuard {
public:
  DepthGuard() { ++depth; }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// Blocks until an event arrives or `ms` pass. A single-shot timer bounds the
// kernel wait, since WaitForMoreEvents alone may block for ever.
void WaitForEvents(std::int64_t ms) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(static_cast<int>(std::min<std::int64_t>(ms, 60'000)));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, std::int64_t deadlineMs) {
  DepthGuard nested;
  rtl::TickSource& ticks = rtl::Ticks();
  for (;;) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (done()) return true;
    // A thread that is asked to stop gives its waits up at once.
    if (QThread::currentThread()->isInterruptionRequested()) return false;
    const std::int64_t now = ticks.NowMs();
    if (now > deadlineMs) return false;
    if (!ticks.SkipIdleTime(deadlineMs + 1)) WaitForEvents(deadlineMs + 1 - now);
  }
}

bool PumpFor(const std::function<bool()>& done, std::int64_t timeoutMs) {
  return PumpUntil(done, rtl::TickNow() + timeoutMs);
}

void PumpPending() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int PumpDepth() { return depth; }

}  // namespace dalu::forms
