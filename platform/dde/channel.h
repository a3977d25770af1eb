#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dde/wire.h"

class QSocketNotifier;

namespace dalu::dde {

// Runs `task` later from the event loop (after the events posted before it).
// The layer calls user handlers only from such tasks, never from inside a
// socket notification.
void PostTask(std::function<void()> task);

// One end of a connection: a non-blocking stream socket read and written
// from the event loop. Received messages and the end of the connection are
// reported to its owner, which must not call user code from there (it posts
// a task instead). Always held by shared_ptr; a channel that its owner drops
// inside a report lives until the report has returned.
class Channel : public std::enable_shared_from_this<Channel> {
public:
  struct Reports {
    std::function<void(Message&& message)> received;
    // The peer closed, the stream turned out malformed, or a write failed.
    std::function<void()> ended;
  };

  // Takes ownership of the connected, non-blocking socket `fd`.
  static std::shared_ptr<Channel> Create(int fd, Reports reports);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Queues one message and writes what the socket takes now.
  void Send(MessageType type, std::string_view payload = {});
  // Ends the connection at once (the peer sees it closed); no report.
  void Close();
  // Reads what has arrived already, without waiting for the event loop to
  // report it (a connection just accepted may hold its first message).
  void ReadNow() { ReadAvailable(); }
  // Ends it once everything queued is written.
  void CloseAfterWrite();
  bool IsOpen() const { return open_; }

private:
  Channel(int fd, Reports reports);
  void Start();
  void ReadAvailable();
  void WritePending();
  void Fail();

  int fd_;
  Reports reports_;
  MessageDecoder decoder_;
  std::string output_;
  bool open_ = true;
  bool closeAfterWrite_ = false;
  bool writeBroken_ = false;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
};

}  // namespace dalu::dde
