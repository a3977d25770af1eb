/*
 * Runs one COM port and lets a caller wait for a number of bytes until a deadline. While a wait
 * runs, incoming bytes move from the driver into arrived_; Read empties arrived_ before it asks
 * the driver, which keeps the bytes in order. BytesWaiting counts both places, so moving bytes
 * does not disturb a wait's condition. The port number in dcb_.Id doubles as the open state, and
 * Open must succeed before the port is read, written or waited on.
 */
#include "server/serial_port.h"

#include <algorithm>
#include <cstdio>

#include <poll.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"

namespace dalu::server {
namespace {

constexpr std::size_t kTraceLimit = 250;
constexpr std::int64_t kStopCheckMs = 250;

// Without an application object the answer is false, so a wait then blocks in poll instead of
// pumping an event loop.
bool OnMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace

TSerialPort::TSerialPort() {
  comm::BuildCommDCB("COM1:9600,N,8,1", dcb_);
  // IsOpen takes any Id from zero up as an open port, so the Id is set to -1 whatever the parsed
  // text put there.
  dcb_.Id = -1;
}

TSerialPort::~TSerialPort() { Close(); }

bool TSerialPort::Open(std::uint8_t port, std::uint32_t baudRate, std::uint8_t byteSize, comm::Parity parity,
                       comm::StopBits stopBits) {
  const int id = comm::OpenComm("COM" + std::to_string(port), kQueueSize, kQueueSize);
  if (id < 0) return false;
  // Stored before the settings are applied, so that Close in the failure branch finds the port to
  // release.
  dcb_.Id = id;
  dcb_.BaudRate = baudRate;
  dcb_.ByteSize = byteSize;
  dcb_.ParityMode = parity;
  dcb_.Stop = stopBits;
  if (comm::SetCommState(dcb_) != 0) {
    Close();
    return false;
  }
  notifier_ = std::make_unique<QSocketNotifier>(comm::CommHandle(id), QSocketNotifier::Read);
  // Off until a pumping wait turns it on; otherwise any event loop run between waits would take
  // bytes as well.
  notifier_->setEnabled(false);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { TakeArrived(); });
  return true;
}

void TSerialPort::Close() {
  // The notifier goes first so that it never watches a closed handle. A repeated Close finds the
  // Id at -1 and closes nothing, so the destructor may follow an explicit Close.
  notifier_.reset();
  if (dcb_.Id >= 0) comm::CloseComm(dcb_.Id);
  dcb_.Id = -1;
  arrived_.clear();
}

void TSerialPort::WatchLine(bool on) {
  if (notifier_) notifier_->setEnabled(on);
}

bool TSerialPort::WaitForBytes(std::size_t count, std::int64_t deadlineMs) {
  if (BytesWaiting() >= count) return true;
  return OnMainThread() ? PumpForBytes(count, deadlineMs) : PollForBytes(count, deadlineMs);
}

bool TSerialPort::PumpForBytes(std::size_t count, std::int64_t deadlineMs) {
  WatchLine(true);
  const bool arrived = forms::PumpUntil([&] { return BytesWaiting() >= count; }, deadlineMs);
  WatchLine(false);
  return arrived;
}

// What arrives is taken into the port's queue at once, so that each poll
// blocks until the next bytes come.
bool TSerialPort::PollForBytes(std::size_t count, std::int64_t deadlineMs) {
  for (;;) {
    if (BytesWaiting() >= count) return true;
    const std::int64_t now = rtl::TickNow();
    if (now > deadlineMs || QThread::currentThread()->isInterruptionRequested()) return false;
    pollfd line{comm::CommHandle(dcb_.Id), POLLIN, 0};
    // The extra millisecond lets the wait run past the deadline, which the test above needs to end
    // the loop. With a deadline of 1000, a tick of 900 gives 101 ms, and a tick of 500 gives 250
    // ms because the stop check caps it.
    const int ready = poll(&line, 1, static_cast<int>(std::min(deadlineMs + 1 - now, kStopCheckMs)));
    // A timeout or an interrupted poll returns to the top, where count, deadline and stop request
    // are tested again.
    if (ready <= 0) continue;
    // A failed line would make poll return at once on each pass, so the wait ends here,
    // successfully if enough bytes already wait.
    if ((line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return BytesWaiting() >= count;
    TakeArrived();
  }
}

// The notifier fires as long as bytes wait in the kernel; taking them into
// the port's queue lets the wait sleep until the next ones come.
void TSerialPort::TakeArrived() {
  std::uint8_t buffer[kReadSize];
  const int count = comm::ReadComm(dcb_.Id, buffer);
  if (count > 0) {
    arrived_.insert(arrived_.end(), buffer, buffer + count);
    Trace("Incoming_RS_Event", std::span(buffer, static_cast<std::size_t>(count)));
  } else if (count < 0) {
    // A line that failed stays quiet until it is read again by a wait.
    WatchLine(false);
    if (trace_) trace_("Incoming_RS_Event(" + std::to_string(dcb_.Id) + "): line error");
  }
}

std::uint16_t TSerialPort::BytesWaiting() {
  comm::COMSTAT status;
  comm::GetCommError(dcb_.Id, status);
  // Capped because a plain cast would wrap: 65536 waiting bytes would read as 0.
  return static_cast<std::uint16_t>(std::min<std::size_t>(arrived_.size() + status.cbInQue, 0xFFFF));
}

std::vector<std::uint8_t> TSerialPort::Read() {
  std::vector<std::uint8_t> data;
  const std::size_t taken = std::min(arrived_.size(), kReadSize);
  data.assign(arrived_.begin(), arrived_.begin() + static_cast<std::ptrdiff_t>(taken));
  arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<std::ptrdiff_t>(taken));
  if (data.size() < kReadSize) {
    std::uint8_t buffer[kReadSize];
    // The driver only fills the room left: with 200 bytes queued and 100 in the driver, this takes
    // 55 and leaves 45 for the next Read.
    const int count = comm::ReadComm(dcb_.Id, std::span(buffer, kReadSize - data.size()));
    if (count > 0) {
      data.insert(data.end(), buffer, buffer + count);
      // Only the driver's bytes are traced here; the queued ones were traced when TakeArrived took
      // them.
      Trace("Incoming_RS_Event", std::span(buffer, static_cast<std::size_t>(count)));
    } else if (count < 0 && trace_) {
      trace_("Incoming_RS_Event(" + std::to_string(dcb_.Id) + "): line error");
    }
  }
  return data;
}

void TSerialPort::Write(std::span<const std::uint8_t> data) {
  comm::WriteComm(dcb_.Id, data);
  Trace("Outgoing_RS_Event", data);
}

void TSerialPort::Trace(const char* event, std::span<const std::uint8_t> bytes) const {
  if (!trace_) return;
  std::string line = std::string(event) + "(" + std::to_string(dcb_.Id) + "):";
  for (std::uint8_t byte : bytes) {
    // Tested before a byte is added, so a line can slightly pass the limit:
    // "Outgoing_RS_Event(1):" has 21 characters, and 77 bytes of three characters each bring it to
    // 252.
    if (line.size() >= kTraceLimit) break;
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", byte);
    line += hex;
  }
  trace_(line);
}

}  // namespace dalu::server
