// Reads the line settings through termios2, whose header clashes with <termios.h>.
#include "tests/sim/bootstrap/pty_bootstrap_server.h"
#include "tests/sim/pty/pseudo_terminal.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <stdexcept>

namespace dalu::sim {
namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
  Clock::time_point due;
  std::uint8_t byte;
};

// Clears every input, output and local flag, so that bytes such as carriage return and NUL pass
// unchanged and without echo. The size bits are cleared before CS8 is set because they form one
// field.
void MakeRaw(int fd) {
  termios2 line{};
  if (ioctl(fd, TCGETS2, &line) != 0) throw std::runtime_error("cannot read the pty's settings");
  line.c_iflag = 0;
  line.c_oflag = 0;
  line.c_lflag = 0;
  line.c_cflag = (line.c_cflag & ~CSIZE) | CS8 | CREAD | CLOCAL;
  if (ioctl(fd, TCSETS2, &line) != 0) throw std::runtime_error("cannot set the pty to raw mode");
}

int DataBits(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

}  // namespace

PtyBootstrapServer::PtyBootstrapServer(BootstrapConfig config) : target_(config) {
  const PseudoTerminal pty = OpenPseudoTerminal();
  master_ = pty.master;
  slave_ = pty.slave;
  slavePath_ = pty.slavePath;
  MakeRaw(slave_);
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  // The thread starts last, since Serve uses the descriptors set above.
  thread_ = std::thread([this] { Serve(); });
}

PtyBootstrapServer::~PtyBootstrapServer() {
  // The thread must have ended before its descriptors are closed.
  Stop();
  for (const int fd : {master_, slave_, wakeRead_, wakeWrite_}) {
    if (fd >= 0) ::close(fd);
  }
}

void PtyBootstrapServer::Stop() {
  // Makes a second call harmless, as when a test has stopped the server before the destructor
  // does.
  if (!thread_.joinable()) return;
  const char stop = 's';
  // The byte makes the pipe readable, which wakes a poll that may be waiting without a time limit.
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &stop, 1);
  thread_.join();
}

// Replies keep their order: one that is late holds back those after it.
void PtyBootstrapServer::Serve() {
  std::deque<Pending> pending;
  for (;;) {
    int timeout = -1;
    if (!pending.empty()) {
      // Rounded up, so that 0.4 ms left waits 1 ms; rounding down to 0 would spin until the reply
      // is due. A time already past is raised to 0, because a negative timeout makes poll wait for
      // ever.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(pending.front().due - Clock::now());
      timeout = static_cast<int>(std::max<std::int64_t>(0, wait.count()));
    }
    pollfd watched[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    ::poll(watched, 2, timeout);
    // Checked before any input, so a stop ends the loop at once and drops replies still waiting.
    if (watched[1].revents != 0) return;
    if ((watched[0].revents & POLLIN) != 0) {
      std::uint8_t bytes[512];
      const ssize_t count = ::read(master_, bytes, sizeof bytes);
      // The settings are taken once, before the target sees the first byte, so what the program
      // sets later does not change them.
      if (count > 0 && !observedOnce_) {
        observed_ = CurrentLine();
        observedOnce_ = true;
      }
      for (ssize_t i = 0; i < count; ++i) {
        if (const auto reply = target_.Receive(bytes[i])) {
          auto due = Clock::now() + std::chrono::milliseconds(reply->delayMs);
          // A reply due at once after one that is 100 ms late gets the late one's time. The queue
          // thus stays sorted and its front is always the next to send.
          if (!pending.empty() && pending.back().due > due) due = pending.back().due;
          pending.push_back({due, reply->byte});
        }
      }
    }
    while (!pending.empty() && pending.front().due <= Clock::now()) {
      [[maybe_unused]] const ssize_t written = ::write(master_, &pending.front().byte, 1);
      pending.pop_front();
    }
  }
}

ObservedLine PtyBootstrapServer::CurrentLine() const {
  termios2 line{};
  // Both ends of a pseudo-terminal share one set of settings, so the server's own slave descriptor
  // shows what the program has set.
  if (ioctl(slave_, TCGETS2, &line) != 0) throw std::runtime_error("cannot read the pty's settings");
  ObservedLine observed;
  observed.baudRate = line.c_ospeed;
  observed.dataBits = DataBits(line.c_cflag);
  observed.stopBits = (line.c_cflag & CSTOPB) != 0 ? 2 : 1;
  observed.parity = (line.c_cflag & PARENB) != 0;
  // Local and output flags must all be off, but of the input flags only the three that translate
  // characters or act on flow control count.
  observed.raw = line.c_lflag == 0 && line.c_oflag == 0 && (line.c_iflag & (ICRNL | IXON | INLCR)) == 0;
  return observed;
}

}  // namespace dalu::sim
