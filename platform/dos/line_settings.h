#pragma once

#include <cstdint>

namespace dalu::dos {

// The UART's clock divided by 16: the baud rate that divisor 1 gives.
inline constexpr std::uint32_t kUartBaseRate = 115200;

// What the line control and divisor registers of the UART would hold.
struct LineSettings {
  std::uint8_t divisorHigh = 0;
  std::uint8_t divisorLow = 48;  // 2400 baud
  // Bits 0-1 data bits - 5, bit 2 two stop bits, bit 3 parity on, bit 4 even.
  std::uint8_t lineControl = 3;

  std::uint16_t Divisor() const { return static_cast<std::uint16_t>(divisorHigh << 8 | divisorLow); }
  // The rate the divisor gives, which is what the line runs at.
  std::uint32_t BaudRate() const { return kUartBaseRate / Divisor(); }
  int DataBits() const { return (lineControl & 0x03) + 5; }
  int StopBits() const { return (lineControl & 0x04) != 0 ? 2 : 1; }
  bool ParityOn() const { return (lineControl & 0x08) != 0; }
  bool ParityEven() const { return (lineControl & 0x10) != 0; }
};

// Sets the divisor and the line control value of `settings`. Answers false
// (the line error flag) when a value is invalid; an invalid count or parity
// adds nothing to the line control value, and a baud rate that no divisor
// gives (0, 1, or above the base rate) leaves the divisor as it was.
bool ConfigureComLine(LineSettings& settings, std::uint32_t baudRate, int dataBits, int stopBits,
                      char parity);

}  // namespace dalu::dos
