#pragma once

#include <string>

#include "tests/sim/controller/controller_model.h"
#include "tests/sim/controller/pty_link.h"
#include "tests/sim/controller/serial_front.h"

namespace dalu::sim {

// One simulated controller served on a pseudo-terminal from the event loop
// of the process that holds it: a test reaches the memory, the faults and
// what the controller saw directly.
class SimulatedController {
public:
  explicit SimulatedController(FlashChip chip = FlashChip::AM29F200B, bool paced = false);

  ControllerModel& Model() { return model_; }
  SerialController& Serial() { return serial_; }
  SerialFaults& Faults() { return serial_.Faults(); }
  PtyLink& Link() { return link_; }
  // The path that the server opens as its COM port.
  const std::string& SlavePath() const { return link_.SlavePath(); }

private:
  ControllerModel model_;
  PtyLink link_;
  SerialController serial_;
};

}  // namespace dalu::sim
