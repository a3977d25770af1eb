/*
 * Passes the driver's bytes to the simulated target and queues its replies, each with the tick at
 * which it may be read. Transmit takes only as many bytes as the budget allows, and Receive hands
 * out replies from the front until one is not yet due.
 */
#include "tests/bootloader/target_line.h"

#include <algorithm>

#include "platform/rtl/tick_source.h"

namespace dalu::bootloader::test {

TargetLine::TargetLine(sim::BootstrapTarget& target, Options options, bool& closed)
    : target_(target), options_(options), closed_(closed), paceStartMs_(rtl::TickNow()) {
  closed_ = false;
}

std::size_t TargetLine::Receive(std::span<std::uint8_t> into) {
  std::size_t count = 0;
  while (count < into.size() && !replies_.empty() && replies_.front().dueMs <= rtl::TickNow()) {
    into[count++] = replies_.front().byte;
    replies_.pop_front();
  }
  return count;
}

std::size_t TargetLine::Transmit(std::span<const std::uint8_t> bytes) {
  const std::size_t count = std::min(bytes.size(), Budget());
  for (std::size_t i = 0; i < count; ++i) {
    if (const auto reply = target_.Receive(bytes[i])) {
      std::int64_t due = rtl::TickNow() + reply->delayMs;
      // A reply may not overtake an earlier one: if the last is due at 1500, one without delay
      // made at 100 also waits until 1500.
      if (!replies_.empty()) due = std::max(due, replies_.back().dueMs);
      replies_.push_back({due, reply->byte});
    }
  }
  taken_ += count;
  return count;
}

// How many bytes the line takes now: what its pace allows since it was
// opened, less what it has taken, and nothing beyond the stall.
std::size_t TargetLine::Budget() {
  std::size_t allowed = options_.stallAfter;
  if (options_.bytesPerMs > 0) {
    // The added 1 lets bytes through in the very millisecond of opening, when the elapsed time is
    // still 0.
    const auto paced = static_cast<std::size_t>((rtl::TickNow() - paceStartMs_ + 1) * options_.bytesPerMs);
    allowed = std::min(allowed, paced);
  }
  return allowed > taken_ ? allowed - taken_ : 0;
}

}  // namespace dalu::bootloader::test
