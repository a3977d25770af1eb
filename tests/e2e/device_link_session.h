#pragma once

#include <string>
#include <vector>

#include "devicelink/device_interface.h"
#include "devicelink/link_dialogs.h"

namespace dalu::devicelink::e2e {

// The boxes of the open sequence, noted instead of shown: a port that cannot
// be opened is skipped (Abort).
class RecordingDialogs : public ConsoleLinkDialogs {
public:
  OpenDeviceChoice AskOpenDeviceFailed(const std::string& message) override {
    messages.push_back(message);
    return OpenDeviceChoice::Abort;
  }
  void ShowLinkFailure(const std::string& message) override { messages.push_back(message); }
  void RequestTerminate() override {}
  std::vector<std::string> messages;
};

// The start-up of the program: the open sequence polled from idle time,
// with the event loop running between the steps (at most a minute).
bool OpenAsTheProgramDoes(TDeviceInterface& interface);

}  // namespace dalu::devicelink::e2e
