#pragma once

#include <string>
#include <utility>

#include "devicelink/abstract_device.h"
#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"

namespace dalu::server {

// The server's devices implement the device interface of the device link;
// they never answer GetFlashInfo.
using devicelink::TAbstractDevice;
using devicelink::TTraceSink;

// Raised when a device cannot open its port or card. The message is the
// device's own ("can not open COM1"); the reason says what the system
// answered, for the server to tell the user.
class EDeviceError : public rtl::Exception {
public:
  explicit EDeviceError(const std::string& message, std::string reason = {})
      : Exception(message), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

private:
  std::string reason_;
};

}  // namespace dalu::server
