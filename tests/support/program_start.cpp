/*
 * Collects the failure texts of the open sequence and polls OpenStep until it succeeds or the
 * deadline passes.
 */
#include "tests/support/program_start.h"

#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"

namespace dalu::test {

devicelink::OpenDeviceChoice RecordingDialogs::AskOpenDeviceFailed(const std::string& message) {
  messages.push_back(message);
  return devicelink::OpenDeviceChoice::Abort;
}

void RecordingDialogs::ShowLinkFailure(const std::string& message) { messages.push_back(message); }

bool OpenAsTheProgramDoes(devicelink::TDeviceInterface& interface) {
  const std::int64_t deadline = rtl::TickNow() + 60'000;
  while (rtl::TickNow() < deadline) {
    if (interface.OpenStep()) return true;
    // The condition never holds, so only the time limit ends the pumping between two polls.
    forms::PumpFor([] { return false; }, 1);
  }
  return false;
}

}  // namespace dalu::test
