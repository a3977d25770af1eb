#pragma once

#include "devicelink/abstract_device.h"
#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"

namespace dalu::server {

// The server's devices implement the device interface of the device link;
// they never answer GetFlashInfo.
using devicelink::TAbstractDevice;
using devicelink::TTraceSink;

// Raised when a serial device cannot open its port.
class EDeviceError : public rtl::Exception {
public:
  using Exception::Exception;
};

}  // namespace dalu::server
