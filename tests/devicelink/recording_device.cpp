/*
 * Stands in for a device in the loader and eraser tests: each operation is turned into a text line
 * and passed to Log, which records it and picks the result. Tests script failures by filling
 * results under the operation's name. The first argument of each operation is ignored and does not
 * show up in the lines.
 */
#include "tests/devicelink/recording_device.h"

#include "devicelink/device_codes.h"
#include "devicelink/telegram.h"

namespace dalu::devicelink::test {

std::uint8_t RecordingDevice::Log(const std::string& operation, const std::string& line) {
  calls.push_back(line);
  // Runs after the line is stored, so a hook that throws still leaves the call on record, and
  // before the queue is looked up, so it can still change the result.
  if (onCall) onCall(line);
  std::vector<std::uint8_t>& queue = results[operation];
  // An empty queue means success. With {resOk, resFlashTimeout} the second call fails and the
  // third succeeds again.
  if (queue.empty()) return resOk;
  const std::uint8_t result = queue.front();
  queue.erase(queue.begin());
  return result;
}

std::uint8_t RecordingDevice::WriteValue(std::uint8_t, std::int32_t address, std::int32_t value) {
  return Log("write", "write " + HexValue(address) + " " + HexValue(value));
}

std::uint8_t RecordingDevice::WriteFlashValue(std::uint8_t, std::int32_t address,
                                              std::int32_t value) {
  return Log("flash", "flash " + HexValue(address) + " " + HexValue(value));
}

std::uint8_t RecordingDevice::EraseSector(std::uint8_t, std::int32_t sectorStart) {
  return Log("erase", "erase " + HexValue(sectorStart));
}

std::uint8_t RecordingDevice::GetFlashInfo(std::uint8_t, TFlashInfo& info) {
  const std::uint8_t result = Log("info", "info");
  // On a failure the caller's structure stays as it was.
  if (result == resOk) info = flash;
  return result;
}

std::uint8_t RecordingDevice::BeginStream(std::uint8_t, bool toFlash, std::uint8_t itemWidth) {
  // "F1" means flash and item width 1; "M" marks memory.
  return Log("begin", std::string("begin ") + (toFlash ? "F" : "M") + HexValue(itemWidth));
}

std::uint8_t RecordingDevice::PutStreamWord(std::uint8_t, std::int32_t address,
                                            std::int32_t value) {
  return Log("put", "put " + HexValue(address) + " " + HexValue(value));
}

std::uint8_t RecordingDevice::EndStream(std::uint8_t) { return Log("end", "end"); }

}  // namespace dalu::devicelink::test
