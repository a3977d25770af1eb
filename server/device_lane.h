#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QThread>
#include <QTimer>

#include "devicelink/telegram.h"
#include "server/fiber.h"
#include "server/server_device.h"

namespace dalu::server {

using devicelink::TelegramLines;

// A thread of its own for the devices of one line (a COM port, or the CAN
// card): their transactions block there, pumping only that thread's events,
// so that no request ever waits inside another request's wait and a long
// operation on one line never delays another line.
//
// Requests run one after the other in the order they came; a device that
// serves its nodes apart (the CAN controller) runs the requests of
// different nodes side by side, each on a fiber of its own, and those of one
// node one after the other. A device whose
// stream holds the line (TStreamDevice) serves only the stream's client
// while the stream is open: another client's request waits for the stream to
// end, and answers $31 (device is busy) when it has waited 5000 ms; a stream
// left idle for TStreamDevice::kStreamIdleMs is aborted by a request that
// waits for it. Replies come back to the thread that made the lane, as
// events.
class TDeviceLane {
public:
  using Factory = std::function<std::unique_ptr<TAbstractDevice>()>;
  // Takes the finished telegram, on the thread that made the lane.
  using ReplyCallback = std::function<void(TelegramLines reply)>;

  static constexpr std::int64_t kBusyWaitMs = 5000;

  explicit TDeviceLane(const std::string& name);
  // Ends the request that runs (its waits end at once) and frees the
  // devices on their thread.
  ~TDeviceLane();
  TDeviceLane(const TDeviceLane&) = delete;
  TDeviceLane& operator=(const TDeviceLane&) = delete;

  // Makes a device on the lane's thread, where its waits and notifiers live,
  // and keeps it; throws what the factory threw. Answers null when the
  // factory made none. `nodesApart`: the device serves different nodes at
  // the same time.
  TAbstractDevice* Make(const Factory& factory, bool nodesApart = false);
  // Whether the client that sent a request is still there (null: taken as
  // there).
  using Presence = std::shared_ptr<const std::atomic<bool>>;

  // Queues a request for `device` (one made here), called with `node`. A
  // request whose client has gone when its turn comes is dropped unrun.
  void Submit(TAbstractDevice& device, std::uint8_t node, int client, Presence present, TelegramLines telegram,
              ReplyCallback done);
  // The client has gone: its queued requests are dropped and a stream it
  // holds is aborted.
  void DropClient(int client);
  // Hands `sink` (called on the thread that made the lane) to the device.
  void SetTrace(TAbstractDevice& device, TTraceSink sink);

private:
  struct Request {
    TAbstractDevice* device;
    std::uint8_t node;
    int client;
    Presence present;
    TelegramLines telegram;
    ReplyCallback done;
    std::int64_t queuedAt;
  };
  struct Running {
    Request request;
    std::unique_ptr<TFiber> fiber;
  };
  struct Stream {
    int client;
    std::uint8_t node;
    std::int64_t lastActivity;
  };
  class Thread;

  // Runs on the lane's thread: resumes the requests that wait and starts
  // every request that may start, until none is left; a call inside a
  // running request's wait returns at once.
  void Drain();
  // The next request that may start (or whose wait for a stream has
  // ended), taken from the queue; none when every queued request waits.
  std::optional<Request> TakeNext();
  bool HeldBack(const Request& request) const;
  // Another request of the same device (and node, for a device that serves
  // its nodes apart) is running.
  bool DeviceBusy(const Request& request) const;
  void Start(Request request);
  // Resumes each waiting request once; answers whether one ended.
  bool ResumeWaiting();
  // Lets the requests that still run end (their waits end at once on a
  // thread asked to stop).
  void Finish();
  void AbortIdleStreams();
  void AbortStreamsOfDroppedClients();
  void Execute(Request& request);
  void NoteStream(const Request& request);
  void Reply(Request& request);
  void ArmWakeUp();
  void Wake();

  std::unique_ptr<Thread> thread_;
  // Lives on the lane's thread: the target of everything posted to it.
  std::unique_ptr<QObject> worker_;
  // Lives on the thread that made the lane: where replies go.
  QObject home_;
  std::unique_ptr<QTimer> wakeUp_;

  std::mutex mutex_;
  std::deque<Request> queue_;
  std::vector<int> droppedClients_;

  // Only the lane's thread touches these.
  std::vector<std::unique_ptr<TAbstractDevice>> devices_;
  std::set<TAbstractDevice*> nodesApart_;
  // A list: a running request's fiber holds on to its entry.
  std::list<Running> running_;
  std::map<TAbstractDevice*, Stream> streams_;
  std::set<int> goneClients_;
  bool draining_ = false;
};

// What the device table holds for a device that lives on a lane: the
// manager sends its requests to the lane, and trace sinks reach the device
// on its own thread.
class TLaneEntry : public TAbstractDevice {
public:
  TLaneEntry(TDeviceLane& lane, TAbstractDevice& device) : lane_(lane), device_(device) {}
  void SetTrace(TTraceSink sink) override { lane_.SetTrace(device_, std::move(sink)); }
  TDeviceLane& Lane() const { return lane_; }
  TAbstractDevice& Device() const { return device_; }

private:
  TDeviceLane& lane_;
  TAbstractDevice& device_;
};

}  // namespace dalu::server
