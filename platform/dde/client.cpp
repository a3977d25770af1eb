/*
 * Opens a link to a service's socket, sends executes over it and follows their answers. The work
 * is done in ClientLinkState, which ClientConversation holds by shared_ptr so that the state
 * outlives a conversation destroyed by its own handler. A link goes from Closed through Connecting
 * to Open: Open connects, sends CONNECT and pumps events until Received or Ended changes the
 * state. Each link has a generation number, and a report carrying an older number is ignored. An
 * end that comes from the server's side is turned into a posted task, which runs the close event
 * outside the socket notification.
 */
#include "platform/dde/client.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>

#include "platform/dde/channel.h"
#include "platform/dde/dde_error.h"
#include "platform/dde/names.h"
#include "platform/dde/program_start.h"
#include "platform/dde/rendezvous.h"
#include "platform/dde/socket_address.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/message_pump.h"

namespace dalu::dde {
namespace {

// How long a started program has to register its service, how often the
// connect is tried meanwhile, and how long a service has to answer CONNECT.
constexpr std::int64_t kStartRetryMs = 5000;
constexpr std::int64_t kRetryIntervalMs = 50;
constexpr std::int64_t kAnswerTimeoutMs = 5000;

// For a Unix socket, ENOENT means no socket file, ECONNREFUSED a file that nobody listens on, and
// EAGAIN a full backlog on a non-blocking connect. These may pass with waiting; other errors are
// treated as final.
bool NoServiceThere(int error) {
  return error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
}

// Pumps until `done` holds or `ms` pass in real time. A service in another
// process answers in real time, whatever clock the program's own deadlines
// run on: under a virtual clock (tests) each pump returns at once and this
// loop goes round until the answer comes or the real time is up.
bool PumpForRealTime(const std::function<bool()>& done, std::int64_t ms) {
  using namespace std::chrono;
  const steady_clock::time_point deadline = steady_clock::now() + milliseconds(ms);
  // The condition is tested before the clock, so an answer that arrives during the last pump still
  // counts.
  while (!done()) {
    const std::int64_t left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    forms::PumpFor(done, left);
  }
  return true;
}

}  // namespace

class ClientLinkState : public std::enable_shared_from_this<ClientLinkState> {
public:
  enum class Phase { Closed, Connecting, Open };

  bool Open();
  void Close(bool withEvent);
  bool Execute(std::string_view text, bool waitForAnswer);

  std::string service;
  std::string topic;
  std::string program;
  std::string lastError;
  ClientConversation::LinkEvent onOpen;
  ClientConversation::LinkEvent onClose;
  Phase phase = Phase::Closed;
  std::shared_ptr<Channel> channel;
  // Counts the links, so that a close reported for an old one is ignored.
  std::uint64_t generation = 0;
  // Both belong to the CONNECT in progress: answered without accepted means that the service
  // refused the topic.
  bool answered = false;
  bool accepted = false;
  // Executes sent minus answers received. Answers are matched by count alone, so a link needs
  // exactly one answer for each execute.
  std::size_t unanswered = 0;
  std::optional<ExecuteAnswer> lastAnswer;

private:
  int Connect(const std::filesystem::path& socket);
  void Received(std::uint64_t link, Message&& message);
  void Ended(std::uint64_t link);
  void Fail(std::string reason) { lastError = std::move(reason); }
};

// Answers a connected descriptor or a negative value. The program is started only after an error
// that NoServiceThere accepts and only when one is named; a failed start leaves its reason in
// lastError, which Open then keeps instead of its general message.
int ClientLinkState::Connect(const std::filesystem::path& socket) {
  int fd = ConnectTo(socket);
  if (fd >= 0 || !NoServiceThere(errno) || program.empty()) return fd;
  std::string startError;
  if (!StartProgram(program, startError)) {
    Fail(startError);
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartRetryMs);
  while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
    // The condition never holds, so this is a 50 ms pause that keeps the event loop running. With
    // the 5000 ms limit it makes about 100 tries at most.
    PumpForRealTime([] { return false; }, kRetryIntervalMs);
    fd = ConnectTo(socket);
    if (fd < 0 && !NoServiceThere(errno)) break;
  }
  return fd;
}

bool ClientLinkState::Open() {
  if (phase == Phase::Open) return true;
  // The wait for the answer pumps events, so a handler can call OpenLink again in the middle of
  // it.
  if (phase == Phase::Connecting) {
    Fail("DDE link is being opened already");
    return false;
  }
  lastError.clear();
  if (service.empty()) {
    Fail("No DDE link is set");
    return false;
  }
  std::filesystem::path socket;
  try {
    // Both calls throw DdeError for a directory or path they refuse; here it becomes a false
    // answer with the reason in lastError.
    socket = ServiceSocketPath(OpenRendezvousDir(), service);
  } catch (const DdeError& refused) {
    Fail(refused.Message());
    return false;
  }
  const int fd = Connect(socket);
  if (fd < 0) {
    if (lastError.empty()) Fail("DDE service " + service + " does not answer");
    return false;
  }
  // From here on, reports of earlier channels carry an outdated number and are dropped.
  const std::uint64_t link = ++generation;
  auto self = shared_from_this();
  std::weak_ptr<ClientLinkState> weak = self;
  // The reports hold the state weakly: the state owns the channel and the channel owns the
  // reports, so a strong reference would keep all of them alive forever.
  channel = Channel::Create(fd, {[weak, link](Message&& message) {
                                   if (auto state = weak.lock())
                                     state->Received(link, std::move(message));
                                 },
                                 [weak, link] {
                                   if (auto state = weak.lock()) state->Ended(link);
                                 }});
  phase = Phase::Connecting;
  answered = accepted = false;
  unanswered = 0;
  lastAnswer.reset();
  channel->Send(MessageType::Connect, topic);
  // A changed generation also ends the wait: Ended moves it when the server hangs up, and Close
  // moves it when the link is closed from this side.
  PumpForRealTime([&] { return answered || generation != link; }, kAnswerTimeoutMs);
  // Clean-up depends on who ended the attempt. After a timeout, a refusal or a hang-up the phase
  // is still Connecting and the channel is dropped here. After a Close during the wait, say from
  // generation 1 to 2, the phase is Closed and the channel gone already, so both are left alone.
  if (!accepted || generation != link || phase != Phase::Connecting) {
    if (phase == Phase::Connecting) {
      phase = Phase::Closed;
      channel->Close();
      channel.reset();
    }
    Fail(answered && !accepted ? "DDE service " + service + " has no topic " + topic
                               : "DDE service " + service + " does not answer");
    return false;
  }
  // The phase is set before the handler runs, so the handler finds the link open and can send
  // executes. It is called through a copy, since it may replace onOpen.
  phase = Phase::Open;
  if (auto handler = onOpen) forms::Guarded(handler);
  return true;
}

// Brings the state to Closed before the handler runs, so the handler can safely ask for its values
// or open a new link. A link that was still connecting gets no close event.
void ClientLinkState::Close(bool withEvent) {
  const bool wasOpen = phase == Phase::Open;
  ++generation;
  phase = Phase::Closed;
  if (channel) channel->Close();
  channel.reset();
  unanswered = 0;
  if (wasOpen && withEvent) {
    if (auto handler = onClose) forms::Guarded(handler);
  }
}

bool ClientLinkState::Execute(std::string_view text, bool waitForAnswer) {
  if (phase != Phase::Open || !channel || !channel->IsOpen()) return false;
  // Without a NUL, find answers npos and substr keeps the whole text; "abc", NUL, "def" is sent as
  // "abc".
  text = text.substr(0, text.find('\0'));
  if (text.size() > kMaxPayloadLength) return false;
  // Without waitForAnswer several executes may be under way at once, and unanswered goes above 1.
  if (waitForAnswer && unanswered > 0) return false;
  channel->Send(MessageType::Execute, text);
  ++unanswered;
  return true;
}

void ClientLinkState::Received(std::uint64_t link, Message&& message) {
  if (link != generation) return;
  const bool connectAnswer =
      message.type == MessageType::Connected || message.type == MessageType::Refused;
  if (phase == Phase::Connecting && connectAnswer) {
    answered = true;
    accepted = message.type == MessageType::Connected;
    return;
  }
  const bool executeAnswer = message.type == MessageType::Ack ||
                             message.type == MessageType::Busy || message.type == MessageType::Nack;
  // An answer that no execute is waiting for does not match here and ends the link below.
  if (phase == Phase::Open && executeAnswer && unanswered > 0) {
    --unanswered;
    lastAnswer = message.type == MessageType::Ack    ? ExecuteAnswer::Ack
                 : message.type == MessageType::Busy ? ExecuteAnswer::Busy
                                                     : ExecuteAnswer::Nack;
    return;
  }
  // Anything else breaks the contract: the link ends.
  channel->Close();
  // Closing a channel from this side gives no report, so the end is passed on by hand.
  Ended(link);
}

// While connecting, moving the generation is enough: it wakes the wait in Open, which does the
// cleaning up. For an open link the number must stay as it is, because the posted task compares
// it.
void ClientLinkState::Ended(std::uint64_t link) {
  if (link != generation) return;
  if (phase == Phase::Connecting) {
    ++generation;
    return;
  }
  // No more answers can come, so AwaitingAnswer turns false before the close event runs.
  unanswered = 0;
  PostTask([weak = weak_from_this(), link] {
    auto state = weak.lock();
    // Checked again when the task runs: CloseLink or a new link may have come first, and the close
    // event must not run twice or hit the new link.
    if (state && state->generation == link && state->phase == Phase::Open) state->Close(true);
  });
}

// --- ClientConversation

ClientConversation::ClientConversation() : state_(std::make_shared<ClientLinkState>()) {}

// The handlers are cleared first because the state may live on in an OpenLink further up the
// stack. Close moves the generation, which ends such a wait without any event.
ClientConversation::~ClientConversation() {
  state_->onOpen = nullptr;
  state_->onClose = nullptr;
  state_->Close(false);
}

// Both names are checked before anything changes, so a refused call leaves the old names and an
// open link as they were. The new names are in place before the close event runs, so its handler
// sees them and may call OpenLink.
bool ClientConversation::SetLink(std::string_view service, std::string_view topic) {
  const std::optional<std::string> canonical = CanonicalServiceName(service);
  if (!canonical) {
    state_->lastError = "Invalid DDE service name \"" + std::string(service) + "\"";
    return false;
  }
  if (!IsValidTopic(topic)) {
    state_->lastError = "Invalid DDE topic name \"" + std::string(topic) + "\"";
    return false;
  }
  // The close handler may end this object: nothing touches it afterwards.
  const std::shared_ptr<ClientLinkState> state = state_;
  state->service = *canonical;
  state->topic = topic;
  state->Close(true);
  return true;
}

const std::string& ClientConversation::ServiceName() const { return state_->service; }

const std::string& ClientConversation::Topic() const { return state_->topic; }

// The name is not checked here; a bad one shows up when OpenLink tries to start the program.
void ClientConversation::SetProgramToStart(std::string_view program) { state_->program = program; }

const std::string& ClientConversation::ProgramToStart() const { return state_->program; }

bool ClientConversation::OpenLink() {
  // This copy keeps the state alive if a handler or a pumped event destroys the conversation
  // before Open returns.
  const std::shared_ptr<ClientLinkState> state = state_;
  return state->Open();
}

void ClientConversation::CloseLink() {
  const std::shared_ptr<ClientLinkState> state = state_;
  state->Close(true);
}

bool ClientConversation::IsOpen() const { return state_->phase == ClientLinkState::Phase::Open; }

bool ClientConversation::ExecuteMacro(std::string_view text, bool waitForAnswer) {
  return state_->Execute(text, waitForAnswer);
}

bool ClientConversation::AwaitingAnswer() const { return state_->unanswered > 0; }

std::optional<ExecuteAnswer> ClientConversation::LastAnswer() const { return state_->lastAnswer; }

void ClientConversation::SetOnOpen(LinkEvent handler) { state_->onOpen = std::move(handler); }

void ClientConversation::SetOnClose(LinkEvent handler) { state_->onClose = std::move(handler); }

const std::string& ClientConversation::LastError() const { return state_->lastError; }

}  // namespace dalu::dde
