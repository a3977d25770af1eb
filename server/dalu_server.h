#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QTimer>

#include "server/manager.h"

namespace dalu::server {

// What the server asks of its debug window.
class TServerView {
public:
  virtual ~TServerView() = default;
  virtual void AddTraceLine(const std::string& line) = 0;
  virtual void ShowView() = 0;
  virtual void HideView() = 0;
};

// The application object: drives the manager from the event loop's idle
// time. Idle states: 0 the banner is not yet written, 1 serving, 2 quitting
// (the manager is freed and the application asked to quit).
//
// The idle pass runs from a timer: at zero interval while the manager has
// work (a handler announced or closed, or replies waiting) and at a slow
// tick otherwise, so that an idle server sleeps in the kernel.
// Requests themselves run on the threads of their lines (server commands
// inside the DDE callbacks); this thread waits for none of them.
class TDaluServer : public QObject {
public:
  static constexpr int kSlowTickMs = 500;
  static constexpr char kBanner[] = "Dalu-Server, Version 2.2.1, 11.11.97";

  // Takes the manager (made, with its start-up script run, before any window
  // exists, so that ShowServer and HideServer lines of the script do nothing).
  explicit TDaluServer(std::unique_ptr<TDaluManager> manager);
  ~TDaluServer() override;

  // Connects the debug window: the manager's ShowServer and HideServer and
  // the trace sink reach it from now on.
  void AttachView(TServerView* view);
  void ShowServer();
  void HideServer();
  void TraceOn();
  void TraceOff();

  // One idle pass (the timer calls it; tests may too).
  void AppIdle();
  std::uint8_t IdleState() const { return idleState_; }
  bool FastTimer() const { return idleTimer_.interval() == 0; }
  TDaluManager* Manager() const { return manager_.get(); }
  // Called in the quitting state after the manager is freed; by default asks
  // the application to quit.
  void SetOnQuit(std::function<void()> quit) { onQuit_ = std::move(quit); }

private:
  void UpdateTimer();

  std::unique_ptr<TDaluManager> manager_;
  TServerView* view_ = nullptr;
  QTimer idleTimer_;
  std::uint8_t idleState_ = 0;
  bool inStep_ = false;
  std::function<void()> onQuit_;
};

}  // namespace dalu::server
