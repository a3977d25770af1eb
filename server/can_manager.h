#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "server/can_library.h"
#include "server/server_device.h"

namespace dalu::server {

// The initialisation values of the card's two controllers.
struct TCanControllerParams {
  std::array<std::int16_t, 5> bitTiming = {1, 1, 8, 7, 0};
  std::uint16_t acceptanceCodeStd = 0;
  std::uint16_t acceptanceMaskStd = 0;
  std::uint32_t acceptanceCodeXtd = 0;
  std::uint32_t acceptanceMaskXtd = 0;
};

struct TCanInitParams {
  std::int16_t board = 1;
  std::array<TCanControllerParams, 2> controllers;
};

// Takes a received frame: identifier, the 8 data bytes and the data length.
using TCanReceiver =
    std::function<void(std::uint32_t identifier, const std::uint8_t* data, std::uint8_t length)>;

// A receive filter: a frame matches when (identifier and mask) equals
// (filter identifier and mask).
struct THandlerItem {
  std::int16_t number;
  std::uint32_t identifier;
  std::uint32_t mask;
  TCanReceiver receiver;
};

// Binds the card library, initialises the card's two controllers, sends
// frames and hands received frames to the registered filters.
class TCanManager {
public:
  explicit TCanManager(std::unique_ptr<TCanBinder> binder);
  ~TCanManager();
  TCanManager(const TCanManager&) = delete;
  TCanManager& operator=(const TCanManager&) = delete;

  // Raises "CanManager already initialized", "Cannot load CAN_AC2.DLL" or
  // the failing entry point's name with its result.
  void Init(const TCanInitParams& params);
  bool Ready() const { return ready_; }

  // The filter's number, or -1 for a controller other than 1 or 2.
  std::int16_t AddHandler(std::uint8_t controller, std::uint32_t identifier, std::uint32_t mask,
                          TCanReceiver receiver);
  // Removes the filter of that number (a device that goes takes its filter).
  void RemoveHandler(std::uint8_t controller, std::int16_t number);

  // Reads one frame from the card and delivers it; answers whether the card
  // reported anything. Never runs inside itself.
  bool Poll();
  bool Send(std::uint8_t controller, std::uint32_t identifier, std::span<const std::uint8_t> data);

  void SetTrace(TTraceSink sink) { trace_ = std::move(sink); }

private:
  void Trace(const std::string& line) const;
  void Check(std::int16_t result, const char* entryPoint) const;

  std::unique_ptr<TCanBinder> binder_;
  TCanEntryPoints points_{};
  bool loaded_ = false;
  std::array<std::int16_t, 2> handlerCounters_{};
  std::array<std::vector<THandlerItem>, 2> filters_;
  std::array<std::uint8_t, 22> record_{};
  bool polling_ = false;
  bool ready_ = false;
  TTraceSink trace_;
};

// The one card manager of the server, bound to the card library beside the
// program.
TCanManager& CanManager();

void PutBytesLE(std::uint32_t value, std::span<std::uint8_t> buffer, std::size_t position,
                std::size_t count);
std::uint32_t GetBytesLE(std::span<const std::uint8_t, 8> bytes, std::size_t position,
                         std::size_t count);
// "10,00,CD": two upper-case hexadecimal digits a byte, joined by ",".
std::string BytesToHexList(std::span<const std::uint8_t> data);

}  // namespace dalu::server
