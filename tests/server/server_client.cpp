/*
 * Drives the DDE conversation with the server from the client's side. The announce names the
 * client's own service and reply topic; the first text that comes back on that topic is taken as
 * the private topic, and later texts are queued as replies. Requests then go out over the private
 * topic with a rising sequence number, by which the waits pick their reply from the queue.
 */
#include "tests/server/server_client.h"

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"

namespace dalu::server::test {

using namespace devicelink;

ServerClient::ServerClient(const std::string& ownService) : service_(ownService), replyChannel_(service_, "CLIENTPORT") {
  replyChannel_.SetOnExecuteMacro([this](dde::ConversationId, const std::string& text) {
    TelegramLines lines = SplitTransportText(text);
    // An empty text leaves the topic unset, so the next one is still taken as the topic and not as
    // a reply.
    if (privateTopic_.empty()) {
      if (!lines.empty()) privateTopic_ = lines[0];
      return;
    }
    replies_.push_back(std::move(lines));
  });
}

bool ServerClient::Announce() {
  if (!serverLink_.SetLink("DALUSERV", "ANNOUNCE") || !serverLink_.OpenLink()) return false;
  return serverLink_.ExecuteMacro(service_.Name() + "\rCLIENTPORT", true);
}

bool ServerClient::Connect(std::int64_t timeoutMs) {
  if (!Announce()) return false;
  if (!forms::PumpFor([this] { return !privateTopic_.empty(); }, timeoutMs)) return false;
  return serverLink_.SetLink("DALUSERV", privateTopic_) && serverLink_.OpenLink();
}

int ServerClient::HandlerNumber() const {
  // The number follows the seven characters of the prefix: "SRVPORT12" gives 12.
  return privateTopic_.starts_with("SRVPORT") ? std::stoi(privateTopic_.substr(7)) : 0;
}

bool ServerClient::Send(TelegramLines request) {
  ++sequence_;
  // A request too short to have a tag line goes out unstamped, though the sequence number has
  // still moved on.
  if (request.size() > kClientTagLine) StampClientTag(request, 1, sequence_);
  const std::string text = TransportText(request);
  // Retried while the previous execute waits for its answer (which comes
  // as an event).
  bool sent = serverLink_.ExecuteMacro(text, true);
  if (!sent) forms::PumpFor([&] { return sent = serverLink_.ExecuteMacro(text, true); }, 1000);
  return sent;
}

std::optional<TelegramLines> ServerClient::WaitReply(std::uint16_t sequence, std::int64_t timeoutMs) {
  std::optional<TelegramLines> found;
  forms::PumpFor(
      [&] {
        for (auto reply = replies_.begin(); reply != replies_.end(); ++reply) {
          // The length is checked before the sequence number is read from the tag. Replies that do
          // not match stay queued, so waits may be made in a different order from the requests.
          if (reply->size() > kClientTagLine && (*reply)[kClientTagLine].size() == 6 && SequenceOf(*reply) == sequence) {
            found = std::move(*reply);
            replies_.erase(reply);
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

std::optional<TelegramLines> ServerClient::Request(TelegramLines request, std::int64_t timeoutMs) {
  if (!Send(std::move(request))) return std::nullopt;
  return WaitReply(sequence_, timeoutMs);
}

std::string ServerClient::Command(const std::string& text) {
  const std::optional<TelegramLines> reply = Request(BuildRequest(svcCommand, 0, text));
  return reply ? (*reply)[kArgumentLine] : "no reply";
}

void ServerClient::Close() {
  serverLink_.CloseLink();
  replyChannel_.CloseAll();
}

}  // namespace dalu::server::test
