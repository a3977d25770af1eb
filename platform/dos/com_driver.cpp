/*
 * Runs a serial port through two rings without a background thread. Service moves arrived bytes
 * into the receive ring and queued bytes out to the line; it runs when a caller asks for a byte or
 * waits, so bytes move only during such calls, apart from the sending that ComWriteByte tries at
 * once. ComOpen fixes port and settings for the line it opens, so both must be chosen before it.
 */
#include "platform/dos/com_driver.h"

#include <poll.h>

#include <array>

#include "platform/profile/com_ports.h"
#include "platform/dos/termios_line.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tick_source.h"

namespace dalu::dos {

std::unique_ptr<SerialLine> OpenComPortLine(int port, const LineSettings& settings) {
  const std::string path = profile::ComPortPath(port);
  try {
    return std::make_unique<TermiosLine>(path, settings);
  } catch (const rtl::Exception& error) {
    throw rtl::Exception("Can not open COM" + std::to_string(port) + " (" + path + "): " + error.Message());
  }
}

ComDriver::ComDriver(LineOpener opener) : opener_(std::move(opener)) {
  SelectComPort(1);
  ConfigureComLine(2400, 8, 1, 'N');
}

ComDriver::~ComDriver() { ComClose(); }

void ComDriver::SelectComPort(int port) {
  if (port >= 1 && port <= 4) port_ = port;
}

void ComDriver::ConfigureComLine(std::uint32_t baudRate, int dataBits, int stopBits, char parity) {
  // The qualifier reaches the free function, which the member of the same name would hide. A later
  // valid call does not clear the error flag.
  if (!dos::ConfigureComLine(settings_, baudRate, dataBits, stopBits, parity)) lineError_ = true;
}

void ComDriver::ComOpen() {
  // The old line is given back before the new one is opened. If the opener throws, line_ stays
  // null and the driver counts as closed.
  ComClose();
  receive_.Clear();
  send_.Clear();
  overflow_ = false;
  line_ = opener_(port_, settings_);
}

void ComDriver::ComClose() {
  if (line_ == nullptr) return;
  line_->Close();
  line_.reset();
}

// Without an open line the byte just stays queued, and the next ComOpen discards it.
void ComDriver::ComWriteByte(std::uint8_t byte) {
  if (!send_.Put(byte)) overflow_ = true;
  TransmitQueued();
}

bool ComDriver::ComByteAvailable() {
  Service();
  return !receive_.Empty();
}

void ComDriver::FlushReceive() {
  while (ComByteAvailable()) ComReadByte();
}

bool ComDriver::WaitForByte(const Timer& timer) {
  return WaitFor([this] { return !receive_.Empty(); }, timer);
}

bool ComDriver::WaitForRoom(const Timer& timer) {
  return WaitFor([this] { return send_.Room() > 0; }, timer);
}

void ComDriver::WaitUntilExpired(const Timer& timer) {
  WaitFor([] { return false; }, timer);
}

void ComDriver::Service() {
  ReceiveArrived();
  TransmitQueued();
}

void ComDriver::ReceiveArrived() {
  if (line_ == nullptr) return;
  std::array<std::uint8_t, 256> arrived;
  std::size_t count;
  // A completely filled block may mean that more is waiting: 300 waiting bytes can come as 256 and
  // then 44, which ends the loop.
  do {
    count = line_->Receive(arrived);
    for (std::size_t i = 0; i < count; ++i) {
      if (!receive_.Put(arrived[i])) overflow_ = true;
    }
  } while (count == arrived.size());
}

void ComDriver::TransmitQueued() {
  if (line_ == nullptr) return;
  while (!send_.Empty()) {
    const auto queued = send_.Contiguous();
    const std::size_t taken = line_->Transmit(queued);
    send_.Drop(static_cast<std::uint16_t>(taken));
    // The line took less than offered, so the rest stays in the ring for a later call.
    if (taken < queued.size()) return;
  }
}

// Blocks on the line (or skips virtual time) one tick at a time, so the tick
// count is looked at as often as the BIOS counter would move.
bool ComDriver::WaitFor(const std::function<bool()>& ready, const Timer& timer) {
  for (;;) {
    Service();
    // Tested before the timer, so a byte that arrives just as time runs out still counts, and an
    // already expired timer still gets one look at the line.
    if (ready()) return true;
    if (TimerExpired(timer)) return false;
    const std::int64_t pause = MsUntilNextTick();
    if (rtl::Ticks().SkipIdleTime(rtl::TickNow() + pause)) continue;
    // Without a line, poll on no descriptors simply sleeps for the pause.
    if (line_ != nullptr) {
      line_->Wait(!send_.Empty(), pause);
    } else {
      ::poll(nullptr, 0, static_cast<int>(pause));
    }
  }
}

}  // namespace dalu::dos
