/*
 * Drains the card through TCanManager::Poll each time the Qt event dispatcher of the thread that
 * called Start signals aboutToBlock.
 */
#include "server/can_poller.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "platform/forms/exception_barrier.h"

namespace dalu::server {

TCanPoller::TCanPoller(TCanManager& manager) : manager_(manager) {}

// The connected lambda captures this, so the connection must not outlive the object.
TCanPoller::~TCanPoller() { QObject::disconnect(connection_); }

void TCanPoller::Start() {
  if (!manager_.Ready() || connection_) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
  if (dispatcher == nullptr) return;
  connection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
    forms::Guarded([this] {
      while (manager_.Poll()) {
      }
    });
  });
}

}  // namespace dalu::server
