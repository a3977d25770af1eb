/*
 * Implements the recording device. A service first fills its output parameters from the public
 * fields, then writes its call as text through Record, which returns the preset result. The
 * outputs are filled whatever that result is, so a test that presets an error code still gets them
 * written.
 */
#include "tests/server/recording_device.h"

#include <cstdio>

namespace dalu::server::test {
namespace {

// The cast to 32 bits comes before the widening, so -1 prints as FFFFFFFF and not as sixteen
// digits.
std::string Hex(std::int64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(static_cast<std::uint32_t>(value)));
  return text;
}

// The node is decimal and the values are hex: node 63 with 0x80000 and 0x1234 gives "63 80000
// 1234". An empty list leaves the node alone.
std::string Args(std::uint8_t node, std::initializer_list<std::int64_t> values) {
  std::string text = std::to_string(node);
  for (std::int64_t value : values) text += " " + Hex(value);
  return text;
}

}  // namespace

std::uint8_t RecordingDevice::Record(const std::string& call) {
  calls.push_back(call);
  return result;
}

// Counts empty sinks as well, so a test can tell a cleared sink from one that was never handed
// over.
void RecordingDevice::SetTrace(TTraceSink sink) {
  ++traceCalls;
  trace = std::move(sink);
}

std::uint8_t RecordingDevice::ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& out) {
  out = value;
  return Record("ReadValue " + Args(node, {address}));
}

std::uint8_t RecordingDevice::WriteValue(std::uint8_t node, std::int32_t address, std::int32_t in) {
  return Record("WriteValue " + Args(node, {address, in}));
}

std::uint8_t RecordingDevice::WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t in) {
  return Record("WriteFlashValue " + Args(node, {address, in}));
}

std::uint8_t RecordingDevice::StartProgram(std::uint8_t node, std::int32_t address) {
  return Record("StartProgram " + Args(node, {address}));
}

std::uint8_t RecordingDevice::StopProgram(std::uint8_t node) { return Record("StopProgram " + Args(node, {})); }

std::uint8_t RecordingDevice::ResetDevice(std::uint8_t node) { return Record("ResetDevice " + Args(node, {})); }

std::uint8_t RecordingDevice::EraseSector(std::uint8_t node, std::int32_t address) {
  return Record("EraseSector " + Args(node, {address}));
}

std::uint8_t RecordingDevice::ReadBlock(std::uint8_t node, std::int32_t address, std::span<std::uint8_t> buffer) {
  // The test for an empty block leaves the buffer untouched and keeps the modulo from dividing by
  // zero. A block of 1, 2 fills five bytes with 1, 2, 1, 2, 1.
  for (std::size_t i = 0; i < buffer.size() && !block.empty(); ++i) buffer[i] = block[i % block.size()];
  return Record("ReadBlock " + Args(node, {address, static_cast<std::int64_t>(buffer.size())}));
}

std::uint8_t RecordingDevice::WriteBlock(std::uint8_t node, std::int32_t address,
                                         std::span<const std::uint8_t> buffer) {
  // Records the length in hex and not the bytes: 16 bytes at address 0 on node 2 give "WriteBlock
  // 2 0 10".
  return Record("WriteBlock " + Args(node, {address, static_cast<std::int64_t>(buffer.size())}));
}

std::uint8_t RecordingDevice::BeginStream(std::uint8_t node, bool toFlash, std::uint8_t type) {
  return Record("BeginStream " + Args(node, {toFlash ? 1 : 0, type}));
}

std::uint8_t RecordingDevice::PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t in) {
  return Record("PutStreamWord " + Args(node, {address, in}));
}

std::uint8_t RecordingDevice::EndStream(std::uint8_t node) { return Record("EndStream " + Args(node, {})); }

std::uint8_t RecordingDevice::GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) {
  // Cuts the text to the caller's limit; a shorter text passes whole. The limit itself is recorded
  // in hex, so 255 shows as FF.
  name = text.substr(0, maxLength);
  return Record("GetDeviceName " + Args(node, {static_cast<std::int64_t>(maxLength)}));
}

std::uint8_t RecordingDevice::ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                                             std::size_t maxLength) {
  answer = text.substr(0, maxLength);
  // The brackets keep an empty command, or one with spaces at its ends, visible in the record.
  return Record("ExecuteCommand " + Args(node, {}) + " [" + command + "]");
}

}  // namespace dalu::server::test
