#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "server/can_manager.h"
#include "server/server_device.h"

namespace dalu::server {

// One controller of the CAN card, serving nodes 0..63 with one request frame
// and one reply frame each way. Different nodes can be served while one
// waits; a second request to a waiting node answers $31 at once.
class TCanDevice : public TAbstractDevice {
public:
  // Initialises the card on first use (raises "CanManager not ready" when
  // that fails) and registers the device's receive filter.
  TCanDevice(TCanManager& manager, std::uint8_t controller);
  ~TCanDevice() override;
  TCanDevice(const TCanDevice&) = delete;
  TCanDevice& operator=(const TCanDevice&) = delete;

  void SetTrace(TTraceSink sink) override;
  std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) override;
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t StartProgram(std::uint8_t node, std::int32_t address) override;
  std::uint8_t StopProgram(std::uint8_t node) override;
  std::uint8_t ResetDevice(std::uint8_t node) override;
  std::uint8_t EraseSector(std::uint8_t node, std::int32_t address) override;
  std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t type) override;
  std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t EndStream(std::uint8_t node) override;
  std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) override;

  // Waits until the node's reply with `code` (and at least `minLength`
  // bytes) came, polling the card and pumping events; answers whether it came.
  bool WaitReply(std::uint8_t node, std::uint8_t code, std::int64_t ms, std::uint8_t minLength = 1);
  void ReceiveFrame(std::uint32_t identifier, const std::uint8_t* data, std::uint8_t length);

private:
  using Reply = std::array<std::uint8_t, 8>;

  // One request frame and its reply: $31 when the node is busy, $32 when no
  // reply came; `reply` holds the reply's bytes on success.
  std::uint8_t Transaction(std::uint8_t node, std::span<const std::uint8_t> request,
                           std::int64_t waitMs, std::uint8_t minLength, Reply& reply);
  std::uint8_t AddressedCommand(std::uint8_t command, std::uint8_t node, std::int32_t address,
                                std::int64_t waitMs);
  std::uint8_t ValueCommand(std::uint8_t command, std::uint8_t node, std::int32_t address,
                            std::int32_t value, std::int64_t waitMs);
  bool SendRequest(std::uint8_t node, std::span<const std::uint8_t> data);
  std::uint8_t SendStreamFrame(std::uint8_t type);
  std::uint8_t FailStream(std::uint8_t result);
  void AbortStream(std::uint8_t node);

  TCanManager& manager_;
  std::uint8_t controller_;
  std::int16_t filterNumber_ = -1;
  std::bitset<256> busy_;
  std::bitset<256> pending_;
  std::array<std::uint8_t, 64> expectedCode_{};
  std::array<std::uint8_t, 64> expectedLength_{};
  std::array<Reply, 64> replies_{};
  std::array<std::uint8_t, 6> streamBuffer_{};
  std::uint16_t bufferCount_ = 0;
  std::uint16_t blockLength_ = 0;
  std::uint16_t bytesInBlock_ = 0;
  std::uint32_t nextAddress_ = 0;
  std::uint16_t addressStep_ = 0;
  std::uint8_t streamNode_ = 0;
  std::uint8_t streamState_ = 0;
};

}  // namespace dalu::server
