#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/comm/comm.h"
#include "server/server_device.h"

class QSocketNotifier;

namespace dalu::server {

// One COM port through the serial communication functions, with the trace
// lines of every read and write. While a caller waits for bytes, a notifier
// on the line wakes the event loop and takes what arrived into the port's
// own queue, so waits block in the kernel instead of polling.
class TSerialPort {
public:
  static constexpr std::uint16_t kQueueSize = 1024;
  static constexpr std::size_t kReadSize = 255;

  TSerialPort();
  ~TSerialPort();
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;

  bool Open(std::uint8_t port, std::uint32_t baudRate, std::uint8_t byteSize, comm::Parity parity,
            comm::StopBits stopBits);
  void Close();
  bool IsOpen() const { return dcb_.Id >= 0; }

  // Bytes that a Read would answer now.
  std::uint16_t BytesWaiting();
  // Up to 255 waiting bytes (none when nothing waits or the line failed).
  std::vector<std::uint8_t> Read();
  // Sends every byte.
  void Write(std::span<const std::uint8_t> data);
  void SetTrace(TTraceSink sink) { trace_ = std::move(sink); }

  // Waits until `count` bytes wait or the tick count passes `deadlineMs`;
  // answers whether they came. On the program's main thread the wait pumps
  // the event loop, and arriving bytes wake it. On a thread of the port's
  // own it blocks on the line alone; it looks every 250 ms whether the
  // thread is asked to stop, and then gives up.
  bool WaitForBytes(std::size_t count, std::int64_t deadlineMs);

private:
  // While a wait pumps, arriving bytes wake the event loop.
  void WatchLine(bool on);
  bool PumpForBytes(std::size_t count, std::int64_t deadlineMs);
  bool PollForBytes(std::size_t count, std::int64_t deadlineMs);
  void TakeArrived();
  void Trace(const char* event, std::span<const std::uint8_t> bytes) const;

  comm::DCB dcb_;
  TTraceSink trace_;
  std::vector<std::uint8_t> arrived_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace dalu::server
