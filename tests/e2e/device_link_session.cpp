/*
 * Repeats OpenStep until it succeeds or 60 seconds pass; the condition that is never true makes
 * PumpFor use its full millisecond.
 */
#include "tests/e2e/device_link_session.h"

#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"

namespace dalu::devicelink::e2e {

bool OpenAsTheProgramDoes(TDeviceInterface& interface) {
  const std::int64_t deadline = rtl::TickNow() + 60'000;
  while (rtl::TickNow() < deadline) {
    if (interface.OpenStep()) return true;
    forms::PumpFor([] { return false; }, 1);
  }
  return false;
}

}  // namespace dalu::devicelink::e2e
