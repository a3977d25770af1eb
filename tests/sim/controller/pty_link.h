#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace dalu::sim {

// One pseudo-terminal whose slave side a program opens as its serial port;
// the simulator reads and writes the master side from the Qt event loop. A
// pseudo-terminal ignores the line speed, so with pacing on the link itself
// spaces the bytes at the byte time of 9600 baud (10 bits a byte) in both
// directions: a byte reaches the other side one byte time after the one
// before it, and the controller answers one byte time after the byte that
// made it answer. Paced output is written by a thread of the link at each
// byte's due time (the event loop's timers are only good to a millisecond,
// a byte time at 9600 baud).
class PtyLink : public QObject {
public:
  using Receiver = std::function<void(std::span<const std::uint8_t> bytes)>;

  explicit PtyLink(bool paced = false, QObject* parent = nullptr);
  ~PtyLink() override;
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

  // The path that a program opens (/dev/pts/N).
  const std::string& SlavePath() const { return slavePath_; }
  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
  // Sends the bytes, the first no earlier than `delayMs` from now.
  void Send(std::vector<std::uint8_t> bytes, int delayMs);
  void SetPaced(bool paced) { paced_ = paced; }
  bool Paced() const { return paced_; }

  static constexpr double kByteTimeMs = 10.0 * 1000.0 / 9600.0;

private:
  using Clock = std::chrono::steady_clock;
  struct TimedByte {
    Clock::time_point due;
    std::uint8_t byte;
  };

  void ReadMaster();
  void Run();
  void FlushDueOutput();
  void Schedule();
  void WriteMaster(std::span<const std::uint8_t> bytes);
  void WritePaced();

  bool paced_;
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  Receiver receiver_;
  QSocketNotifier* notifier_;
  QTimer* timer_;
  std::deque<TimedByte> incoming_;
  std::deque<TimedByte> outgoing_;
  Clock::time_point lastIn_{};
  Clock::time_point lastOut_{};
  std::optional<Clock::time_point> delivering_;  // due time of the bytes being handed on

  // The paced writer: bytes with their due times, written by `writer_`.
  std::mutex pacedLock_;
  std::condition_variable pacedWake_;
  std::deque<TimedByte> pacedBytes_;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace dalu::sim
