#include "server/dispatch.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "server/fields.h"
#include "server/result_codes.h"

namespace dalu::server {
namespace {

constexpr std::size_t kMaxText = 255;
constexpr std::size_t kBytesPerDataLine = 127;
constexpr std::int64_t kMaxBlockCount = 65535;

// A telegram field as a 32-bit value: one to eight hexadecimal digits,
// eight digits read as the two's-complement pattern.
std::optional<std::int32_t> ParseHex(const std::string& text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char digit : text) {
    int nibble;
    if (digit >= '0' && digit <= '9') nibble = digit - '0';
    else if (digit >= 'A' && digit <= 'F') nibble = digit - 'A' + 10;
    else if (digit >= 'a' && digit <= 'f') nibble = digit - 'a' + 10;
    else return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(nibble);
  }
  return static_cast<std::int32_t>(value);
}

std::string Hex(std::uint32_t value, int width) {
  char text[12];
  std::snprintf(text, sizeof text, "%0*X", width, value);
  return text;
}

// A request whose numeric fields cannot be read.
struct HeaderError {};

std::int32_t Number(const std::string& text) {
  const std::optional<std::int32_t> value = ParseHex(text);
  if (!value) throw HeaderError{};
  return *value;
}

std::uint8_t ReadBlockInto(TAbstractDevice& table, std::uint8_t node, TelegramLines& telegram) {
  const std::int32_t address = Number(GetField(telegram[4], 1, ','));
  const std::int32_t count = Number(GetField(telegram[4], 2, ','));
  if (count < 0 || count > kMaxBlockCount) return resAddressParameterError;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count));
  const std::uint8_t result = table.ReadBlock(node, address, buffer);
  if (result != resOk) return result;
  telegram.resize(5);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    if (i % kBytesPerDataLine == 0) telegram.emplace_back();
    telegram.back() += Hex(buffer[i], 2);
  }
  return result;
}

// Runs the service and answers line 4 of the reply. A service that reads
// line 4 of a telegram that has none is a header error.
std::string Execute(TAbstractDevice& table, TelegramLines& telegram, bool hasArguments) {
  const std::int32_t service = Number(telegram[0]);
  const auto node = static_cast<std::uint8_t>(Number(telegram[1]) & 0xFF);
  static constexpr std::int32_t kReadsArguments[] = {0x02, 0x10, 0x11, 0x12, 0x20, 0x31, 0x41, 0x80};
  if (!hasArguments && std::ranges::find(kReadsArguments, service) != std::end(kReadsArguments)) {
    throw HeaderError{};
  }
  const std::string& arguments = telegram[4];
  auto field = [&](int n) { return Number(GetField(arguments, n, ',')); };
  auto withText = [](std::uint8_t result, const std::string& text) {
    return result == resOk ? Hex(result, 2) + "," + text : Hex(result, 2);
  };
  switch (service) {
    case 0x01: {
      std::string name;
      return withText(table.GetDeviceName(node, name, kMaxText), name);
    }
    case 0x02: {
      std::string answer;
      return withText(table.ExecuteCommand(node, arguments, answer, kMaxText), answer);
    }
    case 0x10: {
      std::int32_t value = 0;
      const std::uint8_t result = table.ReadValue(node, Number(arguments), value);
      return withText(result, Hex(static_cast<std::uint32_t>(value), 1));
    }
    case 0x11: {
      const std::int32_t address = field(1);
      return Hex(table.WriteValue(node, address, field(2)), 2);
    }
    case 0x12: {
      const std::int32_t address = field(1);
      return Hex(table.WriteFlashValue(node, address, field(2)), 2);
    }
    case 0x20: return Hex(table.StartProgram(node, field(1)), 2);
    case 0x21: return Hex(table.StopProgram(node), 2);
    case 0x22: return Hex(table.ResetDevice(node), 2);
    case 0x31: return Hex(table.EraseSector(node, field(1)), 2);
    case 0x40: return Hex(table.BeginStream(node, true, 1), 2);
    case 0x41: {
      const std::int32_t address = field(1);
      return Hex(table.PutStreamWord(node, address, field(2)), 2);
    }
    case 0x42: return Hex(table.EndStream(node), 2);
    case 0x80: return Hex(ReadBlockInto(table, node, telegram), 2);
    default: return Hex(resServerServiceNotSupported, 2);
  }
}

}  // namespace

void DispatchTelegram(TAbstractDevice& table, TelegramLines& telegram) {
  const bool hasArguments = telegram.size() >= 5;
  if (!hasArguments) telegram.resize(5);
  std::string reply;
  try {
    reply = Execute(table, telegram, hasArguments);
  } catch (const HeaderError&) {
    reply = Hex(resProtocolHeaderError, 2);
  }
  telegram[4] = reply;
}

}  // namespace dalu::server
