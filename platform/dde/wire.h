#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dalu::dde {

// The messages of a conversation. Every message on the socket is a length N
// (4 bytes, big-endian, 1 to kMaxMessageLength) followed by N bytes: the
// type byte and N-1 payload bytes.
enum class MessageType : std::uint8_t {
  Connect = 0x01,    // client to server, payload: the topic
  Connected = 0x02,  // the conversation is open
  Refused = 0x03,    // no such topic; the server closes
  Execute = 0x10,    // client to server, payload: the command text
  Ack = 0x11,        // the execute handler has returned
  Busy = 0x12,       // the server could not take the command now
  Nack = 0x13,       // the server did not process the command
};

inline constexpr std::size_t kMaxMessageLength = 1024 * 1024;
inline constexpr std::size_t kMaxPayloadLength = kMaxMessageLength - 1;

struct Message {
  MessageType type;
  std::string payload;
};

// The bytes of one message; the payload must not exceed kMaxPayloadLength.
std::string EncodeMessage(MessageType type, std::string_view payload = {});

// Cuts a byte stream into messages. A length outside 1 to kMaxMessageLength
// or an unknown type byte makes the stream malformed for good: the
// connection must then be closed.
class MessageDecoder {
public:
  enum class Status { Message, NeedMore, Malformed };

  void Append(std::string_view bytes);
  // The next complete message into `message`, if there is one.
  Status Next(Message& message);
  // Bytes received and not yet taken by Next.
  std::size_t Buffered() const { return buffer_.size() - consumed_; }

private:
  std::string buffer_;
  std::size_t consumed_ = 0;
  bool malformed_ = false;
};

}  // namespace dalu::dde
