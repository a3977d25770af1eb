/*
 * Offers services on Unix sockets and turns client messages into open, execute and close events.
 * ServiceState accepts connections and keeps them in unnamed until CONNECT names a topic; the
 * TopicState found for it then owns the connection. ServerConnection queues its events and
 * delivers them one per posted task, so user handlers run outside socket notifications and in
 * order of arrival. Closing from this side bypasses the queue: the connection is shut first and
 * the close handler runs at once. Service and ServerConversation are the public handles on these
 * shared states.
 */
#include "platform/dde/server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/dde/channel.h"
#include "platform/dde/dde_error.h"
#include "platform/dde/names.h"
#include "platform/dde/rendezvous.h"
#include "platform/dde/socket_address.h"
#include "platform/forms/exception_barrier.h"

namespace dalu::dde {

// Executes that wait for their turn beyond this many are answered BUSY
// without being delivered; a conversation with more events waiting than
// kMaxQueuedEvents is dropped (its client does not wait for answers).
constexpr std::size_t kMaxQueuedExecutes = 64;
constexpr std::size_t kMaxQueuedEvents = 4096;

class ServerConnection;

// What a ServerConversation offers: its topic, its handlers and the conversations open on it. It
// holds the strong references to those connections, so removing one from the list can end its
// life.
class TopicState : public std::enable_shared_from_this<TopicState> {
public:
  std::weak_ptr<ServiceState> service;
  std::string topic;
  ServerConversation::ConversationEvent onOpen;
  ServerConversation::ConversationEvent onClose;
  ServerConversation::ExecuteEvent onExecute;
  std::vector<std::shared_ptr<ServerConnection>> connections;

  void Attach(const std::shared_ptr<ServerConnection>& connection);
  void Detach(const ServerConnection* connection);
  // Ends one conversation at once and runs the close event; events still queued for it are
  // dropped.
  void Close(ConversationId id);
  void CloseAllSilently();
};

class ServiceState : public std::enable_shared_from_this<ServiceState> {
public:
  ~ServiceState();
  void Listen(const std::string& canonicalName);
  void Accept();
  void PauseAccepting();
  std::shared_ptr<TopicState> FindTopic(std::string_view topic);
  void Forget(const ServerConnection* connection);

  std::string name;
  std::filesystem::path socketPath;
  int listenFd = -1;
  // Tells our socket file from another one bound later at the same path; the destructor unlinks
  // the path only if the inode still matches.
  ino_t socketInode = 0;
  std::unique_ptr<QSocketNotifier> acceptNotifier;
  // Weak, so a destroyed ServerConversation simply expires; FindTopic clears out such entries.
  std::vector<std::weak_ptr<TopicState>> topics;
  // Accepted connections that have not named their topic yet.
  std::vector<std::shared_ptr<ServerConnection>> unnamed;
};

// One client connection: first unnamed (waiting for CONNECT), then one
// conversation on a topic. Its events go through a queue that is worked off
// from posted tasks, one event at a time.
class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
  // ExecuteBusy takes its place in the queue instead of being answered at once, because the client
  // matches answers to executes by order.
  enum class EventKind { Open, Execute, ExecuteBusy, Close };
  struct Event {
    EventKind kind;
    std::string text;
  };

  ServerConnection(ConversationId id, std::weak_ptr<ServiceState> service)
      : id(id), service(std::move(service)) {}
  void Start(int fd);
  void Received(Message&& message);
  void Ended();
  void Enqueue(EventKind kind, std::string text = {});
  void Schedule();
  void DeliverNext();
  // Ends the conversation from this side: no more events.
  void Shut();

  const ConversationId id;
  std::weak_ptr<ServiceState> service;
  std::weak_ptr<TopicState> topic;
  std::shared_ptr<Channel> channel;
  std::deque<Event> events;
  // Counts Execute events still in the queue; neither the one being delivered nor ExecuteBusy is
  // included.
  std::size_t queuedExecutes = 0;
  bool named = false;
  // True while an event is handled. A handler may pump the event loop, and new events must then
  // queue up instead of starting a second handler.
  bool delivering = false;
  // A task for DeliverNext is posted and has not run yet, which keeps it to one task at a time.
  bool scheduled = false;
  // Final: once set, nothing more is queued or delivered.
  bool shut = false;
};

namespace {

ConversationId NextConversationId() {
  static ConversationId last = 0;
  return ++last;
}

// Asks the kernel who is at the other end of the socket; a failed query counts as another user.
bool PeerIsSameUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         size == sizeof(credentials) && credentials.uid == geteuid();
}

}  // namespace

// --- ServerConnection

void ServerConnection::Start(int fd) {
  std::weak_ptr<ServerConnection> weak = weak_from_this();
  // The connection owns the channel that owns these reports, so they hold it weakly to avoid a
  // cycle.
  channel = Channel::Create(fd, {[weak](Message&& message) {
                                   if (auto self = weak.lock()) self->Received(std::move(message));
                                 },
                                 [weak] {
                                   if (auto self = weak.lock()) self->Ended();
                                 }});
  channel->ReadNow();
}

// The first message must be CONNECT and the later ones EXECUTE; anything else ends the connection.
// Ended is called by hand in those cases, because closing the channel from this side gives no
// report.
void ServerConnection::Received(Message&& message) {
  if (!named) {
    if (message.type != MessageType::Connect) {
      channel->Close();
      Ended();
      return;
    }
    named = true;
    auto owner = service.lock();
    std::shared_ptr<TopicState> found =
        owner && IsValidTopic(message.payload) ? owner->FindTopic(message.payload) : nullptr;
    // Forget drops the reference held in unnamed; this one keeps the connection alive until Attach
    // stores another.
    auto self = shared_from_this();
    if (owner) owner->Forget(this);
    if (!found) {
      channel->Send(MessageType::Refused);
      channel->CloseAfterWrite();
      shut = true;
      return;
    }
    topic = found;
    found->Attach(self);
    // Queued before the answer is sent, so that a Close event caused by a failing Send comes after
    // Open.
    Enqueue(EventKind::Open);
    channel->Send(MessageType::Connected);
    return;
  }
  if (message.type != MessageType::Execute) {
    channel->Close();
    Ended();
    return;
  }
  // With 64 executes waiting, the next one is queued as ExecuteBusy and its text is dropped.
  if (queuedExecutes >= kMaxQueuedExecutes) {
    Enqueue(EventKind::ExecuteBusy);
  } else {
    ++queuedExecutes;
    Enqueue(EventKind::Execute, std::move(message.payload));
  }
}

void ServerConnection::Ended() {
  if (shut) return;
  if (!named) {
    shut = true;
    if (auto owner = service.lock()) owner->Forget(this);
    return;
  }
  // The close waits its turn, so executes that arrived before the end are still delivered; their
  // answers go to a closed channel, which ignores them.
  Enqueue(EventKind::Close);
}

void ServerConnection::Enqueue(EventKind kind, std::string text) {
  if (shut) return;
  // With 4096 events waiting, the next one is replaced by Close and the channel is closed so that
  // no more arrive. A Close itself is let in at any length, or the conversation would never be
  // taken off its topic.
  if (events.size() >= kMaxQueuedEvents && kind != EventKind::Close) {
    channel->Close();
    kind = EventKind::Close;
    text.clear();
  }
  events.push_back({kind, std::move(text)});
  Schedule();
}

void ServerConnection::Schedule() {
  // While an event is being delivered nothing is posted; DeliverNext calls Schedule again at its
  // end.
  if (delivering || scheduled || events.empty()) return;
  scheduled = true;
  PostTask([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->DeliverNext();
  });
}

void ServerConnection::DeliverNext() {
  scheduled = false;
  if (shut || delivering || events.empty()) return;
  // The handler may close this conversation or destroy the ServerConversation; self and owner keep
  // both objects alive until the delivery is over.
  auto self = shared_from_this();
  auto owner = topic.lock();
  Event event = std::move(events.front());
  events.pop_front();
  // The topic is gone and its handlers with it, so the conversation ends without an event.
  if (!owner) {
    Shut();
    return;
  }
  delivering = true;
  switch (event.kind) {
    case EventKind::Open:
      if (auto handler = owner->onOpen) forms::Guarded([&] { handler(id); });
      break;
    case EventKind::Execute: {
      // Counted down before the handler runs, so the execute in progress leaves its place free for
      // a waiting one.
      --queuedExecutes;
      auto handler = owner->onExecute;
      // Without a handler, or when Guarded answers false, the client gets NACK.
      const bool processed = handler && forms::Guarded([&] { handler(id, event.text); });
      // The handler may have closed the conversation, and then no answer is due.
      if (!shut) channel->Send(processed ? MessageType::Ack : MessageType::Nack);
      break;
    }
    case EventKind::ExecuteBusy:
      if (!shut) channel->Send(MessageType::Busy);
      break;
    case EventKind::Close:
      // Marked as shut and detached before the handler runs: Conversations no longer lists the id,
      // and a Close for it finds nothing, so the close event runs once.
      shut = true;
      events.clear();
      owner->Detach(this);
      if (auto handler = owner->onClose) forms::Guarded([&] { handler(id); });
      break;
  }
  delivering = false;
  Schedule();
}

// Runs no close event: that is left to the caller, and TopicState::Close does it while
// CloseAllSilently does not.
void ServerConnection::Shut() {
  shut = true;
  events.clear();
  channel->Close();
}

// --- TopicState

void TopicState::Attach(const std::shared_ptr<ServerConnection>& connection) {
  connections.push_back(connection);
}

void TopicState::Detach(const ServerConnection* connection) {
  std::erase_if(connections, [&](const auto& open) { return open.get() == connection; });
}

// An unknown id is ignored. The connection leaves the list before the handler runs, so closing the
// same id again from there does nothing.
void TopicState::Close(ConversationId id) {
  const auto found = std::find_if(connections.begin(), connections.end(),
                                  [&](const auto& connection) { return connection->id == id; });
  if (found == connections.end()) return;
  // Keeps the connection alive after the erase, which may drop the last other reference.
  const std::shared_ptr<ServerConnection> connection = *found;
  connections.erase(found);
  connection->Shut();
  if (auto handler = onClose) forms::Guarded([&] { handler(id); });
}

void TopicState::CloseAllSilently() {
  const auto closing = std::move(connections);
  connections.clear();
  for (const auto& connection : closing) connection->Shut();
}

// --- ServiceState

ServiceState::~ServiceState() {
  // The notifier must go before the descriptor that it watches is closed.
  acceptNotifier.reset();
  if (listenFd >= 0) {
    // Remove the socket only while it is still ours.
    struct stat info {};
    if (lstat(socketPath.c_str(), &info) == 0 && info.st_ino == socketInode)
      ::unlink(socketPath.c_str());
    ::close(listenFd);
  }
  for (const auto& connection : unnamed) connection->Shut();
  for (const auto& weak : topics) {
    // A ServerConversation may outlive its service; its conversations end here without close
    // events.
    if (auto topic = weak.lock()) topic->CloseAllSilently();
  }
}

// Runs after construction, because weak_from_this needs an owning shared_ptr. If the directory or
// the path is refused, listenFd is still -1 and the destructor has no socket to remove.
void ServiceState::Listen(const std::string& canonicalName) {
  name = canonicalName;
  socketPath = ServiceSocketPath(OpenRendezvousDir(), canonicalName);
  listenFd = ListenOn(socketPath);
  struct stat info {};
  if (lstat(socketPath.c_str(), &info) == 0) socketInode = info.st_ino;
  acceptNotifier = std::make_unique<QSocketNotifier>(listenFd, QSocketNotifier::Read);
  QObject::connect(acceptNotifier.get(), &QSocketNotifier::activated, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->Accept();
  });
}

void ServiceState::Accept() {
  for (;;) {
    // Non-blocking because Channel requires it; close-on-exec so that programs started later do
    // not inherit the connection.
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE) PauseAccepting();
      return;
    }
    if (!PeerIsSameUser(fd)) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_shared<ServerConnection>(NextConversationId(), weak_from_this());
    // Listed before Start, whose ReadNow may already handle CONNECT and call Forget; in the other
    // order the connection would stay in unnamed for good.
    unnamed.push_back(connection);
    connection->Start(fd);
  }
}

// Out of file descriptors, the pending connection stays pending and would
// wake the loop at once again: accept again a little later.
void ServiceState::PauseAccepting() {
  constexpr int kPauseMs = 100;
  acceptNotifier->setEnabled(false);
  // The service may end within the 100 ms, so the timer holds it weakly.
  QTimer::singleShot(kPauseMs, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->acceptNotifier->setEnabled(true);
  });
}

std::shared_ptr<TopicState> ServiceState::FindTopic(std::string_view topic) {
  std::erase_if(topics, [](const auto& weak) { return weak.expired(); });
  for (const auto& weak : topics) {
    auto offered = weak.lock();
    // A ServerConversation without a topic yet is never matched. If two offer the same topic, the
    // one created first gets the client.
    if (offered && !offered->topic.empty() && SameTopic(offered->topic, topic)) return offered;
  }
  return nullptr;
}

void ServiceState::Forget(const ServerConnection* connection) {
  std::erase_if(unnamed, [&](const auto& waiting) { return waiting.get() == connection; });
}

// --- Service

Service::Service(std::string_view name) : state_(std::make_shared<ServiceState>()) {
  const std::optional<std::string> canonical = CanonicalServiceName(name);
  if (!canonical) throw DdeError("Invalid DDE service name \"" + std::string(name) + "\"");
  state_->Listen(*canonical);
}

Service::~Service() = default;

const std::string& Service::Name() const { return state_->name; }

// --- ServerConversation

ServerConversation::ServerConversation(Service& service, std::string_view topic)
    : state_(std::make_shared<TopicState>()) {
  state_->service = service.state_;
  // Listed before the topic is checked: if SetTopic throws, the state dies with the constructor
  // and the weak entry expires.
  service.state_->topics.push_back(state_);
  if (!topic.empty()) SetTopic(topic);
}

ServerConversation::~ServerConversation() {
  // Cleared first, because an event being delivered may hold the shared state beyond this object
  // and must find no handler to call.
  state_->onOpen = nullptr;
  state_->onClose = nullptr;
  state_->onExecute = nullptr;
  state_->CloseAllSilently();
}

// An invalid topic throws and leaves the old one in place. A change affects later clients;
// conversations already open stay attached.
void ServerConversation::SetTopic(std::string_view topic) {
  if (!IsValidTopic(topic)) throw DdeError("Invalid DDE topic name \"" + std::string(topic) + "\"");
  state_->topic = topic;
}

const std::string& ServerConversation::Topic() const { return state_->topic; }

void ServerConversation::SetOnOpen(ConversationEvent handler) {
  state_->onOpen = std::move(handler);
}

void ServerConversation::SetOnClose(ConversationEvent handler) {
  state_->onClose = std::move(handler);
}

void ServerConversation::SetOnExecuteMacro(ExecuteEvent handler) {
  state_->onExecute = std::move(handler);
}

std::vector<ConversationId> ServerConversation::Conversations() const {
  std::vector<ConversationId> ids;
  for (const auto& connection : state_->connections) ids.push_back(connection->id);
  return ids;
}

// A close handler may end the ServerConversation: the closing works on the
// shared state only, whose handlers the destructor has cleared by then.
void ServerConversation::Close(ConversationId id) {
  const std::shared_ptr<TopicState> state = state_;
  state->Close(id);
}

void ServerConversation::CloseAll() {
  const std::shared_ptr<TopicState> state = state_;
  // Works on a copy of the ids taken before the first handler runs. Ids that a handler closes
  // meanwhile are skipped as unknown, and this object is not touched after the copy is made.
  for (const ConversationId id : Conversations()) state->Close(id);
}

}  // namespace dalu::dde
