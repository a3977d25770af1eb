#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dalu::devicelink {

// A request telegram: an ordered list of text lines, counted from 0.
//   0 service code (2 hex digits)      1 node (2 hex digits)
//   2 handler number, decimal: empty from the client, the server's in the reply
//   3 client tag: client id (2 hex digits) and sequence number (4 hex digits)
//   4 arguments; in the reply the result (2 hex digits), for a successful
//     service with a payload followed by "," and the payload
//   5 and on: data of a block read's reply, 127 bytes a line
using TelegramLines = std::vector<std::string>;

inline constexpr std::size_t kServiceLine = 0;
inline constexpr std::size_t kNodeLine = 1;
inline constexpr std::size_t kHandlerLine = 2;
inline constexpr std::size_t kClientTagLine = 3;
inline constexpr std::size_t kArgumentLine = 4;
inline constexpr std::size_t kFirstDataLine = 5;
inline constexpr std::size_t kRequestLineCount = 5;
inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr std::size_t kBlockBytesPerLine = 127;

// --- Numbers. Written upper-case hexadecimal without prefix; read as
// hexadecimal after a "$", eight digits reading back signed.

// Exactly two digits ("0A").
std::string HexByte(std::uint8_t value);
// Exactly four digits ("0001").
std::string HexWord(std::uint16_t value);
// The unsigned 32-bit pattern with no leading zeros: -1 is "FFFFFFFF", 0 is "0".
std::string HexValue(std::int32_t value);
// Values joined by "," without blanks ("8000,FFFF").
std::string HexArguments(std::initializer_list<std::int32_t> values);
// The hexadecimal number `digits` (a "$" is put before it) as a signed
// 32-bit value. Throws rtl::EConvertError for an empty text, a character that
// is not a hexadecimal digit, or a value beyond 32 bits.
std::int32_t ReadHex(std::string_view digits);

// --- Requests (client side).

// The five lines of a request: service code, node, empty handler line,
// empty client tag (stamped when sent), arguments. Throws rtl::Exception,
// before anything is sent, for arguments that hold a CR or LF (the
// transport has no escape for them) or exceed kMaxLineLength.
TelegramLines BuildRequest(std::uint8_t service, std::uint8_t node,
                           std::string_view arguments = {});
// Line 3 := client id and sequence number.
void StampClientTag(TelegramLines& telegram, std::uint8_t clientId, std::uint16_t sequence);
// Characters 1-2 and 3-6 of line 3, read as hexadecimal.
std::uint8_t ClientIdOf(const TelegramLines& telegram);
std::uint16_t SequenceOf(const TelegramLines& telegram);

// --- Replies (reading). A missing line reads as empty (and so fails the
// number conversion).

// Characters 1-2 of line 4.
std::uint8_t ResultOf(const TelegramLines& telegram);
// Characters 4-11 of line 4 (the value after "00,").
std::int32_t ValueOf(const TelegramLines& telegram);
// Line 4 from character 4 on (the text after "00,"), cut to `maxLength`.
std::string TextOf(const TelegramLines& telegram, std::size_t maxLength);
// Byte i of a block read from line 5 + i div 127, characters 2(i mod 127)+1
// and +2; fills the whole buffer.
void ReadBlockData(const TelegramLines& telegram, std::span<std::uint8_t> buffer);

// --- Replies (writing, server side).

// Line 2 := the handler number in decimal; the lines up to line 2 are added
// when missing.
void SetHandlerNumber(TelegramLines& telegram, int handler);
// The decimal number in line 2, or -1 when it is not one.
int HandlerNumberOf(const TelegramLines& telegram);
// Line 4 := the result as two digits (the lines up to line 4 are added when
// missing).
void SetResult(TelegramLines& telegram, std::uint8_t result);
// Line 4 := the result, and for result 0 "," and the payload after it.
void SetResult(TelegramLines& telegram, std::uint8_t result, std::string_view payload);
// Keeps lines 0-4 and appends the bytes as data lines of 127 bytes each.
void SetBlockData(TelegramLines& telegram, std::span<const std::uint8_t> data);

// --- Transport form (the text of one execute).

// Every line followed by CR LF, the whole ended by a NUL byte (CF_TEXT).
std::string TransportText(const TelegramLines& telegram);
// Splits received text at CR, LF or the pair, keeping empty lines; the text
// ends at its first NUL. A final line end does not start another line.
TelegramLines SplitTransportText(std::string_view text);

}  // namespace dalu::devicelink
