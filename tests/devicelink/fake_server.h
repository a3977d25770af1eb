#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devicelink/telegram.h"
#include "platform/dde/client.h"
#include "platform/dde/server.h"

namespace dalu::devicelink::test {

// A communication server in the test's own process, on the DDE layer: it
// takes the announce, links back to the client's topic, names a private
// topic and answers requests through a handler the test gives. Replies go
// out from the event loop, one at a time, as the real server sends them.
class FakeServer {
public:
  enum class Announce {
    Serve,      // the handshake as the server does it
    CloseSoon,  // ANNOUNCE conversations are closed just after they open
    NeverName,  // the announce is taken, no private topic is sent
    NameTwice,  // the private topic is sent, then a second bogus one
  };
  // Answers the reply for a request, or nothing to drop it.
  using Handler = std::function<std::optional<TelegramLines>(const TelegramLines& request)>;

  explicit FakeServer(Announce announce = Announce::Serve);
  ~FakeServer();

  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  // Sends a telegram to the client as if it were a reply.
  void SendToClient(const TelegramLines& reply);
  // Closes the link back to the client, as a server that ends does.
  void CloseClientLink();

  const std::string& AnnounceText() const { return announceText_; }
  int Requests() const { return requests_; }

  // A reply with line 4 set to `lineFour` and the handler number filled in.
  static TelegramLines Answer(const TelegramLines& request, const std::string& lineFour);

private:
  void TakeAnnounce(const std::string& text);
  void LinkBack();
  void TakeRequest(const std::string& text);
  void Flush();

  Announce announce_;
  Handler handler_;
  std::string announceText_;
  TelegramLines announceLines_;
  int requests_ = 0;
  dde::Service service_{"DALUSERV"};
  dde::ServerConversation announceTopic_{service_, "ANNOUNCE"};
  std::unique_ptr<dde::ServerConversation> privateTopic_;
  dde::ClientConversation clientLink_;
  std::deque<std::string> outgoing_;
};

}  // namespace dalu::devicelink::test
