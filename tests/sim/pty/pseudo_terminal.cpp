/*
 * Creates the master side of a pseudo-terminal, unlocks its slave and opens that as well.
 * PseudoTerminal has no destructor, so closing both descriptors is left to the caller.
 */
#include "tests/sim/pty/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace dalu::sim {

PseudoTerminal OpenPseudoTerminal() {
  PseudoTerminal pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Closes only the master: the slave's open is the last step that can fail.
  const auto fail = [&pty](const std::string& reason) {
    if (pty.master >= 0) close(pty.master);
    throw std::runtime_error(reason);
  };
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) {
    fail("cannot create a pseudo-terminal");
  }
  char name[128];
  if (ptsname_r(pty.master, name, sizeof name) != 0) fail("no pseudo-terminal name");
  pty.slavePath = name;
  pty.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave < 0) fail("cannot open " + pty.slavePath);
  return pty;
}

}  // namespace dalu::sim
