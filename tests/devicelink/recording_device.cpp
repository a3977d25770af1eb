#include "tests/devicelink/recording_device.h"

#include <cstdio>

#include "devicelink/device_codes.h"

namespace dalu::devicelink::test {
namespace {

std::string Hex(std::int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<std::uint32_t>(number));
  return text;
}

std::string Pair(std::int32_t address, std::int32_t value) { return Hex(address) + "," + Hex(value); }

}  // namespace

TFlashInfo FlashChip256K() {
  TFlashInfo info;
  info.Name = "AM29F200B";
  info.SectorCount = 7;
  info.ChipSize = 0x40000;
  const std::uint32_t bounds[][2] = {{0x0, 0x3FFF},     {0x4000, 0x5FFF},   {0x6000, 0x7FFF},
                                     {0x8000, 0xFFFF},  {0x10000, 0x1FFFF}, {0x20000, 0x2FFFF},
                                     {0x30000, 0x3FFFF}};
  for (std::size_t i = 0; i < 7; ++i)
    info.Sectors[i] = {bounds[i][0], bounds[i][1], static_cast<std::uint8_t>(i == 0 ? 1 : 0), 0};
  return info;
}

RecordingDevice::RecordingDevice() : flash(FlashChip256K()) {}

std::uint8_t RecordingDevice::Record(const std::string& operation, const std::string& arguments) {
  const std::string call = arguments.empty() ? operation : operation + " " + arguments;
  if (beforeCall) beforeCall(call);
  log.push_back(call);
  std::vector<std::uint8_t>& queued = results[operation];
  if (queued.empty()) return resOk;
  const std::uint8_t result = queued.front();
  queued.erase(queued.begin());
  return result;
}

std::uint8_t RecordingDevice::WriteValue(std::uint8_t, std::int32_t address, std::int32_t value) {
  const std::uint8_t result = Record("WriteValue", Pair(address, value));
  if (result == resOk) words[address] = value;
  return result;
}

std::uint8_t RecordingDevice::WriteFlashValue(std::uint8_t, std::int32_t address,
                                              std::int32_t value) {
  const std::uint8_t result = Record("WriteFlashValue", Pair(address, value));
  if (result == resOk) words[address] = value;
  return result;
}

std::uint8_t RecordingDevice::EraseSector(std::uint8_t, std::int32_t sectorStart) {
  return Record("EraseSector", Hex(sectorStart));
}

std::uint8_t RecordingDevice::GetFlashInfo(std::uint8_t, TFlashInfo& info) {
  const std::uint8_t result = Record("GetFlashInfo", "");
  if (result == resOk) info = flash;
  return result;
}

std::uint8_t RecordingDevice::BeginStream(std::uint8_t, bool toFlash, std::uint8_t itemWidth) {
  return Record("BeginStream", (toFlash ? "F" : "M") + Hex(itemWidth));
}

std::uint8_t RecordingDevice::PutStreamWord(std::uint8_t, std::int32_t address, std::int32_t value) {
  const std::uint8_t result = Record("PutStreamWord", Pair(address, value));
  if (result == resOk) words[address] = value;
  return result;
}

std::uint8_t RecordingDevice::EndStream(std::uint8_t) { return Record("EndStream", ""); }

std::vector<std::string> RecordingDevice::Calls(const std::string& operation) const {
  std::vector<std::string> calls;
  for (const std::string& call : log)
    if (call.compare(0, operation.size(), operation) == 0) calls.push_back(call);
  return calls;
}

}  // namespace dalu::devicelink::test
