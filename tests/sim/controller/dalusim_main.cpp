// dalusim: simulated drive controllers on pseudo-terminals.
//
//   dalusim [--controllers N] [--first-port K] [--chip 100|200] [--paced]
//           [--load FILE] [--comports DIR] [--can INTERFACE [--can-plugin NAME]]
//
// Serves N controllers (default 1) as COMK, COMK+1, ... (K default 1): prints
// "COMn /dev/pts/M" for each, writes DIR/COMPORTS.INI mapping them when asked,
// then "ready". With --can the same controllers are also nodes 1, 2, ... on
// that CAN bus (Qt SerialBus plugin NAME, default virtualcan). Commands on standard input, one a line: "COMn <command>"
// (see control_commands.h) answered with one line, or "quit". Runs until it
// is stopped or told to quit.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/profile/ini_file.h"
#include "platform/rtl/program_dir.h"
#include "tests/sim/can/can_bus.h"
#include "tests/sim/controller/control_commands.h"

namespace {

struct Options {
  int controllers = 1;
  int firstPort = 1;
  dalu::sim::FlashChip chip = dalu::sim::FlashChip::AM29F200B;
  bool paced = false;
  std::string load;
  std::string comportsDir;
  std::string canInterface;
  std::string canPlugin = "virtualcan";
};

// Fills `options` from left to right, so a repeated option takes its last value. An option that
// needs a value but stands last fails its `hasValue` test and ends in the final else, as an
// unknown option does. std::stoi throws on text that is no number; main catches that and exits
// with 2, as it does for a false result.
bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--paced") options.paced = true;
    else if (arg == "--controllers" && hasValue) options.controllers = std::stoi(argv[++i]);
    else if (arg == "--first-port" && hasValue) options.firstPort = std::stoi(argv[++i]);
    else if (arg == "--chip" && hasValue) {
      const std::string chip = argv[++i];
      if (chip != "100" && chip != "200") return false;
      options.chip = chip == "100" ? dalu::sim::FlashChip::AM29F100B : dalu::sim::FlashChip::AM29F200B;
    } else if (arg == "--load" && hasValue) options.load = argv[++i];
    else if (arg == "--comports" && hasValue) options.comportsDir = argv[++i];
    else if (arg == "--can" && hasValue) options.canInterface = argv[++i];
    else if (arg == "--can-plugin" && hasValue) options.canPlugin = argv[++i];
    else return false;
  }
  // The highest port may be COM8: first port 3 with 2 controllers ends at 3 + 2 - 1 = 4 and
  // passes, while 9 controllers from port 1 end at 9 and fail. The command handler relies on the
  // single digit this guarantees.
  return options.controllers >= 1 && options.firstPort >= 1 && options.firstPort + options.controllers - 1 <= 8;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Options options;
  try {
    if (!Parse(argc, argv, options)) {
      std::cerr << "usage: dalusim [--controllers N] [--first-port K] [--chip 100|200] [--paced] [--load FILE]"
                   " [--comports DIR] [--can INTERFACE [--can-plugin NAME]]\n";
      return 2;
    }
  } catch (const std::exception&) {
    std::cerr << "dalusim: bad number in the options\n";
    return 2;
  }

  // Declared before the CAN bus and the input notifier, so it is destroyed after them; both work
  // with these controllers. Holding them by pointer keeps each controller in place when the vector
  // grows.
  std::vector<std::unique_ptr<dalu::sim::SimulatedController>> controllers;
  for (int i = 0; i < options.controllers; ++i) {
    auto controller = std::make_unique<dalu::sim::SimulatedController>(options.chip, options.paced);
    if (!options.load.empty()) controller->Model().LoadFile(options.load);
    const std::string port = "COM" + std::to_string(options.firstPort + i);
    std::cout << port << ' ' << controller->SlavePath() << '\n';
    if (!options.comportsDir.empty()) {
      // One entry is written per pass, so the map gains a line for each port served.
      dalu::profile::IniFile map(dalu::rtl::FindFileNoCase(options.comportsDir, "COMPORTS.INI"));
      if (!map.WriteString("Ports", port, controller->SlavePath())) {
        std::cerr << "dalusim: cannot write COMPORTS.INI in " << options.comportsDir << '\n';
        return 1;
      }
    }
    controllers.push_back(std::move(controller));
  }
  std::unique_ptr<dalu::sim::CanNodeBus> canBus;
  if (!options.canInterface.empty()) {
    canBus = std::make_unique<dalu::sim::CanNodeBus>(options.canPlugin, options.canInterface);
    std::string error;
    if (!canBus->Connect(error)) {
      std::cerr << "dalusim: " << error << '\n';
      return 1;
    }
    // Node numbers count from 1 whatever the first port is: with --first-port 3, COM3 is node 1
    // and COM4 is node 2.
    for (int i = 0; i < options.controllers; ++i) canBus->AddNode(i + 1, controllers[i]->Model());
    std::cout << "CAN " << options.canInterface << '\n';
  }
  // Flushes the port lines too, which a pipe would otherwise hold back from a parent process
  // waiting for "ready".
  std::cout << "ready" << std::endl;

  // Holds input until its newline arrives, since one read may bring part of a command or several
  // at once.
  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
      // At end of input the descriptor stays readable, so an enabled notifier would fire again and
      // again.
      input.setEnabled(false);  // no more commands; serve on
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(count));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "quit") {
        QCoreApplication::quit();
        return;
      }
      const std::size_t blank = line.find(' ');
      // Without a blank, `blank` is npos and substr takes the whole line as the port; the command
      // is then passed on empty.
      const std::string port = line.substr(0, blank);
      std::string answer = "error no controller " + port;
      if (port.size() == 4 && port.starts_with("COM")) {
        // With first port 3, "COM4" gives 4 - 3 = 1, the second controller. A character that is
        // not a digit gives an index outside the range checked below, so it keeps the "no
        // controller" answer.
        const int index = port[3] - '0' - options.firstPort;
        if (index >= 0 && index < options.controllers) {
          answer = dalu::sim::RunControlCommand(*controllers[index], blank == std::string::npos ? "" : line.substr(blank + 1));
        }
      }
      // One flushed answer goes out for each line, blank lines included, so a caller can match
      // answers to commands by order.
      std::cout << answer << std::endl;
    }
  });
  return QCoreApplication::exec();
}
