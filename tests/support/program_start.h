#pragma once

#include <string>
#include <vector>

#include "devicelink/device_interface.h"
#include "devicelink/link_dialogs.h"

namespace dalu::test {

// The boxes of the open sequence, recorded instead of shown: a port that
// cannot be opened is given up (Abort), and the program is never ended.
class RecordingDialogs : public devicelink::ConsoleLinkDialogs {
public:
  devicelink::OpenDeviceChoice AskOpenDeviceFailed(const std::string& message) override;
  void ShowLinkFailure(const std::string& message) override;
  void RequestTerminate() override {}

  std::vector<std::string> messages;
};

// The start-up of the program: the open sequence polled from idle time,
// with the event loop running between the steps. False when it has not
// ended within a minute.
bool OpenAsTheProgramDoes(devicelink::TDeviceInterface& interface);

}  // namespace dalu::test
