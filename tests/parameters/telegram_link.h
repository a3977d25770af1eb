#pragma once

#include <cstdint>
#include <string>

#include "parameters/device_link.h"
#include "tests/server/server_client.h"

namespace dalu::parameters::test {

// The device link of the end-to-end tests: request telegrams to the real
// communication server through the tests' server client, a non-zero result
// raised with its text. Flash information and program files travel by
// services that these tests do not use; they raise "service not supported
// by device".
class TelegramLink : public DeviceLink {
public:
  explicit TelegramLink(server::test::ServerClient& client) : client_(client) {}

  uint32_t ReadValue(uint8_t node, uint32_t address) override;
  void WriteValue(uint8_t node, uint32_t address, uint32_t value) override;
  void WriteFlashValue(uint8_t node, uint32_t address, uint32_t value) override;
  void StartProgram(uint8_t node, uint32_t start) override;
  void StopProgram(uint8_t node) override;
  void ResetDevice(uint8_t node) override;
  void EraseSector(uint8_t node, uint32_t sectorAddress) override;
  uint8_t GetFlashInfo(uint8_t node, devicelink::TFlashInfo& info) override;
  void LoadProgramFile(uint8_t node, const std::string& fileName, bool toFlash) override;

  int Requests() const { return requests_; }

private:
  devicelink::TelegramLines Ask(uint8_t service, uint8_t node, const std::string& arguments = {});

  server::test::ServerClient& client_;
  int requests_ = 0;
};

}  // namespace dalu::parameters::test
