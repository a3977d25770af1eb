/*
 * Measures time-outs against one tick source, either as a deadline held in TTickTimer or from a
 * start tick the caller keeps.
 */
#include "devicelink/tick_timer.h"

#include "platform/rtl/tick_source.h"

namespace dalu::devicelink {

void TTickTimer::Start(std::int64_t ms) { deadline_ = rtl::TickNow() + ms; }

bool TTickTimer::Expired() const { return !deadline_ || rtl::TickNow() > *deadline_; }

void GetTickNow(std::int64_t& ticks) { ticks = rtl::TickNow(); }

bool TickTimePassed(std::int64_t start, std::int64_t ms) { return rtl::TickNow() > start + ms; }

}  // namespace dalu::devicelink
