#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dalu::dde {

class ClientLinkState;

// How a server answered an execute.
enum class ExecuteAnswer { Ack, Busy, Nack };

// A client conversation with one topic of one service (connect mode manual:
// nothing happens until OpenLink). The close event runs when the link ends,
// whichever side ends it: at once for CloseLink and SetLink (the destructor
// fires none), from the event loop when the server closes or its process
// dies.
class ClientConversation {
public:
  using LinkEvent = std::function<void()>;

  ClientConversation();
  // Closes the link, without a close event.
  ~ClientConversation();
  ClientConversation(const ClientConversation&) = delete;
  ClientConversation& operator=(const ClientConversation&) = delete;

  // Names the service and topic of the next OpenLink; an open link is
  // closed first (with its close event). Answers false, and keeps nothing,
  // for an invalid service name or topic.
  bool SetLink(std::string_view service, std::string_view topic);
  const std::string& ServiceName() const;
  const std::string& Topic() const;

  // The program that OpenLink starts from the executable directory when no
  // service answers (a name like the service names; empty: start nothing).
  void SetProgramToStart(std::string_view program);
  const std::string& ProgramToStart() const;

  // Connects and waits (pumping the event loop, up to 5000 ms) for the
  // server's answer: true when the service offers the topic. When no service
  // answers and a program is named, starts it detached and retries for up to
  // 5000 ms. Both waits run in real time, also under a virtual tick source.
  // The open event runs before OpenLink answers true. An open link answers
  // true at once.
  bool OpenLink();
  // Closes the link; the close event runs at once when it was open.
  void CloseLink();
  bool IsOpen() const;

  // Sends one execute with `text` as the command (bytes, unchanged; CF_TEXT
  // ends at its first NUL, so the text is cut there). With `waitForAnswer`
  // it is refused at once (false) while the previous execute of this link
  // has no answer yet. Also false when the link is not open or the text
  // exceeds the message limit. Does not wait.
  bool ExecuteMacro(std::string_view text, bool waitForAnswer);
  // An execute of this link has no answer yet.
  bool AwaitingAnswer() const;
  // The answer to the latest answered execute of this link.
  std::optional<ExecuteAnswer> LastAnswer() const;

  void SetOnOpen(LinkEvent handler);
  void SetOnClose(LinkEvent handler);

  // Why the last SetLink or OpenLink failed (for traces and tests).
  const std::string& LastError() const;

private:
  std::shared_ptr<ClientLinkState> state_;
};

}  // namespace dalu::dde
