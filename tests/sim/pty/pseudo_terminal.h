#pragma once

#include <string>

namespace dalu::sim {

// A pseudo-terminal pair on which a simulator plays the far end of a serial
// line: the master for the simulator, the slave path for the program under
// test. The simulator keeps the slave open too, so that the master stays
// readable while no program has the port open.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  std::string slavePath;
};

// Opens a pair (close-on-exec, not the controlling terminal); throws
// std::runtime_error and leaves nothing open when that fails.
PseudoTerminal OpenPseudoTerminal();

}  // namespace dalu::sim
