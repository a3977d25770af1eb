/*
 * Derives a wrapping tick count from the millisecond tick source and measures time-outs against
 * it.
 */
#include "platform/dos/bios_timer.h"

#include "platform/rtl/tick_source.h"

namespace dalu::dos {

std::uint32_t BiosTickCount() {
  return static_cast<std::uint32_t>((rtl::TickNow() / kMsPerTick) % kTicksPerDay);
}

std::int64_t MsUntilNextTick() { return kMsPerTick - rtl::TickNow() % kMsPerTick; }

void TimerStart(std::uint32_t milliseconds, Timer& timer) {
  std::uint32_t ticks = milliseconds / kMsPerTick;
  if (ticks > kTicksPerDay) ticks = kTicksPerDay;
  timer.start = BiosTickCount();
  timer.end = timer.start + ticks;
}

// The end tick may lie past midnight. With start 1573030 and end 1573050, a count of 10 stands for
// 1573050 and is still running; 11 has expired.
bool TimerExpired(const Timer& timer) {
  const std::uint32_t now = BiosTickCount();
  if (now > timer.end) return true;
  if (now < timer.start) return now + kTicksPerDay > timer.end;
  return false;
}

}  // namespace dalu::dos
