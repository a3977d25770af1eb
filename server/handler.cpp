#include "server/handler.h"

#include "platform/rtl/flag_guard.h"

namespace dalu::server {

using rtl::FlagGuard;

using namespace devicelink;

TDaluHandler::TDaluHandler(dde::Service& service, int number, std::string clientService, std::string clientTopic,
                           RequestCallback request, std::function<void()> onWork)
    : number_(number),
      clientService_(std::move(clientService)),
      clientTopic_(std::move(clientTopic)),
      request_(std::move(request)),
      onWork_(std::move(onWork)),
      ownTopic_(service) {
  clientLink_.SetOnOpen([this] { clientOpen_ = true; });
  clientLink_.SetOnClose([this] {
    clientOpen_ = false;
    if (onWork_) onWork_();
  });
  ownTopic_.SetOnOpen([this](dde::ConversationId) { ServerConvOpen(); });
  ownTopic_.SetOnClose([this](dde::ConversationId) { ServerConvClose(); });
  ownTopic_.SetOnExecuteMacro([this](dde::ConversationId, const std::string& text) { RequestMacro(text); });
}

TDaluHandler::~TDaluHandler() { *present_ = false; }

void TDaluHandler::Enter(State state) {
  state_ = state;
  if (onWork_) onWork_();
}

void TDaluHandler::Step() {
  switch (state_) {
    case State::Announced: {
      const std::string topic = "SRVPORT" + std::to_string(number_);
      ownTopic_.SetTopic(topic);
      if (!clientLink_.SetLink(clientService_, clientTopic_) || !clientLink_.OpenLink()) {
        Enter(State::Closed);
        return;
      }
      connectDeadline_.Start(kConnectTimeoutMs);
      clientLink_.ExecuteMacro(topic, true);
      Enter(State::Connecting);
      return;
    }
    case State::Connecting:
      if (serverOpen_) {
        Enter(State::Serving);
      } else if (connectDeadline_.Expired()) {
        clientLink_.CloseLink();
        Enter(State::Closed);
      }
      return;
    case State::Serving:
      if (!serverOpen_ || !clientOpen_) {
        if (clientOpen_) clientLink_.CloseLink();
        Enter(State::Closed);
        return;
      }
      DeliverReplies();
      return;
    case State::Closed:
      return;
  }
}

// One delivery attempt per step: the reply in front goes when the link takes
// it (the wait flag holds it back while the previous reply has no answer);
// one that is still not taken when its 2000 ms have passed is dropped, and
// its client times out.
void TDaluHandler::DeliverReplies() {
  if (replies_.empty()) return;
  PendingReply& front = replies_.front();
  if (clientLink_.ExecuteMacro(front.text, true) || front.deadline.Expired()) replies_.pop_front();
}

bool TDaluHandler::TakeReply(TelegramLines& telegram) {
  if (telegram.size() <= kHandlerLine || HandlerNumberOf(telegram) != number_) return false;
  QueueReply(std::move(telegram));
  requestRunning_ = false;
  StartNextRequest();
  return true;
}

void TDaluHandler::QueueReply(TelegramLines telegram) {
  PendingReply reply{TransportText(telegram), {}};
  reply.deadline.Start(kReplyTimeoutMs);
  replies_.push_back(std::move(reply));
  if (onWork_) onWork_();
}

void TDaluHandler::RequestMacro(const std::string& text) {
  if (state_ != State::Serving) return;
  TelegramLines telegram = SplitTransportText(text);
  if (telegram.size() < 3) return;
  SetHandlerNumber(telegram, number_);
  requests_.push_back(std::move(telegram));
  StartNextRequest();
}

// A request answered at once comes back inside request_ (through TakeReply);
// the guard keeps that from starting the next one inside it.
void TDaluHandler::StartNextRequest() {
  if (inRequest_) return;
  FlagGuard running(inRequest_);
  while (!requestRunning_ && !requests_.empty() && serverOpen_) {
    TelegramLines telegram = std::move(requests_.front());
    requests_.pop_front();
    requestRunning_ = true;
    try {
      request_(std::move(telegram));
    } catch (...) {
      requestRunning_ = false;
      throw;
    }
  }
}

void TDaluHandler::ServerConvOpen() {
  serverOpen_ = true;
  // Served from the open on, so that requests sent before the pump comes
  // round again are not dropped.
  if (state_ == State::Connecting) Enter(State::Serving);
}

void TDaluHandler::ServerConvClose() {
  serverOpen_ = false;
  *present_ = false;
  if (clientOpen_) clientLink_.CloseLink();
  if (onWork_) onWork_();
}

}  // namespace dalu::server
