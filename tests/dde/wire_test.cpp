/*
 * Checks the message framing: a four-byte length, a type byte and the payload. One test compares
 * encoder output with hand-built bytes, the others feed a decoder through Append and draw results
 * from Next. The decoder carries state between calls, so the tests cover input that arrives byte
 * by byte, the largest payload, and streams that must stay rejected.
 */
#include "platform/dde/wire.h"

#include <gtest/gtest.h>

#include <vector>

namespace dalu::dde {
namespace {

// Puts the most significant byte first; each cast keeps the low eight bits of the shifted value. A
// length of 9 gives the bytes 00 00 00 09.
std::string LengthPrefix(std::uint32_t length) {
  return {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
          static_cast<char>(length >> 8), static_cast<char>(length)};
}

// Drains the decoder until Next returns something other than Message; that final status goes to
// last, so the caller can tell waiting from malformed.
std::vector<Message> DecodeAll(MessageDecoder& decoder, MessageDecoder::Status& last) {
  std::vector<Message> messages;
  Message message;
  while ((last = decoder.Next(message)) == MessageDecoder::Status::Message)
    messages.push_back(message);
  return messages;
}

TEST(Wire, EncodesLengthTypeAndPayload) {
  // The length counts the type byte too: one plus the eight letters of ANNOUNCE is 9.
  EXPECT_EQ(EncodeMessage(MessageType::Connect, "ANNOUNCE"), LengthPrefix(9) +
                                                                 "\x01"
                                                                 "ANNOUNCE");
  EXPECT_EQ(EncodeMessage(MessageType::Ack), LengthPrefix(1) + "\x11");
}

TEST(Wire, MessagesSplitAnywhereAndJoinedAreDecoded) {
  // The explicit length 11 is needed because the payload holds a zero byte, where a plain C string
  // would end.
  const std::string payload("line\r\n\xFF\0end", 11);
  const std::string stream = EncodeMessage(MessageType::Execute, payload) +
                             EncodeMessage(MessageType::Busy) +
                             EncodeMessage(MessageType::Connect, "T");
  MessageDecoder decoder;
  std::vector<Message> messages;
  MessageDecoder::Status last{};
  for (const char byte : stream) {
    decoder.Append(std::string_view(&byte, 1));
    for (auto& message : DecodeAll(decoder, last)) messages.push_back(message);
    // Holds after a complete message as well, since the buffer is then empty.
    ASSERT_EQ(last, MessageDecoder::Status::NeedMore);
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].type, MessageType::Execute);
  EXPECT_EQ(messages[0].payload, payload);
  EXPECT_EQ(messages[1].type, MessageType::Busy);
  EXPECT_EQ(messages[1].payload, "");
  EXPECT_EQ(messages[2].payload, "T");
  EXPECT_EQ(decoder.Buffered(), 0u);
}

TEST(Wire, LargestMessageIsAccepted) {
  MessageDecoder decoder;
  decoder.Append(EncodeMessage(MessageType::Execute, std::string(kMaxPayloadLength, 'x')));
  Message message;
  ASSERT_EQ(decoder.Next(message), MessageDecoder::Status::Message);
  EXPECT_EQ(message.payload.size(), kMaxPayloadLength);
  EXPECT_THROW(EncodeMessage(MessageType::Execute, std::string(kMaxPayloadLength + 1, 'x')),
               std::length_error);
}

TEST(Wire, MalformedStreamsStayMalformed) {
  // Length zero leaves no room for a type, two lengths exceed the maximum, and the rest carry
  // types that must be refused. The zero type is built with a count because a "\0" literal would
  // append nothing.
  const std::string cases[] = {
      LengthPrefix(0),
      LengthPrefix(kMaxMessageLength + 1),
      LengthPrefix(0xFFFFFFFF),
      LengthPrefix(1) + std::string(1, '\0'),
      LengthPrefix(3) + "\x04xy",
      LengthPrefix(1) + "\xFF",
  };
  for (const std::string& bytes : cases) {
    MessageDecoder decoder;
    decoder.Append(bytes);
    Message message;
    EXPECT_EQ(decoder.Next(message), MessageDecoder::Status::Malformed);
    // A well-formed message appended afterwards must not bring the decoder back.
    decoder.Append(EncodeMessage(MessageType::Ack));
    EXPECT_EQ(decoder.Next(message), MessageDecoder::Status::Malformed);
  }
}

}  // namespace
}  // namespace dalu::dde
