#pragma once

#include <string>

#include "tests/sim/controller/simulated_controller.h"

namespace dalu::sim {

// The control language of dalusim, one command a line, for the controller
// that the command names by its port; the answer is one line, "ok ..." or
// "error <why>". Addresses, words and the read count are hexadecimal;
// sectors, fault counts and delays decimal. tests/sim/controller/README.md
// tells the whole interface.
//
//   read ADDR [COUNT]        ok W1 W2 ...     (words at ADDR, ADDR+2, ...)
//   write ADDR WORD...       ok               (stored directly, flash too)
//   load FILE                ok               (the fixture format of ControllerModel)
//   protect SECTOR on|off    ok
//   flash-timeouts N         ok               (the next N flash operations time out)
//   fault NAME N             ok               (NAME: wrong-echo silent-echo wrong-answer-sum
//                                              silent-answer wrong-block-sum short-block-answer
//                                              echo-delay answer-delay (N in ms, decimal)
//                                              block-length (N, or "default"))
//   paced on|off             ok
//   status                   ok stopped=B start=ADDR resets=N stream=B
//   seen                     ok frames=N handshakesU=N blocks=N resends=N finals=N resyncs=N lastURun=N
std::string RunControlCommand(SimulatedController& controller, const std::string& command);

}  // namespace dalu::sim
