/*
 * Joins model, serial front and link in both directions: received bytes go to the front, and its
 * answers leave through the link.
 */
#include "tests/sim/controller/simulated_controller.h"

namespace dalu::sim {

SimulatedController::SimulatedController(FlashChip chip, bool paced)
    : model_(chip),
      link_(paced),
      serial_(model_, [this](std::vector<std::uint8_t> bytes, int delayMs) { link_.Send(std::move(bytes), delayMs); }) {
  link_.SetReceiver([this](std::span<const std::uint8_t> bytes) { serial_.Receive(bytes); });
}

}  // namespace dalu::sim
