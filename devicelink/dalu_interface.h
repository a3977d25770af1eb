#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "devicelink/link_dialogs.h"
#include "devicelink/server_connector.h"
#include "devicelink/tick_timer.h"
#include "platform/dde/client.h"
#include "platform/dde/server.h"

namespace dalu::devicelink {

// The program's end of the DDE link to the communication server. It offers
// its own topic CLIENTPORT, announces it on the server's ANNOUNCE topic,
// learns the private topic SRVPORTn that the server made for it, and then
// sends telegrams there and hands the replies that come back on CLIENTPORT
// to the receiver named by their client id.
class TDaluInterface : public ServerConnector {
public:
  static constexpr std::int64_t kConnectTimeoutMs = 20'000;
  static constexpr std::int64_t kExecuteRetryMs = 1'000;
  static constexpr std::uint8_t kNoReceiver = 255;

  enum class State : std::uint8_t { Start, Announcing, AwaitingTopic, Failed, Connected };

  explicit TDaluInterface(LinkDialogs& dialogs);
  ~TDaluInterface() override;
  TDaluInterface(const TDaluInterface&) = delete;
  TDaluInterface& operator=(const TDaluInterface&) = delete;

  bool ConnectStep(const std::string& serverName, const std::string& announceTopic) override;
  std::uint8_t RegisterReceiver(Receiver receiver) override;
  // Sends one telegram, retrying for up to 1000 ms while the previous
  // execute has no answer; a telegram that cannot be sent is lost.
  void Execute(const TelegramLines& lines) override;
  bool LinkIsClosed() const override;

  State ConnectState() const { return state_; }
  const std::string& Topic() const { return topic_; }
  bool ServerLinkIsOpen() const { return serverLinkIsOpen_; }
  bool ReplyChannelIsOpen() const { return replyChannelIsOpen_; }

private:
  void Start(const std::string& serverName, const std::string& announceTopic);
  void Announce();
  void Relink();
  void Fail();
  bool CheckConnected();
  bool OpenClientLink();

  void CatchTopic(const TelegramLines& lines);
  void DispatchReply(const TelegramLines& lines);

  LinkDialogs& dialogs_;
  State state_ = State::Start;
  bool failureShown_ = false;
  bool serverLinkIsOpen_ = false;
  bool replyChannelIsOpen_ = false;
  bool awaiting_ = false;
  bool dispatching_ = false;
  std::string topic_;
  std::string service_;
  std::string ownService_;
  TTickTimer connectTimer_;
  std::array<Receiver, 256> receivers_;
  std::uint16_t receiverCount_ = 0;
  dde::ClientConversation clientConv_;
  std::unique_ptr<dde::Service> ownDdeService_;
  std::unique_ptr<dde::ServerConversation> serverConv_;
};

}  // namespace dalu::devicelink
