/*
 * Turns messages into length-prefixed bytes and cuts a received stream back into messages.
 * Received chunks of whatever size go in through Append; Next is then called until it stops
 * answering Message, since one chunk can hold several.
 */
#include "platform/dde/wire.h"

#include <stdexcept>

namespace dalu::dde {
namespace {

constexpr std::size_t kLengthBytes = 4;

// A new MessageType needs a case here, or the decoder declares the stream malformed.
bool IsKnownType(std::uint8_t type) {
  switch (static_cast<MessageType>(type)) {
    case MessageType::Connect:
    case MessageType::Connected:
    case MessageType::Refused:
    case MessageType::Execute:
    case MessageType::Ack:
    case MessageType::Busy:
    case MessageType::Nack:
      return true;
  }
  return false;
}

}  // namespace

std::string EncodeMessage(MessageType type, std::string_view payload) {
  if (payload.size() > kMaxPayloadLength) throw std::length_error("DDE message too long");
  // The length counts the type byte but not itself: payload "abc" gives length 4 and 8 bytes in
  // all.
  const auto length = static_cast<std::uint32_t>(payload.size() + 1);
  std::string bytes;
  bytes.reserve(kLengthBytes + length);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((length >> shift) & 0xFF);
  bytes += static_cast<char>(type);
  bytes += payload;
  return bytes;
}

void MessageDecoder::Append(std::string_view bytes) {
  if (malformed_) return;
  // Taken bytes are erased only once they fill half the buffer, so no more is moved than removed:
  // with 60 of 100 taken, 40 move.
  if (consumed_ > 0 && consumed_ * 2 >= buffer_.size()) {
    buffer_.erase(0, consumed_);
    consumed_ = 0;
  }
  buffer_ += bytes;
}

MessageDecoder::Status MessageDecoder::Next(Message& message) {
  if (malformed_) return Status::Malformed;
  if (Buffered() < kLengthBytes) return Status::NeedMore;
  const auto* head = reinterpret_cast<const unsigned char*>(buffer_.data() + consumed_);
  const std::uint32_t length = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) |
                               (std::uint32_t{head[2]} << 8) | std::uint32_t{head[3]};
  // Checked before waiting for the body, so a bad length is not buffered for; it also keeps length
  // - 1 below from wrapping at 0.
  if (length < 1 || length > kMaxMessageLength) {
    malformed_ = true;
    return Status::Malformed;
  }
  // Nothing is consumed yet, so the next call reads the same header again.
  if (Buffered() < kLengthBytes + length) return Status::NeedMore;
  const std::uint8_t type = head[kLengthBytes];
  if (!IsKnownType(type)) {
    malformed_ = true;
    return Status::Malformed;
  }
  message.type = static_cast<MessageType>(type);
  message.payload.assign(buffer_, consumed_ + kLengthBytes + 1, length - 1);
  consumed_ += kLengthBytes + length;
  return Status::Message;
}

}  // namespace dalu::dde
