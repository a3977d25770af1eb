#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/telegram.h"
#include "platform/dde/client.h"
#include "platform/dde/server.h"

namespace dalu::server::test {

using devicelink::TelegramLines;

// A client of the communication server as the tests need it: its own service
// with the reply topic CLIENTPORT, the announce on ANNOUNCE, the move to the
// private topic SRVPORT<n>, and requests matched to their replies by sequence
// number. Every wait pumps the event loop.
class ServerClient {
public:
  explicit ServerClient(const std::string& ownService);

  // Connects to DALUSERV, announces and opens the private topic; answers
  // false when any step fails within `timeoutMs`.
  bool Connect(std::int64_t timeoutMs = 10000);
  // The program that the connect starts when no server answers.
  void SetProgramToStart(const std::string& program) { serverLink_.SetProgramToStart(program); }
  // Only the announce (no move to the private topic).
  bool Announce();
  // The private topic's handler number (0 before the topic came).
  int HandlerNumber() const;
  const std::string& PrivateTopic() const { return privateTopic_; }

  // Sends the request (line 3 stamped with client id 01 and the next
  // sequence number), retrying while the link is busy for up to 1000 ms.
  bool Send(TelegramLines request);
  // Sends the request and waits for its reply.
  std::optional<TelegramLines> Request(TelegramLines request, std::int64_t timeoutMs = 10000);
  // Waits for the reply to the request sent with that sequence number and
  // takes it out of Replies().
  std::optional<TelegramLines> WaitReply(std::uint16_t sequence, std::int64_t timeoutMs = 10000);
  std::uint16_t LastSequence() const { return sequence_; }

  // The server command (service 02 to node 0); answers line 4 of the reply.
  std::string Command(const std::string& text);

  // Closes both conversations.
  void Close();
  bool ServerLinkOpen() const { return serverLink_.IsOpen(); }
  bool ReplyChannelOpen() const { return replyChannel_.HasConversation(); }
  // Replies that no wait has taken yet.
  const std::vector<TelegramLines>& Replies() const { return replies_; }

private:
  dde::Service service_;
  dde::ServerConversation replyChannel_;
  dde::ClientConversation serverLink_;
  std::string privateTopic_;
  std::uint16_t sequence_ = 0;
  std::vector<TelegramLines> replies_;
};

}  // namespace dalu::server::test
