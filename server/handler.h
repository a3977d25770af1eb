#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "devicelink/telegram.h"
#include "devicelink/tick_timer.h"
#include "platform/dde/client.h"
#include "platform/dde/server.h"

namespace dalu::server {

using devicelink::TelegramLines;

// One announced client: the server's link back to the client's reply topic
// and the client's private topic SRVPORT<n> on the server's service.
//
// States: 0 announced -> 1 (link to the client open, own topic name sent) or
// 3 (the client's topic cannot be linked); 1 -> 2 when the client opens
// SRVPORT<n> (at once, in the open event), or 3 after 20000 ms; 2 -> 3 when
// either conversation closes. Requests are served and replies delivered only
// in state 2; in state 3 the pump removes the handler.
class TDaluHandler {
public:
  enum class State : std::uint8_t { Announced = 0, Connecting = 1, Serving = 2, Closed = 3 };
  using RequestCallback = std::function<void(TelegramLines telegram)>;

  static constexpr std::int64_t kConnectTimeoutMs = 20000;
  static constexpr std::int64_t kReplyTimeoutMs = 2000;

  // `onWork` is told whenever an event leaves the handler with work for the
  // pump (a state change or a reply to deliver).
  TDaluHandler(dde::Service& service, int number, std::string clientService, std::string clientTopic,
               RequestCallback request, std::function<void()> onWork);
  ~TDaluHandler();
  TDaluHandler(const TDaluHandler&) = delete;
  TDaluHandler& operator=(const TDaluHandler&) = delete;

  // One step of the state machine.
  void Step();

  // Takes the reply when line 2 holds this handler's number.
  bool TakeReply(TelegramLines& telegram);
  // Queues a reply; each waits at most 2000 ms for its delivery, in order.
  void QueueReply(TelegramLines telegram);

  int Number() const { return number_; }
  State CurrentState() const { return state_; }
  std::size_t RepliesWaiting() const { return replies_.size(); }
  // Something for the pump to do at once: a handler just announced or
  // closed, or replies to deliver. A handler waiting for its client to open
  // SRVPORT<n> leaves that state by the open event; its 20000 ms deadline
  // is met by the pump's slow tick.
  bool HasWork() const {
    return state_ == State::Announced || state_ == State::Closed || !replies_.empty();
  }
  // A request of this client is being carried out here, inside the DDE
  // callback (the handler must not be freed under it).
  bool InRequest() const { return inRequest_; }
  const std::string& OwnTopic() const { return ownTopic_.Topic(); }
  // Cleared (on any thread's view) once the client has closed its topic:
  // requests of a client that has gone are not run.
  std::shared_ptr<const std::atomic<bool>> Presence() const { return present_; }

private:
  struct PendingReply {
    std::string text;
    devicelink::TTickTimer deadline;
  };

  void RequestMacro(const std::string& text);
  // Hands the client's next request on when none of its requests runs.
  void StartNextRequest();
  void ServerConvOpen();
  void ServerConvClose();
  void DeliverReplies();
  void Enter(State state);

  int number_;
  std::string clientService_;
  std::string clientTopic_;
  RequestCallback request_;
  std::function<void()> onWork_;
  State state_ = State::Announced;
  devicelink::TTickTimer connectDeadline_;
  std::deque<PendingReply> replies_;
  dde::ClientConversation clientLink_;
  dde::ServerConversation ownTopic_;
  bool serverOpen_ = false;
  bool clientOpen_ = false;
  // The DDE layer hands a conversation its executes one at a time, so a
  // handler's requests never nest.
  bool inRequest_ = false;
  // A client's requests run one after the other, in the order it sent them,
  // wherever they go: its replies come in that order, and it never has more
  // than one request waiting at a device.
  std::deque<TelegramLines> requests_;
  bool requestRunning_ = false;
  std::shared_ptr<std::atomic<bool>> present_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace dalu::server
