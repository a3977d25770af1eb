/*
 * Carries typed messages over a non-blocking stream socket, driven by the Qt event loop. A read
 * notifier drains the socket into the decoder, and whole messages go from there to the owner's
 * received report. Send encodes into output_ and writes at once; what the socket does not take
 * waits for a write notifier that is enabled only while output is pending. Close sets open_ to
 * false for good, and Fail is Close plus the ended report.
 */
#include "platform/dde/channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace dalu::dde {
namespace {

// A peer that lets this much output pile up without reading is dropped.
constexpr std::size_t kMaxPendingOutput = 16 * kMaxMessageLength;

}  // namespace

void PostTask(std::function<void()> task) {
  // Without an application (its end has passed) no event would run it.
  QCoreApplication* application = QCoreApplication::instance();
  if (application != nullptr)
    QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

std::shared_ptr<Channel> Channel::Create(int fd, Reports reports) {
  std::shared_ptr<Channel> channel(new Channel(fd, std::move(reports)));
  // weak_from_this works only once a shared_ptr holds the object, so Start cannot run inside the
  // constructor.
  channel->Start();
  return channel;
}

Channel::Channel(int fd, Reports reports) : fd_(fd), reports_(std::move(reports)) {}

Channel::~Channel() {
  // The notifiers go before the descriptor is closed, so none is left watching a number that the
  // system may hand out again.
  readNotifier_.reset();
  writeNotifier_.reset();
  ::close(fd_);
}

void Channel::Start() {
  std::weak_ptr<Channel> weak = weak_from_this();
  readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [weak] {
    if (auto self = weak.lock()) {
      self->ReadAvailable();
      // The last reference must not die inside the notifier's own signal.
      if (self.use_count() == 1) PostTask([keep = std::move(self)] {});
    }
  });
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
  // An idle socket is nearly always writable: left enabled, this notifier would fire without end.
  writeNotifier_->setEnabled(false);
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [weak] {
    if (auto self = weak.lock()) {
      self->WritePending();
      if (self.use_count() == 1) PostTask([keep = std::move(self)] {});
    }
  });
}

void Channel::Send(MessageType type, std::string_view payload) {
  if (!open_ || closeAfterWrite_ || writeBroken_) return;
  output_ += EncodeMessage(type, payload);
  if (output_.size() > kMaxPendingOutput) {
    Fail();
    return;
  }
  WritePending();
}

void Channel::Close() {
  if (!open_) return;
  open_ = false;
  output_.clear();
  // The descriptor itself stays open until the destructor, because the disabled notifiers still
  // refer to it.
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  ::shutdown(fd_, SHUT_RDWR);
}

void Channel::CloseAfterWrite() {
  if (!open_) return;
  closeAfterWrite_ = true;
  if (output_.empty()) Close();
}

void Channel::ReadAvailable() {
  std::array<char, 64 * 1024> chunk;
  while (open_) {
    const ssize_t count = ::recv(fd_, chunk.data(), chunk.size(), 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // A count of 0 is the peer's orderly close; it ends the channel just as a read error does.
    if (count <= 0) {
      Fail();
      return;
    }
    decoder_.Append(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
    Message message;
    for (;;) {
      const MessageDecoder::Status status = decoder_.Next(message);
      if (status == MessageDecoder::Status::NeedMore) break;
      if (status == MessageDecoder::Status::Malformed) {
        Fail();
        return;
      }
      if (!closeAfterWrite_) reports_.received(std::move(message));
      // The report may have closed this channel; messages still in the decoder are then dropped.
      if (!open_) return;
    }
  }
}

void Channel::WritePending() {
  while (open_ && !output_.empty()) {
    const ssize_t count = ::send(fd_, output_.data(), output_.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (count < 0) {
      // The peer no longer reads. What it sent before is still read, and
      // the end is reported when the reading reaches it.
      output_.clear();
      writeBroken_ = true;
      break;
    }
    // A partial write keeps the rest: of 100 bytes with 60 taken, the last 40 stay for the next
    // round.
    output_.erase(0, static_cast<std::size_t>(count));
  }
  if (!open_) return;
  writeNotifier_->setEnabled(!output_.empty());
  if (output_.empty() && closeAfterWrite_) Close();
}

void Channel::Fail() {
  if (!open_) return;
  Close();
  if (reports_.ended) reports_.ended();
}

}  // namespace dalu::dde
