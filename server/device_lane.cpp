/*
 * Runs device requests on a thread that belongs to one line and posts the finished telegrams back
 * to the thread that made the lane. Submit and DropClient only touch what the mutex guards and
 * then post a Drain to the worker object. Drain does the rest on the lane's thread: it aborts
 * streams, resumes waiting fibers, starts what may start and sets the timer for the next deadline.
 */
#include "server/device_lane.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <set>

#include <QAbstractEventDispatcher>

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
    // An unreadable service is not held back either: DispatchTelegram answers it with a header
    // error before it calls the device.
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
    // Frames that arrived and replies that came are looked at before the
    // loop sleeps.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, lane_.worker_.get(),
                     [this] {
                       if (!lane_.running_.empty()) lane_.Drain();
                     });
    exec();
    // The fibers must end before the devices they use are freed, and a TFiber freed in mid-run
    // aborts the process. The timer and the worker are freed here because they were moved to this
    // thread.
    lane_.Finish();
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
  // The interruption comes first: it makes Drain leave its loop and TFiber::WaitUntil give up, so
  // that the posted quit gets its turn. The wait below keeps the members alive until the thread is
  // done with them.
  thread_->requestInterruption();
  QMetaObject::invokeMethod(worker_.get(), [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
  thread_->wait();
}

// The caller blocks until the lambda has run, which keeps the captured locals valid; called on the
// lane's own thread it would wait for itself. An exception is carried across in failure and thrown
// again for the caller.
TAbstractDevice* TDeviceLane::Make(const Factory& factory, bool nodesApart) {
  std::exception_ptr failure;
  TAbstractDevice* made = nullptr;
  QMetaObject::invokeMethod(
      worker_.get(),
      [&] {
        try {
          std::unique_ptr<TAbstractDevice> device = factory();
          made = device.get();
          if (device) devices_.push_back(std::move(device));
          if (made != nullptr && nodesApart) nodesApart_.insert(made);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
  return made;
}

void TDeviceLane::Submit(TAbstractDevice& device, std::uint8_t node, int client, Presence present,
                         TelegramLines telegram, ReplyCallback done) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back({&device, node, client, std::move(present), std::move(telegram), std::move(done), rtl::TickNow()});
  }
  Wake();
}

// The queue is cleaned at once, but streams_ belongs to the lane's thread, so the number is left
// for AbortStreamsOfDroppedClients. It then stays in goneClients_, so a client number must not be
// used again on this lane.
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
  // A request that pumps events while it waits can lead back here; a nested pass must not resume
  // or start anything inside the first.
  if (draining_) return;
  rtl::FlagGuard draining(draining_);
  while (!thread_->isInterruptionRequested()) {
    AbortStreamsOfDroppedClients();
    AbortIdleStreams();
    // Ended requests are cleared away before TakeNext, so the node they held is free in the same
    // pass. The loop stops only after a pass in which nothing ended and nothing could start.
    const bool ended = ResumeWaiting();
    std::optional<Request> next = TakeNext();
    if (next) Start(std::move(*next));
    else if (!ended) break;
  }
  ArmWakeUp();
}

// A request of a device that serves one node at a time never hands control
// back, so it runs straight away; one of a device whose nodes wait side by
// side gets a fiber, and the next pass over the running ones replies for it.
void TDeviceLane::Start(Request request) {
  if (!nodesApart_.contains(request.device)) {
    Execute(request);
    NoteStream(request);
    Reply(request);
    return;
  }
  Running& run = running_.emplace_back(Running{std::move(request), nullptr});
  // The fiber refers to the request inside the list entry, which stays put while others come and
  // go. Resume runs it to its first Yield or to its end; ResumeWaiting replies in either case.
  run.fiber = std::make_unique<TFiber>([this, &request = run.request] { Execute(request); });
  run.fiber->Resume();
}

bool TDeviceLane::ResumeWaiting() {
  bool ended = false;
  for (auto run = running_.begin(); run != running_.end();) {
    if (!run->fiber->Finished() && !run->fiber->Resume()) {
      ++run;
      continue;
    }
    NoteStream(run->request);
    Reply(run->request);
    // Only a finished fiber gets here, as its destructor demands.
    run = running_.erase(run);
    ended = true;
  }
  return ended;
}

void TDeviceLane::Finish() {
  while (!running_.empty()) ResumeWaiting();
}

bool TDeviceLane::DeviceBusy(const Request& request) const {
  const bool nodesApart = nodesApart_.contains(request.device);
  return std::ranges::any_of(running_, [&](const Running& run) {
    return run.request.device == request.device && (!nodesApart || run.request.node == request.node);
  });
}

bool TDeviceLane::HeldBack(const Request& request) const {
  const auto stream = streams_.find(request.device);
  return stream != streams_.end() && stream->second.client != request.client && TouchesLine(request.telegram);
}

std::optional<TDeviceLane::Request> TDeviceLane::TakeNext() {
  const std::int64_t now = rtl::TickNow();
  const std::lock_guard lock(mutex_);
  std::erase_if(queue_, [](const Request& request) { return request.present && !*request.present; });
  // The first request that may start is taken, not simply the front one, so the stream's own
  // client passes others held back ahead of it. One queued at 1000 and still held back is taken at
  // 6000.
  const auto next = std::ranges::find_if(queue_, [&](const Request& request) {
    return !DeviceBusy(request) && (!HeldBack(request) || now - request.queuedAt >= kBusyWaitMs);
  });
  if (next == queue_.end()) return std::nullopt;
  Request request = std::move(*next);
  queue_.erase(next);
  return request;
}

void TDeviceLane::Execute(Request& request) {
  // Still held back here means that the wait ran out in TakeNext; the device is not called, so the
  // open stream is left undisturbed.
  if (HeldBack(request)) {
    SetResult(request.telegram, resDeviceBusy);
    return;
  }
  try {
    DispatchTelegram(*request.device, request.node, request.telegram);
  } catch (const std::exception& failure) {
    std::cerr << "daluserv: " << failure.what() << std::endl;
    SetResult(request.telegram, resDeviceError);
  }
}

void TDeviceLane::NoteStream(const Request& request) {
  const auto* streams = dynamic_cast<const TStreamDevice*>(request.device);
  if (streams == nullptr) return;
  if (!streams->StreamOpen()) {
    streams_.erase(request.device);
    return;
  }
  // A new entry's time of 0 is replaced on the next line. A name query from another client finds
  // the existing entry and neither takes the stream over nor refreshes its idle time.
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
  // AbortStream runs without the mutex, so Submit is not kept waiting by it.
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
    // Idle for exactly kStreamIdleMs is not enough, which is why ArmWakeUp adds 1.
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
  for (const Running& run : running_) due = due ? std::min(*due, run.fiber->WakeAt()) : run.fiber->WakeAt();
  {
    const std::lock_guard lock(mutex_);
    for (const Request& request : queue_) {
      if (!HeldBack(request)) continue;
      const Stream& stream = streams_.at(request.device);
      // For a request queued at 2000 the wait ends at 7000, unless the stream passes its idle
      // limit sooner.
      const std::int64_t at =
          std::min(request.queuedAt + kBusyWaitMs, stream.lastActivity + TStreamDevice::kStreamIdleMs + 1);
      due = due ? std::min(*due, at) : at;
    }
  }
  if (!due) {
    wakeUp_->stop();
    return;
  }
  // A time already past gives 0, and the cap keeps the value within int; waking too early only
  // makes Drain work out the time anew.
  wakeUp_->start(static_cast<int>(std::clamp<std::int64_t>(*due - rtl::TickNow(), 0, kBusyWaitMs)));
}

}  // namespace dalu::server
