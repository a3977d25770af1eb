#include "tests/sim/controller/pty_link.h"
#include "tests/sim/pty/pseudo_terminal.h"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

namespace dalu::sim {
namespace {

// An incoming byte whose due time is this close is handed on: the timer has
// millisecond resolution, and handing a byte on early changes nothing, since
// the answer it causes is timed from its due time.
constexpr auto kDueSlack = std::chrono::microseconds(1000);

std::chrono::steady_clock::duration ByteTime() {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double, std::milli>(PtyLink::kByteTimeMs));
}

void MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;
  cfmakeraw(&settings);
  tcsetattr(fd, TCSANOW, &settings);
}

}  // namespace

PtyLink::PtyLink(bool paced, QObject* parent) : QObject(parent), paced_(paced) {
  const PseudoTerminal pty = OpenPseudoTerminal();
  master_ = pty.master;
  slave_ = pty.slave;
  slavePath_ = pty.slavePath;
  MakeRaw(slave_);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadMaster(); });
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { Run(); });
  writer_ = std::thread([this] { WritePaced(); });
}

PtyLink::~PtyLink() {
  {
    std::lock_guard<std::mutex> lock(pacedLock_);
    stopping_ = true;
  }
  pacedWake_.notify_all();
  writer_.join();
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void PtyLink::WritePaced() {
  // The kernel's default timer slack (50 us) would make every byte late, and
  // a sleeping thread wakes late by some tens of microseconds more: it sleeps
  // until just before the due time and spins the rest.
  prctl(PR_SET_TIMERSLACK, 1UL);
  constexpr auto kSpin = std::chrono::microseconds(100);
  std::unique_lock<std::mutex> lock(pacedLock_);
  for (;;) {
    pacedWake_.wait(lock, [this] { return stopping_ || !pacedBytes_.empty(); });
    if (stopping_) return;
    const Clock::time_point due = pacedBytes_.front().due;
    if (Clock::now() < due - kSpin) {
      // Woken early by new bytes (which come after these) or just before the due time.
      pacedWake_.wait_until(lock, due - kSpin, [this] { return stopping_; });
      continue;
    }
    const std::uint8_t byte = pacedBytes_.front().byte;
    pacedBytes_.pop_front();
    lock.unlock();
    while (Clock::now() < due) {
    }
    WriteMaster(std::span(&byte, 1));
    lock.lock();
  }
}

void PtyLink::ReadMaster() {
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    const std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(count));
    if (!paced_ && incoming_.empty()) {
      if (receiver_) receiver_(bytes);
      continue;
    }
    for (std::uint8_t byte : bytes) {
      lastIn_ = std::max(lastIn_, Clock::now()) + (paced_ ? ByteTime() : Clock::duration::zero());
      incoming_.push_back({lastIn_, byte});
    }
  }
  Run();
}

void PtyLink::Send(std::vector<std::uint8_t> bytes, int delayMs) {
  // The controller answers when the byte that made it answer was due, not
  // when the timer got round to it, so timer lateness does not add up.
  const Clock::time_point base = delivering_ ? *delivering_ : Clock::now();
  const Clock::time_point notBefore = base + std::chrono::milliseconds(delayMs);
  if (!paced_ && delayMs == 0 && outgoing_.empty()) {
    WriteMaster(bytes);
    return;
  }
  Clock::time_point start = std::max(notBefore, lastOut_);
  if (paced_) {
    {
      std::lock_guard<std::mutex> lock(pacedLock_);
      for (std::uint8_t byte : bytes) {
        start += ByteTime();
        pacedBytes_.push_back({start, byte});
      }
    }
    lastOut_ = start;
    pacedWake_.notify_all();
    return;
  }
  for (std::uint8_t byte : bytes) outgoing_.push_back({start, byte});
  lastOut_ = start;
  FlushDueOutput();
  Schedule();
}

void PtyLink::FlushDueOutput() {
  const Clock::time_point now = Clock::now() + kDueSlack;
  std::vector<std::uint8_t> due;
  while (!outgoing_.empty() && outgoing_.front().due <= now) {
    due.push_back(outgoing_.front().byte);
    outgoing_.pop_front();
  }
  if (!due.empty()) WriteMaster(due);
}

void PtyLink::Run() {
  FlushDueOutput();
  const Clock::time_point now = Clock::now() + kDueSlack;
  std::vector<std::uint8_t> due;
  while (!incoming_.empty() && incoming_.front().due <= now) {
    due.push_back(incoming_.front().byte);
    delivering_ = incoming_.front().due;
    incoming_.pop_front();
  }
  if (!due.empty() && receiver_) receiver_(due);
  delivering_.reset();
  FlushDueOutput();
  Schedule();
}

void PtyLink::Schedule() {
  Clock::time_point next = Clock::time_point::max();
  if (!outgoing_.empty()) next = outgoing_.front().due;
  if (!incoming_.empty()) next = std::min(next, incoming_.front().due);
  if (next == Clock::time_point::max()) return;
  const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now());
  timer_->start(static_cast<int>(std::max<std::int64_t>(0, wait.count() / 1000)));
}

void PtyLink::WriteMaster(std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = write(master_, bytes.data() + sent, bytes.size() - sent);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      pollfd entry{master_, POLLOUT, 0};
      if (poll(&entry, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
}

}  // namespace dalu::sim
