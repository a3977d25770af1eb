#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tests/sim/bootstrap/bootstrap_target.h"

namespace dalu::sim {

// What the program on the other end had set the line to when its first byte came.
struct ObservedLine {
  std::uint32_t baudRate = 0;
  int dataBits = 0;
  int stopBits = 0;
  bool parity = false;
  bool raw = false;  // no echo, no line editing, no character translation
};

// A boot-strap target on a pseudo-terminal, served by a thread of its own.
// The program under test opens SlavePath() as its serial port. The server
// keeps the slave open itself (in raw mode), so the line stays up before the
// program opens it and after it has closed it.
class PtyBootstrapServer {
public:
  explicit PtyBootstrapServer(BootstrapConfig config);
  ~PtyBootstrapServer();
  PtyBootstrapServer(const PtyBootstrapServer&) = delete;
  PtyBootstrapServer& operator=(const PtyBootstrapServer&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  // Ends the serving thread; the target and the observed line may be read after it.
  void Stop();
  const BootstrapTarget& Target() const { return target_; }
  const ObservedLine& Line() const { return observed_; }
  // The line's settings now (after the program has given it back, say).
  ObservedLine CurrentLine() const;

private:
  void Serve();

  BootstrapTarget target_;
  ObservedLine observed_;
  bool observedOnce_ = false;
  int master_ = -1;
  int slave_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::string slavePath_;
  std::thread thread_;
};

}  // namespace dalu::sim
