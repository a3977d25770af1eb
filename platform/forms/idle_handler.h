#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

namespace dalu::forms {

// What an idle step leaves to do.
enum class IdleResult {
  More,     // more work at once: the next step runs as soon as the loop is idle
  Waiting,  // waiting for a peer: the next step runs at the slow tick
  Done,     // nothing left: the handler stops
};

// The application's idle handler: a step that runs whenever the event loop
// has nothing else to do, until it answers Done. It runs from a
// zero-interval timer while it has work and at a slow tick while it waits,
// so an idle program never spins. The timer is stopped while a step runs:
// a step that pumps events (a wait for the server, a message box) is never
// entered again from inside itself. An error escaping a step goes to the
// exception barrier and the handler goes on at the slow tick.
class IdleHandler : public QObject {
public:
  static constexpr int kSlowTickMs = 20;

  explicit IdleHandler(std::function<IdleResult()> step, int slowTickMs = kSlowTickMs);

  void Start();
  void Stop();
  // Started and not yet done.
  bool Active() const { return active_; }
  // How many steps have run (tests and benchmarks).
  long Steps() const { return steps_; }

private:
  void RunStep();

  std::function<IdleResult()> step_;
  int slowTickMs_;
  QTimer timer_;
  bool active_ = false;
  bool running_ = false;
  long steps_ = 0;
};

}  // namespace dalu::forms
