/*
 * Gives the server tests a device without hardware, whose answers and call record are public
 * fields. A test presets the answers, drives the code above the device and then compares the
 * record with what it expects. The fields last as long as the object, and its methods never clear
 * them.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/server_device.h"

namespace dalu::server::test {

// A device that writes down every call as one text ("ReadValue 5 1A2B") and
// answers the result and outputs that the test sets.
class RecordingDevice : public TAbstractDevice {
public:
  // The same code answers all services until the test changes it.
  std::uint8_t result = 0;
  // WriteValue does not store into this field, so a read after a write still gives what the test
  // has set.
  std::int32_t value = 0;
  std::string text;  // name or command answer
  std::vector<std::uint8_t> block;  // the bytes ReadBlock answers (repeated)
  // SetTrace is not entered here; traceCalls counts it instead.
  std::vector<std::string> calls;
  int traceCalls = 0;
  // The sink handed over last. It may be empty, so test it before calling it.
  TTraceSink trace;

  void SetTrace(TTraceSink sink) override;
  std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& out) override;
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t in) override;
  std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t in) override;
  std::uint8_t StartProgram(std::uint8_t node, std::int32_t address) override;
  std::uint8_t StopProgram(std::uint8_t node) override;
  std::uint8_t ResetDevice(std::uint8_t node) override;
  std::uint8_t EraseSector(std::uint8_t node, std::int32_t address) override;
  std::uint8_t ReadBlock(std::uint8_t node, std::int32_t address, std::span<std::uint8_t> buffer) override;
  std::uint8_t WriteBlock(std::uint8_t node, std::int32_t address,
                          std::span<const std::uint8_t> buffer) override;
  std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t type) override;
  std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t in) override;
  std::uint8_t EndStream(std::uint8_t node) override;
  std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) override;
  std::uint8_t ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                              std::size_t maxLength) override;

private:
  std::uint8_t Record(const std::string& call);
};

}  // namespace dalu::server::test
