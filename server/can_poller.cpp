#include "server/can_poller.h"

#include "platform/forms/exception_barrier.h"

namespace dalu::server {

TCanPoller::TCanPoller(TCanManager& manager) : manager_(manager) {
  timer_.setInterval(1);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    forms::Guarded([this] {
      while (manager_.Poll()) {
      }
    });
  });
}

void TCanPoller::Start() {
  if (manager_.Ready() && !timer_.isActive()) timer_.start();
}

}  // namespace dalu::server
