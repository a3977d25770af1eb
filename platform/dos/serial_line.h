#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dalu::dos {

// The port itself, as the driver sees it: what the UART and its interrupt
// line did on the PC. The driver moves bytes between its rings and the line;
// tests put a simulated target behind it.
class SerialLine {
public:
  virtual ~SerialLine() = default;
  // Takes what has arrived, up to `into`'s size, without blocking.
  virtual std::size_t Receive(std::span<std::uint8_t> into) = 0;
  // Hands over as many bytes as the line takes now, without blocking.
  virtual std::size_t Transmit(std::span<const std::uint8_t> bytes) = 0;
  // Blocks until a byte arrives, the line takes bytes again (when
  // `wantTransmit`) or `timeoutMs` have passed.
  virtual void Wait(bool wantTransmit, std::int64_t timeoutMs) = 0;
  // Drops what is still queued, clears the modem lines and gives the line
  // back as it was found.
  virtual void Close() = 0;
};

}  // namespace dalu::dos
