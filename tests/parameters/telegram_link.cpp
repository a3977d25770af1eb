/*
 * Turns device-link calls into request telegrams and waits for each reply. The supported
 * operations format their numbers as hexadecimal text and go through one helper, which sends the
 * request and checks the result code; only reading a value looks further into the reply. A missing
 * reply and a refused request both leave as exceptions, so a normal return means the server
 * answered with resOk.
 */
#include "tests/parameters/telegram_link.h"

#include "devicelink/device_codes.h"
#include "devicelink/telegram.h"
#include "platform/rtl/exception.h"

namespace dalu::parameters::test {

using namespace devicelink;

namespace {

// Keeps the bits and changes only the type: 0xFFFFFFFF becomes -1, and ReadValue casts its result
// back the same way.
int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

// The count rises before sending, so requests that time out or are refused are counted too.
TelegramLines TelegramLink::Ask(uint8_t service, uint8_t node, const std::string& arguments) {
  ++requests_;
  const std::optional<TelegramLines> reply =
      client_.Request(BuildRequest(service, node, arguments), 20000);
  if (!reply) throw rtl::Exception(DeviceResultText(resClientTimeout));
  const uint8_t result = ResultOf(*reply);
  if (result != resOk) throw rtl::Exception(DeviceResultText(result));
  return *reply;
}

uint32_t TelegramLink::ReadValue(uint8_t node, uint32_t address) {
  return static_cast<uint32_t>(ValueOf(Ask(svcReadValue, node, HexValue(Signed(address)))));
}

void TelegramLink::WriteValue(uint8_t node, uint32_t address, uint32_t value) {
  Ask(svcWriteValue, node, HexArguments({Signed(address), Signed(value)}));
}

void TelegramLink::WriteFlashValue(uint8_t node, uint32_t address, uint32_t value) {
  Ask(svcWriteFlashValue, node, HexArguments({Signed(address), Signed(value)}));
}

void TelegramLink::StartProgram(uint8_t node, uint32_t start) {
  Ask(svcStartProgram, node, HexValue(Signed(start)));
}

void TelegramLink::StopProgram(uint8_t node) { Ask(svcStopProgram, node); }

void TelegramLink::ResetDevice(uint8_t node) { Ask(svcResetDevice, node); }

void TelegramLink::EraseSector(uint8_t node, uint32_t sectorAddress) {
  Ask(svcEraseSector, node, HexValue(Signed(sectorAddress)));
}

// Throws without calling Ask, so the request count stays as it was.
uint8_t TelegramLink::GetFlashInfo(uint8_t, devicelink::TFlashInfo&) {
  throw rtl::Exception(DeviceResultText(resServiceNotSupported));
}

void TelegramLink::LoadProgramFile(uint8_t, const std::string&, bool) {
  throw rtl::Exception(DeviceResultText(resServiceNotSupported));
}

}  // namespace dalu::parameters::test
