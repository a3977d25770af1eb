#pragma once

#include <cstdint>
#include <deque>
#include <limits>

#include "platform/dos/serial_line.h"
#include "tests/sim/bootstrap/bootstrap_target.h"

namespace dalu::bootloader::test {

// The simulated boot-strap target behind the driver, in the test's own
// process and on its (virtual) tick source: replies become readable when
// their delay has passed, and the line takes bytes at a given pace.
class TargetLine : public dos::SerialLine {
public:
  struct Options {
    std::int64_t bytesPerMs = 0;                                       // 0: takes everything at once
    std::size_t stallAfter = std::numeric_limits<std::size_t>::max();  // takes no byte beyond this
  };

  TargetLine(sim::BootstrapTarget& target, Options options, bool& closed);

  std::size_t Receive(std::span<std::uint8_t> into) override;
  std::size_t Transmit(std::span<const std::uint8_t> bytes) override;
  void Wait(bool, std::int64_t) override {}
  void Close() override { closed_ = true; }

private:
  struct Pending {
    std::int64_t dueMs;
    std::uint8_t byte;
  };

  std::size_t Budget();

  sim::BootstrapTarget& target_;
  Options options_;
  bool& closed_;
  std::deque<Pending> replies_;
  std::size_t taken_ = 0;
  std::int64_t paceStartMs_;
};

}  // namespace dalu::bootloader::test
