#pragma once

#include <cstdint>
#include <functional>

namespace dalu::forms {

// Pumps the event loop until `done` holds or the tick count passes
// `deadlineMs` (strictly after it), and answers whether `done` held. Between
// events the wait blocks in the kernel; timers, sockets, clicks and nested
// waits run inside it. With a virtual tick source an idle wait moves the
// clock forward instead of blocking. A wait on a thread that was asked to
// stop (QThread::requestInterruption) ends at once, answering false.
bool PumpUntil(const std::function<bool()>& done, std::int64_t deadlineMs);

// PumpUntil with a deadline `timeoutMs` from now.
bool PumpFor(const std::function<bool()>& done, std::int64_t timeoutMs);

// Handles what is waiting now, without blocking.
void PumpPending();

// How many pumping waits of the calling thread are running, one inside the
// other.
int PumpDepth();

}  // namespace dalu::forms
