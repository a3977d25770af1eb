/*
 * Plays the server side of the link for tests, driven by the Qt event loop. An announce is stored
 * and LinkBack is queued; that step creates the private topic, links to the client and sends the
 * topic's name. Requests on that topic go through the handler, and replies join the outgoing queue
 * that Flush empties in order.
 */
#include "tests/devicelink/fake_server.h"

#include <QTimer>

namespace dalu::devicelink::test {

FakeServer::FakeServer(Announce announce) : announce_(announce) {
  handler_ = [](const TelegramLines& request) { return Answer(request, "00"); };
  announceTopic_.SetOnOpen([this](dde::ConversationId id) {
    if (announce_ == Announce::CloseSoon)
      QTimer::singleShot(50, [this, id] { announceTopic_.Close(id); });
  });
  announceTopic_.SetOnExecuteMacro(
      [this](dde::ConversationId, const std::string& text) { TakeAnnounce(text); });
}

FakeServer::~FakeServer() = default;

TelegramLines FakeServer::Answer(const TelegramLines& request, const std::string& lineFour) {
  // Starts from a copy, so the lines not set below go back as the request had them.
  TelegramLines reply = request;
  SetHandlerNumber(reply, 1);
  SetResult(reply, 0);
  reply[kArgumentLine] = lineFour;
  return reply;
}

// Like the server, the handshake's next step runs from the event loop, not
// inside the announce's execute.
void FakeServer::TakeAnnounce(const std::string& text) {
  announceText_ = text;
  announceLines_ = SplitTransportText(text);
  if (announce_ != Announce::NeverName) QTimer::singleShot(0, [this] { LinkBack(); });
}

void FakeServer::LinkBack() {
  // The topic must exist before its name is sent, because the client may use it at once.
  privateTopic_ = std::make_unique<dde::ServerConversation>(service_, "SRVPORT1");
  privateTopic_->SetOnExecuteMacro(
      [this](dde::ConversationId, const std::string& text) { TakeRequest(text); });
  if (!clientLink_.SetLink(announceLines_.at(0), announceLines_.at(1)) || !clientLink_.OpenLink())
    return;
  outgoing_.push_back("SRVPORT1");
  if (announce_ == Announce::NameTwice) outgoing_.push_back("SRVPORT9");
  Flush();
}

void FakeServer::TakeRequest(const std::string& text) {
  // Counted before the handler runs, so dropped requests count too.
  ++requests_;
  if (std::optional<TelegramLines> reply = handler_(SplitTransportText(text))) SendToClient(*reply);
}

void FakeServer::SendToClient(const TelegramLines& reply) {
  outgoing_.push_back(TransportText(reply));
  QTimer::singleShot(0, [this] { Flush(); });
}

void FakeServer::CloseClientLink() { clientLink_.CloseLink(); }

// One execute at a time: the next one waits for the client's answer.
void FakeServer::Flush() {
  while (!outgoing_.empty() && clientLink_.IsOpen()) {
    // A refused execute keeps its text at the front and tries again after 1 ms, so nothing is lost
    // or overtaken.
    if (!clientLink_.ExecuteMacro(outgoing_.front(), true)) {
      QTimer::singleShot(1, [this] { Flush(); });
      return;
    }
    outgoing_.pop_front();
  }
}

}  // namespace dalu::devicelink::test
