/*
 * Turns one request telegram into its reply in place. Run reads the service, the node and the
 * argument line, then Execute picks the device call for the service and writes the result and any
 * payload back. A number that cannot be read, or a missing argument line that the service needs,
 * ends as a header error through an exception caught in Run; other exceptions reach the caller.
 */
#include "server/dispatch.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"
#include "server/fields.h"

namespace dalu::server {

using namespace devicelink;

namespace {

constexpr std::size_t kMaxText = 255;
constexpr std::int32_t kMaxBlockCount = 65535;
// Run refuses these services when the argument line is missing; a service that starts to use
// arguments_ belongs in this list.
constexpr std::uint8_t kServicesReadingArguments[] = {svcCommand,         svcReadValue,    svcWriteValue,
                                                      svcWriteFlashValue, svcStartProgram, svcEraseSector,
                                                      svcPutStreamWord,   svcReadBlock};

// A request that the server cannot read.
struct HeaderError {};

bool ReadsArguments(std::int32_t service) {
  return std::ranges::find(kServicesReadingArguments, service) != std::end(kServicesReadingArguments);
}

class Request {
public:
  Request(TAbstractDevice& table, TelegramLines& telegram, std::optional<std::uint8_t> node)
      : table_(table), telegram_(telegram), nodeInPlace_(node) {}

  void Run() {
    const bool hasArguments = telegram_.size() > kArgumentLine;
    std::int32_t service = 0;
    try {
      service = ReadHex(telegram_[kServiceLine]);
      // Only the low byte counts, so 1A3 gives node A3. The line is read even when nodeInPlace_
      // replaces it, so an unreadable node is refused on both paths.
      node_ = static_cast<std::uint8_t>(ReadHex(telegram_[kNodeLine]) & 0xFF);
      if (nodeInPlace_) node_ = *nodeInPlace_;
      if (!hasArguments && ReadsArguments(service)) throw HeaderError{};
      if (!hasArguments) telegram_.resize(kRequestLineCount);
      // This is a copy because SetResult overwrites the line with the reply. A short telegram was
      // resized above so that the line exists.
      arguments_ = telegram_[kArgumentLine];
      Execute(service);
    } catch (const rtl::EConvertError&) {
      SetResult(telegram_, resProtocolHeaderError);
    } catch (const HeaderError&) {
      SetResult(telegram_, resProtocolHeaderError);
    }
  }

private:
  // Fields count from 1: in 1F40,2A field 1 is 1F40, or 8000, and field 2 is 2A, or 42.
  std::int32_t Field(int n) const { return ReadHex(GetField(arguments_, n, ',')); }

  void Execute(std::int32_t service) {
    switch (service) {
      case svcGetDeviceName: {
        std::string name;
        const std::uint8_t result = table_.GetDeviceName(node_, name, kMaxText);
        return SetResult(telegram_, result, name);
      }
      case svcCommand: {
        std::string answer;
        const std::uint8_t result = table_.ExecuteCommand(node_, arguments_, answer, kMaxText);
        return SetResult(telegram_, result, answer);
      }
      case svcReadValue: {
        // Starts at 0 so that the payload is defined even if the device fails without setting it.
        std::int32_t value = 0;
        const std::uint8_t result = table_.ReadValue(node_, ReadHex(arguments_), value);
        return SetResult(telegram_, result, HexValue(value));
      }
      case svcWriteValue: {
        // A statement of its own fixes the order of the two reads. Both come before the device
        // call, so an unreadable field means that nothing is written.
        const std::int32_t address = Field(1);
        return SetResult(telegram_, table_.WriteValue(node_, address, Field(2)));
      }
      case svcWriteFlashValue: {
        const std::int32_t address = Field(1);
        return SetResult(telegram_, table_.WriteFlashValue(node_, address, Field(2)));
      }
      case svcStartProgram: return SetResult(telegram_, table_.StartProgram(node_, Field(1)));
      case svcStopProgram: return SetResult(telegram_, table_.StopProgram(node_));
      case svcResetDevice: return SetResult(telegram_, table_.ResetDevice(node_));
      case svcEraseSector: return SetResult(telegram_, table_.EraseSector(node_, Field(1)));
      // Every stream is a flash stream of 16-bit words, whatever the client asked.
      case svcBeginStream: return SetResult(telegram_, table_.BeginStream(node_, true, 1));
      case svcPutStreamWord: {
        const std::int32_t address = Field(1);
        return SetResult(telegram_, table_.PutStreamWord(node_, address, Field(2)));
      }
      case svcEndStream: return SetResult(telegram_, table_.EndStream(node_));
      case svcReadBlock: return ReadBlock();
      default: return SetResult(telegram_, resServerServiceNotSupported);
    }
  }

  void ReadBlock() {
    const std::int32_t address = Field(1);
    const std::int32_t count = Field(2);
    // Checked before the count becomes an unsigned size, where a negative one would turn huge.
    // FFFF, or 65535, still passes; 10000, or 65536, is refused without calling the device.
    if (count < 0 || count > kMaxBlockCount) return SetResult(telegram_, resAddressParameterError);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count));
    const std::uint8_t result = table_.ReadBlock(node_, address, buffer);
    SetResult(telegram_, result);
    // After a failure the reply carries the result alone, as the buffer may not have been filled.
    if (result == resOk) SetBlockData(telegram_, buffer);
  }

  TAbstractDevice& table_;
  TelegramLines& telegram_;
  std::optional<std::uint8_t> nodeInPlace_;
  std::uint8_t node_ = 0;
  std::string arguments_;
};

}  // namespace

void DispatchTelegram(TAbstractDevice& table, TelegramLines& telegram) {
  Request(table, telegram, std::nullopt).Run();
}

void DispatchTelegram(TAbstractDevice& device, std::uint8_t node, TelegramLines& telegram) {
  Request(device, telegram, node).Run();
}

}  // namespace dalu::server
