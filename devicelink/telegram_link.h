#pragma once

#include <cstdint>
#include <functional>

#include "devicelink/telegram.h"

namespace dalu::devicelink {

// What the client device needs of the link to the server: a place for its
// reply receiver, a way to send a telegram, and whether the link is known
// to be gone (then no reply can come).
class TelegramLink {
public:
  using Receiver = std::function<void(const TelegramLines& reply)>;

  virtual ~TelegramLink() = default;
  // The receiver's index, which is the client id of its telegrams; 255 when
  // the table is full.
  virtual std::uint8_t RegisterReceiver(Receiver receiver) = 0;
  virtual void Execute(const TelegramLines& lines) = 0;
  virtual bool LinkIsClosed() const = 0;
};

}  // namespace dalu::devicelink
