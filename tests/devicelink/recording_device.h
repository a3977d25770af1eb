#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "devicelink/abstract_device.h"
#include "devicelink/server_connector.h"

namespace dalu::devicelink::test {

// Logs every call as one line ("put 80000 3412") and answers what the test
// set for that operation (resOk by default).
class RecordingDevice : public TAbstractDevice {
public:
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address,
                               std::int32_t value) override;
  std::uint8_t EraseSector(std::uint8_t node, std::int32_t sectorStart) override;
  std::uint8_t GetFlashInfo(std::uint8_t node, TFlashInfo& info) override;
  std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t itemWidth) override;
  std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t EndStream(std::uint8_t node) override;

  std::vector<std::string> calls;
  // Results by operation name; an operation answers its entries in turn and
  // then resOk.
  std::map<std::string, std::vector<std::uint8_t>> results;
  // Called with each logged line before it answers (may throw).
  std::function<void(const std::string&)> onCall;
  TFlashInfo flash;

private:
  std::uint8_t Log(const std::string& operation, const std::string& line);
};

// A link to the server that is connected from the first step on and
// carries nothing: for a device interface over a device of the test's own.
class ConnectedAtOnce : public ServerConnector {
public:
  bool ConnectStep(const std::string&, const std::string&) override { return true; }
  std::uint8_t RegisterReceiver(Receiver) override { return 0; }
  void Execute(const TelegramLines&) override {}
  bool LinkIsClosed() const override { return false; }
};

}  // namespace dalu::devicelink::test
