#pragma once

#include <QTimer>

#include "server/can_device.h"
#include "server/can_manager.h"

namespace dalu::server {

// Polls the card for received frames every millisecond once the manager is
// ready, so that frames reach their devices between requests too.
class TCanPoller {
public:
  explicit TCanPoller(TCanManager& manager);
  // Starts polling when the manager is ready (again: nothing happens).
  void Start();
  bool Active() const { return timer_.isActive(); }

private:
  TCanManager& manager_;
  QTimer timer_;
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
