// The kernel's termios2 interface sets any baud rate (14400 and 28800 have no
// B constant); its header clashes with <termios.h>, so this file uses only it.
#include "platform/dos/termios_line.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/exception.h"

namespace dalu::dos {
namespace {

std::string SystemReason() { return std::strerror(errno); }

tcflag_t CharacterSize(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

// DTR and RTS low, as the driver leaves them at open and close. A
// pseudo-terminal has no modem lines and refuses the call; that is fine.
void ClearModemLines(int fd) {
  const int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIC, &lines);
}

}  // namespace

struct TermiosLine::SavedState {
  termios2 settings{};
};

TermiosLine::TermiosLine(const std::string& devicePath, const LineSettings& settings) {
  fd_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw rtl::Exception(SystemReason());
  auto saved = std::make_unique<SavedState>();
  if (ioctl(fd_, TCGETS2, &saved->settings) != 0 || ioctl(fd_, TIOCEXCL) != 0) {
    const std::string reason = SystemReason();
    ::close(fd_);
    fd_ = -1;
    throw rtl::Exception(reason);
  }
  saved_ = std::move(saved);
  try {
    Configure(settings);
  } catch (...) {
    Close();
    throw;
  }
}

TermiosLine::~TermiosLine() { Close(); }

void TermiosLine::Configure(const LineSettings& settings) {
  termios2 line{};
  line.c_cflag = BOTHER | (BOTHER << IBSHIFT) | CREAD | CLOCAL | CharacterSize(settings.DataBits());
  if (settings.StopBits() == 2) line.c_cflag |= CSTOPB;
  if (settings.ParityOn()) line.c_cflag |= settings.ParityEven() ? PARENB : PARENB | PARODD;
  line.c_ispeed = settings.BaudRate();
  line.c_ospeed = settings.BaudRate();
  if (ioctl(fd_, TCSETS2, &line) != 0) throw rtl::Exception(SystemReason());
  ClearModemLines(fd_);
}

std::size_t TermiosLine::Receive(std::span<std::uint8_t> into) {
  const ssize_t count = ::read(fd_, into.data(), into.size());
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::size_t TermiosLine::Transmit(std::span<const std::uint8_t> bytes) {
  const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void TermiosLine::Wait(bool wantTransmit, std::int64_t timeoutMs) {
  pollfd watched{fd_, static_cast<short>(POLLIN | (wantTransmit ? POLLOUT : 0)), 0};
  const int timeout = static_cast<int>(timeoutMs < 0 ? 0 : timeoutMs);
  if (::poll(&watched, 1, timeout) <= 0) return;
  // A line that has hung up reports so at once and for good: sit out the
  // time instead of spinning.
  if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) ::poll(nullptr, 0, timeout);
}

void TermiosLine::Close() {
  if (fd_ < 0) return;
  ioctl(fd_, TCFLSH, TCIOFLUSH);
  ClearModemLines(fd_);
  ioctl(fd_, TCSETS2, &saved_->settings);
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace dalu::dos
