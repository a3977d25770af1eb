/*
 * Connects to the server program over a pair of DDE conversations and carries telegrams across
 * them: requests leave through clientConv_, replies come in through serverConv_. ConnectStep is a
 * state machine to be called repeatedly: it opens the announce topic, sends the own service and
 * reply topic, waits for the server to name another topic, and links to that one. Once connected,
 * incoming texts go to the receiver whose id they carry. The two open flags, kept by the
 * conversations' callbacks, decide whether the link counts as alive.
 */
#include "devicelink/dalu_interface.h"

#include <filesystem>

#include "platform/dde/dde_error.h"
#include "platform/dde/names.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"

namespace dalu::devicelink {
namespace {

// Used both to create the own topic and in the announce; the two must agree for the server to find
// it.
constexpr const char* kReplyTopic = "CLIENTPORT";
constexpr const char* kLinkFailure = "File not found: DaluServ.exe";

// Gives the DDE service name from the program's file name: "bin/DaluServ.exe" becomes "DaluServ".
std::string WithoutDirectoryAndExtension(const std::string& name) {
  return std::filesystem::path(name).stem().string();
}

}  // namespace

TDaluInterface::TDaluInterface(LinkDialogs& dialogs) : dialogs_(dialogs) {
  clientConv_.SetOnOpen([this] { serverLinkIsOpen_ = true; });
  clientConv_.SetOnClose([this] { serverLinkIsOpen_ = false; });
}

TDaluInterface::~TDaluInterface() = default;

// Each call handles one state and answers true only when connected with both channels open. One
// timer, started in Start, covers both waiting states. Nothing leads out of Failed.
bool TDaluInterface::ConnectStep(const std::string& serverName, const std::string& announceTopic) {
  switch (state_) {
    case State::Start:
      Start(serverName, announceTopic);
      return false;
    case State::Announcing:
      if (connectTimer_.Expired())
        state_ = State::Failed;
      else
        Announce();
      return false;
    case State::AwaitingTopic:
      if (connectTimer_.Expired())
        state_ = State::Failed;
      else if (!awaiting_)
        Relink();
      return false;
    case State::Failed:
      Fail();
      return false;
    case State::Connected:
      return CheckConnected();
  }
  return false;
}

// The own reply topic first, so that the server can link back as soon as it
// has taken the announce; then the link to the announce topic, which starts
// the server when none answers.
void TDaluInterface::Start(const std::string& serverName, const std::string& announceTopic) {
  ownService_ = dde::ModuleName();
  service_ = WithoutDirectoryAndExtension(serverName);
  topic_ = announceTopic;
  try {
    ownDdeService_ = std::make_unique<dde::Service>(ownService_);
    serverConv_ = std::make_unique<dde::ServerConversation>(*ownDdeService_, kReplyTopic);
  } catch (const dde::DdeError&) {
    state_ = State::Failed;
    return;
  }
  serverConv_->SetOnOpen([this](dde::ConversationId) { replyChannelIsOpen_ = true; });
  // Losing the reply channel closes the outgoing link too, as requests could no longer be
  // answered.
  serverConv_->SetOnClose([this](dde::ConversationId) {
    replyChannelIsOpen_ = false;
    clientConv_.CloseLink();
  });
  // Until dispatching_ is set, a text is taken as the server's topic; afterwards it is a reply.
  serverConv_->SetOnExecuteMacro([this](dde::ConversationId, const std::string& text) {
    const TelegramLines lines = SplitTransportText(text);
    if (dispatching_)
      DispatchReply(lines);
    else
      CatchTopic(lines);
  });
  clientConv_.SetProgramToStart(serverName);
  if (OpenClientLink()) {
    state_ = State::Announcing;
    connectTimer_.Start(kConnectTimeoutMs);
    awaiting_ = true;
  } else {
    state_ = State::Failed;
  }
}

// Serves both links: topic_ holds the announce topic first and the server's chosen topic after
// CatchTopic.
bool TDaluInterface::OpenClientLink() {
  return clientConv_.SetLink(service_, topic_) && clientConv_.OpenLink();
}

void TDaluInterface::Announce() {
  // If the macro is refused the state stays Announcing, so the next step tries again until the
  // timer expires.
  if (clientConv_.ExecuteMacro(ownService_ + "\r" + kReplyTopic, true))
    state_ = State::AwaitingTopic;
}

void TDaluInterface::Relink() { state_ = OpenClientLink() ? State::Connected : State::Failed; }

// The program cannot work without the server: the message is shown once and
// the program asked to end.
void TDaluInterface::Fail() {
  // Runs on each step in the failed state, while the message and the request to end happen once.
  clientConv_.CloseLink();
  if (failureShown_) return;
  failureShown_ = true;
  dialogs_.ShowLinkFailure(kLinkFailure);
  dialogs_.RequestTerminate();
}

bool TDaluInterface::CheckConnected() {
  // Set before the check, so replies are dispatched from the first connected step on. If a channel
  // is lost later, the next step reports the failure.
  dispatching_ = true;
  if (serverLinkIsOpen_ && replyChannelIsOpen_) return true;
  state_ = State::Failed;
  return false;
}

void TDaluInterface::CatchTopic(const TelegramLines& lines) {
  // Only the first text that is not empty counts; later ones cannot change the topic.
  if (!awaiting_ || lines.empty()) return;
  topic_ = lines[0];
  awaiting_ = false;
}

void TDaluInterface::DispatchReply(const TelegramLines& lines) {
  const std::uint8_t index = ClientIdOf(lines);
  // A reply for an id that nobody registered is dropped.
  if (receivers_[index]) receivers_[index](lines);
}

// Ids are handed out from 0 in order of registration and are not reused. When they run out, the
// receiver is not stored and kNoReceiver is returned.
std::uint8_t TDaluInterface::RegisterReceiver(Receiver receiver) {
  if (receiverCount_ >= kNoReceiver) return kNoReceiver;
  receivers_[receiverCount_] = std::move(receiver);
  return static_cast<std::uint8_t>(receiverCount_++);
}

// Reports no failure to the caller: a telegram that could not be sent shows up as a missing reply.
// The deadline is fixed once and shared by all retries.
void TDaluInterface::Execute(const TelegramLines& lines) {
  const std::string text = TransportText(lines);
  const std::int64_t deadline = rtl::TickNow() + kExecuteRetryMs;
  // A refusal while the previous execute has no answer is waited out in the
  // event loop rather than by spinning; any other refusal cannot pass.
  while (!clientConv_.ExecuteMacro(text, true)) {
    if (!clientConv_.IsOpen() || !clientConv_.AwaitingAnswer()) return;
    if (!forms::PumpUntil([this] { return !clientConv_.AwaitingAnswer() || !clientConv_.IsOpen(); },
                          deadline))
      return;
  }
  // Handles the messages already waiting, so a quick reply can be dispatched before this returns.
  forms::PumpPending();
}

// One missing channel is enough, since a request needs one to go out and the other for its reply.
bool TDaluInterface::LinkIsClosed() const { return !serverLinkIsOpen_ || !replyChannelIsOpen_; }

}  // namespace dalu::devicelink
