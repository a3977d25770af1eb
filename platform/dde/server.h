#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dalu::dde {

class ServiceState;
class TopicState;

// One conversation as its server sees it: one client connection on one
// topic. Ids are unique for the life of the process.
using ConversationId = std::uint64_t;

// The layer runs on the Qt event loop of the program's one thread: a
// QCoreApplication must exist while services and conversations work.
//
// The service of this process: a listening socket in the rendezvous
// directory, named after the service in upper case. Conversations of other
// users are closed at once. Topics are offered by ServerConversation objects
// that name this service, and can be added or renamed at any time.
class Service {
public:
  // Registers the service. Throws DdeError for an invalid name, a refused
  // rendezvous directory, or a service of that name that is alive already.
  // A stale socket (nobody accepts on it) is replaced.
  explicit Service(std::string_view name);
  // Unregisters: the socket is removed and every conversation closed
  // (without close events).
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The name as registered, in upper case.
  const std::string& Name() const;

private:
  friend class ServerConversation;
  std::shared_ptr<ServiceState> state_;
};

// A topic of a service and the conversations that clients opened on it
// (any number; a private topic usually has one). Its events run from the
// event loop, also inside nested message pumping, one at a time for each
// conversation and in the order the client sent them: the open event, the
// executes, the close event. While a handler runs (and pumps), further
// executes of that conversation wait their turn; those of other
// conversations are delivered inside the pumping.
class ServerConversation {
public:
  using ConversationEvent = std::function<void(ConversationId)>;
  // `text` is the command text exactly as the client sent it (bytes, no
  // encoding conversion). The client gets ACK once the handler returns, NACK
  // when it throws (the exception goes to the exception barrier).
  using ExecuteEvent = std::function<void(ConversationId, const std::string& text)>;

  // Offers `topic` on `service`; an empty topic offers nothing until
  // SetTopic. The service must outlive the conversation object.
  explicit ServerConversation(Service& service, std::string_view topic = {});
  // Closes its conversations, without close events.
  ~ServerConversation();
  ServerConversation(const ServerConversation&) = delete;
  ServerConversation& operator=(const ServerConversation&) = delete;

  // Renames the topic; open conversations stay open. Clients that connect
  // afterwards must name the new topic. Throws DdeError for an invalid
  // topic name (1 to 255 bytes, no NUL). When two objects offer one topic,
  // a connect reaches the older.
  void SetTopic(std::string_view topic);
  const std::string& Topic() const;

  void SetOnOpen(ConversationEvent handler);
  void SetOnClose(ConversationEvent handler);
  void SetOnExecuteMacro(ExecuteEvent handler);

  // The conversations open now, oldest first.
  std::vector<ConversationId> Conversations() const;
  bool HasConversation() const { return !Conversations().empty(); }
  // Closes one conversation (or all): the client gets its close event, this
  // side gets its close event at once; executes not yet delivered are
  // dropped.
  void Close(ConversationId id);
  void CloseAll();

private:
  std::shared_ptr<TopicState> state_;
};

}  // namespace dalu::dde
