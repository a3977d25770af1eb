#pragma once

#include <QMetaObject>

#include "server/can_device.h"
#include "server/can_manager.h"

namespace dalu::server {

// Polls the card for received frames whenever the event loop of the thread
// that started it has nothing left to do and is about to sleep, so that
// frames reach their devices between requests too. A frame that arrives
// wakes the loop, so nothing waits for a poll, and an idle card costs no
// processor time.
class TCanPoller {
public:
  explicit TCanPoller(TCanManager& manager);
  ~TCanPoller();
  TCanPoller(const TCanPoller&) = delete;
  TCanPoller& operator=(const TCanPoller&) = delete;

  // Starts polling on the calling thread when the manager is ready (again:
  // nothing happens).
  void Start();
  bool Active() const { return static_cast<bool>(connection_); }

private:
  TCanManager& manager_;
  QMetaObject::Connection connection_;
};

// A CAN device as the server runs it: the card is polled between its
// requests as well, on the thread that the device lives on.
class TPolledCanDevice : public TCanDevice {
public:
  TPolledCanDevice(TCanManager& manager, std::uint8_t controller) : TCanDevice(manager, controller), poller_(manager) {
    poller_.Start();
  }

private:
  TCanPoller poller_;
};

}  // namespace dalu::server
