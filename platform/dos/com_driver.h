#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/dos/bios_timer.h"
#include "platform/dos/com_ring.h"
#include "platform/dos/line_settings.h"
#include "platform/dos/serial_line.h"

namespace dalu::dos {

// Opens the line of COM`port` set to `settings`; throws rtl::Exception with
// a message that names the port, its device and the reason.
using LineOpener = std::function<std::unique_ptr<SerialLine>(int port, const LineSettings& settings)>;

// The line of COM`port` on its terminal device (COMPORTS.INI).
std::unique_ptr<SerialLine> OpenComPortLine(int port, const LineSettings& settings);

// The boot loader's serial driver: one port at a time, a receive ring and a
// send ring. What the interrupt routine did on the PC happens here whenever
// the driver is asked for a byte or waits: arrived bytes go into the receive
// ring (a full ring drops the newest), and the send ring goes out as fast as
// the line takes it.
class ComDriver {
public:
  // Starts on COM1 at 2400 baud, 8 data bits, 1 stop bit, no parity.
  explicit ComDriver(LineOpener opener = OpenComPortLine);
  ~ComDriver();
  ComDriver(const ComDriver&) = delete;
  ComDriver& operator=(const ComDriver&) = delete;

  // Ports 1 to 4; any other number changes nothing.
  void SelectComPort(int port);
  int Port() const { return port_; }
  // Takes effect at the next ComOpen. Invalid values set the line error flag.
  void ConfigureComLine(std::uint32_t baudRate, int dataBits, int stopBits, char parity);
  const LineSettings& Settings() const { return settings_; }
  bool LineError() const { return lineError_; }

  // Empties both rings and opens the line; throws rtl::Exception when the
  // port cannot be opened.
  void ComOpen();
  // Drops what is not sent yet and gives the line back as it was.
  void ComClose();
  bool IsOpen() const { return line_ != nullptr; }

  // The byte at the receive tail (callers test ComByteAvailable first).
  std::uint8_t ComReadByte() { return receive_.Take(); }
  // Queues `byte`; a full send ring drops it and sets the overflow flag.
  void ComWriteByte(std::uint8_t byte);
  bool ComByteAvailable();
  // Reads and drops every byte that is waiting.
  void FlushReceive();
  std::uint16_t SendRoom() const { return send_.Room(); }
  // Set when a full ring dropped a byte, received or to be sent.
  bool Overflow() const { return overflow_; }

  // Wait until a byte has arrived, there is room in the send ring, or
  // `timer` has expired (answering false); the line is served meanwhile.
  bool WaitForByte(const Timer& timer);
  bool WaitForRoom(const Timer& timer);
  void WaitUntilExpired(const Timer& timer);

private:
  void Service();
  void ReceiveArrived();
  void TransmitQueued();
  bool WaitFor(const std::function<bool()>& ready, const Timer& timer);

  LineOpener opener_;
  std::unique_ptr<SerialLine> line_;
  int port_ = 1;
  LineSettings settings_;
  bool lineError_ = false;
  ComRing receive_;
  ComRing send_;
  bool overflow_ = false;
};

}  // namespace dalu::dos
