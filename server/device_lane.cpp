#include "server/device_lane.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <set>

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/flag_guard.h"
#include "platform/rtl/tick_source.h"
#include "server/dispatch.h"
#include "server/stream_owner.h"

namespace dalu::server {

using namespace devicelink;

namespace {

// Naming a device never touches its line, so it is answered during another
// client's stream as well.
bool TouchesLine(const TelegramLines& telegram) {
  try {
    return ReadHex(telegram[kServiceLine]) != svcGetDeviceName;
  } catch (const rtl::EConvertError&) {
    return false;
  }
}

}  // namespace

// The lane's thread: its event loop runs until the lane goes, then the
// devices are freed where they live.
class TDeviceLane::Thread : public QThread {
public:
  explicit Thread(TDeviceLane& lane) : lane_(lane) {}

protected:
  void run() override {
    exec();
    lane_.devices_.clear();
    lane_.wakeUp_.reset();
    lane_.worker_.reset();
  }

private:
  TDeviceLane& lane_;
};

TDeviceLane::TDeviceLane(const std::string& name)
    : thread_(std::make_unique<Thread>(*this)), worker_(std::make_unique<QObject>()), wakeUp_(std::make_unique<QTimer>()) {
  thread_->setObjectName(QString::fromStdString(name));
  wakeUp_->setSingleShot(true);
  worker_->moveToThread(thread_.get());
  wakeUp_->moveToThread(thread_.get());
  QObject::connect(wakeUp_.get(), &QTimer::timeout, worker_.get(), [this] { Drain(); });
  thread_->start();
}

TDeviceLane::~TDeviceLane() {
  thread_->requestInterruption();
  QMetaObject::invokeMethod(worker_.get(), [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
  thread_->wait();
}

TAbstractDevice* TDeviceLane::Make(const Factory& factory) {
  std::exception_ptr failure;
  TAbstractDevice* made = nullptr;
  QMetaObject::invokeMethod(
      worker_.get(),
      [&] {
        try {
          std::unique_ptr<TAbstractDevice> device = factory();
          made = device.get();
          if (device) devices_.push_back(std::move(device));
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
  return made;
}

void TDeviceLane::Submit(TAbstractDevice& device, std::uint8_t node, int client, TelegramLines telegram,
                         ReplyCallback done) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back({&device, node, client, std::move(telegram), std::move(done), rtl::TickNow()});
  }
  Wake();
}

void TDeviceLane::DropClient(int client) {
  {
    const std::lock_guard lock(mutex_);
    std::erase_if(queue_, [client](const Request& request) { return request.client == client; });
    droppedClients_.push_back(client);
  }
  Wake();
}

void TDeviceLane::SetTrace(TAbstractDevice& device, TTraceSink sink) {
  TTraceSink relay;
  if (sink) {
    relay = [home = &home_, sink](const std::string& line) {
      QMetaObject::invokeMethod(home, [sink, line] { sink(line); }, Qt::QueuedConnection);
    };
  }
  QMetaObject::invokeMethod(worker_.get(), [&device, relay] { device.SetTrace(relay); }, Qt::QueuedConnection);
}

void TDeviceLane::Wake() {
  QMetaObject::invokeMethod(worker_.get(), [this] { Drain(); }, Qt::QueuedConnection);
}

void TDeviceLane::Drain() {
  if (draining_) return;
  rtl::FlagGuard draining(draining_);
  while (!thread_->isInterruptionRequested()) {
    AbortStreamsOfDroppedClients();
    AbortIdleStreams();
    std::optional<Request> next = TakeNext();
    if (!next) break;
    Run(*next);
  }
  ArmWakeUp();
}

bool TDeviceLane::HeldBack(const Request& request) const {
  const auto stream = streams_.find(request.device);
  return stream != streams_.end() && stream->second.client != request.client && TouchesLine(request.telegram);
}

std::optional<TDeviceLane::Request> TDeviceLane::TakeNext() {
  const std::int64_t now = rtl::TickNow();
  const std::lock_guard lock(mutex_);
  const auto next = std::ranges::find_if(
      queue_, [&](const Request& request) { return !HeldBack(request) || now - request.queuedAt >= kBusyWaitMs; });
  if (next == queue_.end()) return std::nullopt;
  Request request = std::move(*next);
  queue_.erase(next);
  return request;
}

void TDeviceLane::Run(Request& request) {
  if (HeldBack(request)) {
    SetResult(request.telegram, resDeviceBusy);
  } else {
    try {
      DispatchTelegram(*request.device, request.node, request.telegram);
    } catch (const std::exception& failure) {
      std::cerr << "daluserv: " << failure.what() << std::endl;
      SetResult(request.telegram, resDeviceError);
    }
    NoteStream(request);
  }
  Reply(request);
}

void TDeviceLane::NoteStream(const Request& request) {
  const auto* streams = dynamic_cast<const TStreamDevice*>(request.device);
  if (streams == nullptr) return;
  if (!streams->StreamOpen()) {
    streams_.erase(request.device);
    return;
  }
  const auto [stream, began] = streams_.try_emplace(request.device, Stream{request.client, request.node, 0});
  if (stream->second.client == request.client) stream->second.lastActivity = rtl::TickNow();
}

void TDeviceLane::Reply(Request& request) {
  QMetaObject::invokeMethod(
      &home_, [done = std::move(request.done), reply = std::move(request.telegram)] { done(reply); },
      Qt::QueuedConnection);
}

void TDeviceLane::AbortStreamsOfDroppedClients() {
  {
    const std::lock_guard lock(mutex_);
    goneClients_.insert(droppedClients_.begin(), droppedClients_.end());
    droppedClients_.clear();
  }
  std::erase_if(streams_, [&](const auto& entry) {
    if (!goneClients_.contains(entry.second.client)) return false;
    dynamic_cast<TStreamDevice&>(*entry.first).AbortStream(entry.second.node);
    return true;
  });
}

// A stream left idle gives its line up to a client that waits for it.
void TDeviceLane::AbortIdleStreams() {
  const std::int64_t now = rtl::TickNow();
  std::erase_if(streams_, [&](const auto& entry) {
    if (now - entry.second.lastActivity <= TStreamDevice::kStreamIdleMs) return false;
    {
      const std::lock_guard lock(mutex_);
      if (std::ranges::none_of(queue_, [&](const Request& request) { return HeldBack(request); })) return false;
    }
    dynamic_cast<TStreamDevice&>(*entry.first).AbortStream(entry.second.node);
    return true;
  });
}

// Requests held back by a stream need the lane again when their wait ends or
// when the stream has been idle long enough to be aborted.
void TDeviceLane::ArmWakeUp() {
  std::optional<std::int64_t> due;
  {
    const std::lock_guard lock(mutex_);
    for (const Request& request : queue_) {
      if (!HeldBack(request)) continue;
      const Stream& stream = streams_.at(request.device);
      const std::int64_t at =
          std::min(request.queuedAt + kBusyWaitMs, stream.lastActivity + TStreamDevice::kStreamIdleMs + 1);
      due = due ? std::min(*due, at) : at;
    }
  }
  if (!due) {
    wakeUp_->stop();
    return;
  }
  wakeUp_->start(static_cast<int>(std::clamp<std::int64_t>(*due - rtl::TickNow(), 0, kBusyWaitMs)));
}

}  // namespace dalu::server
