/*
 * Converts telegrams between lists of text lines, numbers and the single text that travels over
 * the link. A request is built with its handler and tag lines empty, stamped with the client tag,
 * and flattened for transport; the receiver splits it back into lines. The reply setters leave the
 * tag line as it is, so a reply written into the request's lines still carries the tag that
 * ClientIdOf and SequenceOf read. The functions keep nothing between calls, and readers and
 * writers both accept a telegram that is too short.
 */
#include "devicelink/telegram.h"

#include <algorithm>

#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"

namespace dalu::devicelink {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

const std::string& LineOf(const TelegramLines& telegram, std::size_t index) {
  // Static because the caller gets a reference, which has to outlive this call.
  static const std::string empty;
  return index < telegram.size() ? telegram[index] : empty;
}

// Characters `first` to `first + count - 1` of a line, counted from 1 (the
// part that is there).
std::string_view Characters(const std::string& line, std::size_t first, std::size_t count) {
  // Without this test substr would throw for a start beyond the end. For the line "00" and first 4
  // the answer is empty.
  if (first > line.size()) return {};
  return std::string_view(line).substr(first - 1, count);
}

void EnsureLines(TelegramLines& telegram, std::size_t count) {
  // Only ever lengthens: lines already there are kept, and new ones are empty.
  if (telegram.size() < count) telegram.resize(count);
}

}  // namespace

std::string HexByte(std::uint8_t value) {
  return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
}

std::string HexWord(std::uint16_t value) {
  return HexByte(static_cast<std::uint8_t>(value >> 8)) +
         HexByte(static_cast<std::uint8_t>(value & 0xFF));
}

std::string HexValue(std::int32_t value) {
  // The unsigned pattern takes in zeros from the left when shifted, so the loop ends for negative
  // values too.
  auto pattern = static_cast<std::uint32_t>(value);
  std::string digits;
  // The test comes last so that 0 still yields one digit; 26 gives "A" first and then "1" before
  // it.
  do {
    digits.insert(digits.begin(), kHexDigits[pattern & 0x0F]);
    pattern >>= 4;
  } while (pattern != 0);
  return digits;
}

std::string HexArguments(std::initializer_list<std::int32_t> values) {
  std::string joined;
  for (const std::int32_t value : values) {
    if (!joined.empty()) joined += ',';
    joined += HexValue(value);
  }
  return joined;
}

std::int32_t ReadHex(std::string_view digits) { return rtl::StrToInt("$" + std::string(digits)); }

TelegramLines BuildRequest(std::uint8_t service, std::uint8_t node, std::string_view arguments) {
  if (arguments.find_first_of("\r\n") != std::string_view::npos) {
    throw rtl::Exception("A request cannot carry a line break");
  }
  if (arguments.size() > kMaxLineLength) {
    throw rtl::Exception("A request line cannot exceed 255 characters");
  }
  return {HexByte(service), HexByte(node), "", "", std::string(arguments)};
}

void StampClientTag(TelegramLines& telegram, std::uint8_t clientId, std::uint16_t sequence) {
  EnsureLines(telegram, kClientTagLine + 1);
  telegram[kClientTagLine] = HexByte(clientId) + HexWord(sequence);
}

std::uint8_t ClientIdOf(const TelegramLines& telegram) {
  return static_cast<std::uint8_t>(ReadHex(Characters(LineOf(telegram, kClientTagLine), 1, 2)));
}

std::uint16_t SequenceOf(const TelegramLines& telegram) {
  return static_cast<std::uint16_t>(ReadHex(Characters(LineOf(telegram, kClientTagLine), 3, 4)));
}

std::uint8_t ResultOf(const TelegramLines& telegram) {
  return static_cast<std::uint8_t>(ReadHex(Characters(LineOf(telegram, kArgumentLine), 1, 2)));
}

std::int32_t ValueOf(const TelegramLines& telegram) {
  // Starts after the two result digits and the comma: "00,FFFFFFFF" reads as -1. A failed reply
  // has no payload, which makes the conversion throw, so the result has to be checked first.
  return ReadHex(Characters(LineOf(telegram, kArgumentLine), 4, 8));
}

std::string TextOf(const TelegramLines& telegram, std::size_t maxLength) {
  const std::string& line = LineOf(telegram, kArgumentLine);
  return std::string(Characters(line, 4, maxLength));
}

void ReadBlockData(const TelegramLines& telegram, std::span<std::uint8_t> buffer) {
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const std::string& line = LineOf(telegram, kFirstDataLine + i / kBlockBytesPerLine);
    buffer[i] =
        static_cast<std::uint8_t>(ReadHex(Characters(line, 2 * (i % kBlockBytesPerLine) + 1, 2)));
  }
}

void SetHandlerNumber(TelegramLines& telegram, int handler) {
  EnsureLines(telegram, kHandlerLine + 1);
  telegram[kHandlerLine] = std::to_string(handler);
}

int HandlerNumberOf(const TelegramLines& telegram) {
  const std::string& line = LineOf(telegram, kHandlerLine);
  // Nine digits at most keep the number within an int: 999999999 still fits, so the loop cannot
  // overflow.
  if (line.empty() || line.size() > 9) return -1;
  int number = 0;
  for (const char c : line) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

void SetResult(TelegramLines& telegram, std::uint8_t result) {
  EnsureLines(telegram, kArgumentLine + 1);
  telegram[kArgumentLine] = HexByte(result);
}

void SetResult(TelegramLines& telegram, std::uint8_t result, std::string_view payload) {
  SetResult(telegram, result);
  // A failed service sends its result alone, even when a payload was passed.
  if (result == 0) {
    telegram[kArgumentLine] += ',';
    telegram[kArgumentLine] += payload;
  }
}

void SetBlockData(TelegramLines& telegram, std::span<const std::uint8_t> data) {
  EnsureLines(telegram, kRequestLineCount);
  telegram.resize(kRequestLineCount);
  for (std::size_t i = 0; i < data.size(); ++i) {
    // True for the first byte as well, so back() below is a data line and not the argument line.
    // Empty data adds no line.
    if (i % kBlockBytesPerLine == 0) telegram.emplace_back();
    telegram.back() += HexByte(data[i]);
  }
}

std::string TransportText(const TelegramLines& telegram) {
  std::string text;
  for (const std::string& line : telegram) {
    text += line;
    text += "\r\n";
  }
  text += '\0';
  return text;
}

TelegramLines SplitTransportText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  TelegramLines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // When no further line end is found, min turns npos into the end of the text, and the last
    // line needs no terminator.
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end;
    // A CR with an LF behind it is passed as one line end, so "A", CR LF, CR LF, "B" gives "A", an
    // empty line and "B".
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

}  // namespace dalu::devicelink
