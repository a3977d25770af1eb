#pragma once

#include <string>

#include "devicelink/telegram_link.h"

namespace dalu::devicelink {

// The link to the server as the device interface drives it: polled until it
// is up, then carrying the client device's telegrams.
class ServerConnector : public TelegramLink {
public:
  // One step of the connect sequence; true once the link is up.
  virtual bool ConnectStep(const std::string& serverName, const std::string& announceTopic) = 0;
};

}  // namespace dalu::devicelink
