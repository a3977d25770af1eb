/*
 * Turns a baud rate, data bits, stop bits and parity into UART register values, and reports
 * whether all four were valid.
 */
#include "platform/dos/line_settings.h"

namespace dalu::dos {
namespace {

bool SetDivisor(LineSettings& settings, std::uint32_t baudRate) {
  if (baudRate == 0) return false;
  // Integer division rounds down: 50000 baud gives divisor 2, and the line then runs at 57600.
  const std::uint32_t divisor = kUartBaseRate / baudRate;
  if (divisor == 0 || divisor > 0xFFFF) return false;
  settings.divisorHigh = static_cast<std::uint8_t>(divisor >> 8);
  settings.divisorLow = static_cast<std::uint8_t>(divisor & 0xFF);
  return true;
}

// An unknown letter answers -1, because 0x00 already means no parity.
int ParityBits(char parity) {
  switch (parity) {
    case '0': case 'N': case 'n': return 0x00;
    case '1': case 'O': case 'o': return 0x08;
    case '2': case 'E': case 'e': return 0x18;
    default: return -1;
  }
}

}  // namespace

bool ConfigureComLine(LineSettings& settings, std::uint32_t baudRate, int dataBits, int stopBits,
                      char parity) {
  const bool dataBitsValid = dataBits >= 5 && dataBits <= 8;
  const bool stopBitsValid = stopBits == 1 || stopBits == 2;
  const int parityBits = ParityBits(parity);
  int control = 0;
  // Each valid part adds its own bits: 8 data bits, 2 stop bits and even parity give 3 + 0x04 +
  // 0x18 = 0x1F.
  if (dataBitsValid) control += dataBits - 5;
  if (stopBits == 2) control += 0x04;
  if (parityBits >= 0) control += parityBits;
  settings.lineControl = static_cast<std::uint8_t>(control);
  const bool divisorValid = SetDivisor(settings, baudRate);
  return divisorValid && dataBitsValid && stopBitsValid && parityBits >= 0;
}

}  // namespace dalu::dos
