#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "devicelink/abstract_device.h"
#include "devicelink/telegram_link.h"

namespace dalu::devicelink {

// The configuration program's device: every operation is one request
// telegram, sent over the link and waited for, pumping messages, until its
// reply comes or 20000 ms pass. Replies are matched to their requests by
// sequence number, so requests made while another one waits (from a timer,
// a click) are allowed; they finish first.
class TClientDevice : public TAbstractDevice {
public:
  static constexpr std::int64_t kReplyTimeoutMs = 20'000;

  explicit TClientDevice(TelegramLink& link);
  ~TClientDevice() override;
  TClientDevice(const TClientDevice&) = delete;
  TClientDevice& operator=(const TClientDevice&) = delete;

  std::uint8_t ClientId() const { return clientId_; }

  std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) override;
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address,
                               std::int32_t value) override;
  std::uint8_t StartProgram(std::uint8_t node, std::int32_t address) override;
  std::uint8_t StopProgram(std::uint8_t node) override;
  std::uint8_t ResetDevice(std::uint8_t node) override;
  std::uint8_t EraseSector(std::uint8_t node, std::int32_t address) override;
  std::uint8_t GetFlashInfo(std::uint8_t node, TFlashInfo& info) override;
  std::uint8_t ReadBlock(std::uint8_t node, std::int32_t address,
                         std::span<std::uint8_t> buffer) override;
  std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t itemWidth) override;
  std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t EndStream(std::uint8_t node) override;
  std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) override;
  std::uint8_t ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                              std::size_t maxLength) override;

  // Sends the telegram and waits; afterwards `lines` holds the reply, or the
  // request with the client time-out as its result.
  void SendTelegram(TelegramLines& lines);
  // Called by the link for every reply that carries this device's id.
  void ReceiveReply(const TelegramLines& reply);

private:
  struct TTelegramEntry {
    TelegramLines* lines;
    bool pending;
    std::uint16_t sequence;
    std::int64_t startTick;
  };

  // Builds the request, sends it and answers the reply's result.
  std::uint8_t Request(std::uint8_t service, std::uint8_t node, const std::string& arguments,
                       TelegramLines& reply);
  std::uint8_t Request(std::uint8_t service, std::uint8_t node, const std::string& arguments);
  std::uint8_t RequestText(std::uint8_t service, std::uint8_t node, const std::string& arguments,
                           std::string& text, std::size_t maxLength);

  TelegramLink& link_;
  std::uint8_t clientId_;
  std::uint16_t sequence_ = 0;
  std::vector<TTelegramEntry*> pending_;
};

}  // namespace dalu::devicelink
