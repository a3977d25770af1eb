#pragma once

#include <cstdint>

namespace dalu::dos {

// The BIOS tick count: about 18.2 ticks a second, back to 0 at midnight.
// Here it runs on the system's millisecond tick source in ticks of 55 ms,
// wrapping after a day's worth of ticks like the BIOS counter.
inline constexpr std::uint32_t kTicksPerDay = 1573040;
inline constexpr std::int64_t kMsPerTick = 55;

std::uint32_t BiosTickCount();
// How many milliseconds of the tick source are left until the count next moves.
std::int64_t MsUntilNextTick();

// A time-out measured in whole ticks.
struct Timer {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Starts `timer` for `milliseconds`, rounded down to whole ticks (60 ms is one
// tick, anything below 55 ms none), at most a day.
void TimerStart(std::uint32_t milliseconds, Timer& timer);
// True once the count has passed the end tick, also across midnight.
bool TimerExpired(const Timer& timer);

}  // namespace dalu::dos
