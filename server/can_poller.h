#pragma once

#include <QTimer>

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

}  // namespace dalu::server
