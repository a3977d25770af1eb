#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class QCanBusDevice;

namespace dalu::can {

// Results of the card's entry points besides 0 (success).
enum class CardResult : std::int16_t {
  Ok = 0,
  BoardNotInitialised = 1,
  NoSuchAdapter = 2,
  CannotConnect = 3,
  ChannelNotOpen = 4,
  BadArgument = 5,
};

// What CAN_AC2.INI says of the card: the Qt SerialBus plugin and the
// interface of each channel. An empty interface leaves the channel absent.
struct CardSettings {
  std::string plugin = "socketcan";
  std::array<std::string, 2> interfaces = {"can0", "can1"};
};

CardSettings ReadCardSettings();

// One CAN controller of the card on a Qt SerialBus device.
class CanChannel {
public:
  CanChannel();
  ~CanChannel();
  CanChannel(const CanChannel&) = delete;
  CanChannel& operator=(const CanChannel&) = delete;

  void Configure(const std::string& plugin, const std::string& interfaceName);
  CardResult Open();
  void Close();
  // Why the last Open failed: the plugin, the interface and Qt SerialBus's
  // text; empty after a success.
  const std::string& OpenFailure() const { return openFailure_; }
  bool Present() const { return !interface_.empty(); }
  bool IsOpen() const;
  CardResult Send(std::uint32_t identifier, bool extended, std::span<const std::uint8_t> data,
                  bool remote);
  // Takes the next received frame into the record; answers 0 (nothing),
  // 1 (a data frame) or 2 (another frame: activity, nothing delivered).
  std::int16_t Read(std::uint8_t* record, std::int16_t controller);

private:
  CardResult Fail(CardResult result, const std::string& why);

  std::string plugin_;
  std::string interface_;
  std::string openFailure_;
  std::unique_ptr<QCanBusDevice> device_;
};

// The card: board initialisation and its two channels.
class CanCard {
public:
  static CanCard& Instance();

  CardResult InitializeBoard();
  CardResult ResetBoard();
  bool BoardReady() const { return boardReady_; }
  CanChannel& Channel(int controller) { return channels_[controller - 1]; }
  std::int16_t Read(std::uint8_t* record);

private:
  bool boardReady_ = false;
  std::array<CanChannel, 2> channels_;
};

}  // namespace dalu::can
