/*
 * Runs one line of text against a simulated controller and returns a one-line answer. The line is
 * split at white space into a verb and its arguments; simple verbs act on the model, the link or
 * the serial side directly, while faults, signals and the recorder have helpers of their own.
 * Parsing errors and missing arguments are thrown as exceptions, which RunControlCommand turns
 * into an error answer, so helpers need no checks of their own for them.
 */
#include "tests/sim/controller/control_commands.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace dalu::sim {
namespace {

// stoul stops quietly at the first character it cannot use. Comparing the used length catches
// that: "12G" uses two of three characters and is refused.
std::uint32_t Hex(const std::string& text) {
  std::size_t used = 0;
  const unsigned long value = std::stoul(text, &used, 16);
  if (used != text.size()) throw std::invalid_argument("not a hexadecimal number: " + text);
  return static_cast<std::uint32_t>(value);
}

std::string HexText(std::uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

std::string Fault(SerialFaults& faults, const std::string& name, const std::string& count) {
  if (name == "block-length") {
    // An empty optional clears the override, while a number sets it.
    faults.blockLength = count == "default" ? std::nullopt : std::optional<int>(std::stoi(count));
    return "ok";
  }
  // Maps names to members of SerialFaults, so one assignment below serves counters and delays
  // alike. A new integer fault needs just an entry here.
  const std::map<std::string, int SerialFaults::*> counters = {
      {"wrong-echo", &SerialFaults::wrongEcho},         {"silent-echo", &SerialFaults::silentEcho},
      {"wrong-answer-sum", &SerialFaults::wrongAnswerSum}, {"silent-answer", &SerialFaults::silentAnswer},
      {"wrong-block-sum", &SerialFaults::wrongBlockSum}, {"short-block-answer", &SerialFaults::shortBlockAnswer},
      {"echo-delay", &SerialFaults::echoDelayMs},       {"answer-delay", &SerialFaults::answerDelayMs},
  };
  const auto found = counters.find(name);
  if (found == counters.end()) return "error unknown fault " + name;
  faults.*(found->second) = std::stoi(count);
  return "ok";
}

// signal ADDRESS sine AMPLITUDE PERIOD_MS [OFFSET] | ramp FROM STEP TO |
// bit MASK PERIOD_MS | off
std::string SignalCommand(ControllerModel& model, const std::vector<std::string>& args) {
  // Parsed before the kind, so a bad address is reported even when the kind is unknown too. The
  // at() calls below throw when an argument is missing, which becomes an error answer.
  const std::uint32_t address = Hex(args.at(0));
  const std::string& kind = args.at(1);
  const auto ticks = [](const std::string& ms) { return std::stod(ms) / kTickMs; };
  Signal signal;
  // Leaves before the period check, since clearing needs no further arguments.
  if (kind == "off") {
    model.ClearSignal(address);
    return "ok";
  }
  if (kind == "sine") {
    signal = {Signal::Kind::Sine, std::stod(args.at(2)), ticks(args.at(3))};
    if (args.size() > 4) signal.offset = std::stoi(args[4]);
  } else if (kind == "ramp") {
    signal.kind = Signal::Kind::Ramp;
    signal.from = std::stoi(args.at(2));
    signal.step = std::stoi(args.at(3));
    signal.to = std::stoi(args.at(4));
  } else if (kind == "bit") {
    signal.kind = Signal::Kind::Bit;
    signal.mask = static_cast<std::uint16_t>(Hex(args.at(2)));
    signal.periodTicks = ticks(args.at(3));
  } else {
    return "error unknown signal " + kind;
  }
  // Negating the comparison also refuses NaN, which stod accepts. A ramp does not set periodTicks,
  // so its default in Signal has to be positive for ramps to pass.
  if (!(signal.periodTicks > 0)) return "error the period must be positive";
  model.SetSignal(address, signal);
  return "ok";
}

// recorder | recorder length BYTES | recorder start BYTES
std::string RecorderCommand(ControllerModel& model, const std::vector<std::string>& args) {
  Recorder& recorder = model.RecorderUnit();
  if (args.size() == 2 && args[0] == "length") {
    recorder.SetRingLength(std::stoi(args[1]));
    return "ok";
  }
  if (args.size() == 2 && args[0] == "start") {
    recorder.SetStartOffset(std::stoi(args[1]));
    return "ok";
  }
  if (!args.empty()) return "error unknown recorder command " + args[0];
  // The recorder advances when it is asked to, so it is brought up to the present before its state
  // is reported. The clock is read again for "now", which can therefore be a little later than the
  // tick reached here.
  recorder.AdvanceTo(model.Now());
  return "ok armed=" + std::to_string(recorder.Armed() ? 1 : 0) + " state=" + std::to_string(recorder.RunState()) +
         " samples=" + std::to_string(recorder.SampleCount()) + " trigger=" + std::to_string(recorder.TriggerTick()) +
         " now=" + std::to_string(model.Now());
}

std::string Run(SimulatedController& controller, std::istringstream& words) {
  std::string verb;
  words >> verb;
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word);
  ControllerModel& model = controller.Model();
  if (verb == "read" && !args.empty()) {
    const std::uint32_t address = Hex(args[0]);
    // The count is hexadecimal as well: "read 1000 10" returns sixteen words, from 0x1000 to
    // 0x101E.
    const std::uint32_t count = args.size() > 1 ? Hex(args[1]) : 1;
    std::string answer = "ok";
    // Goes through ReadWord, so signals show their current values. With a running clock, words of
    // one answer can belong to different ticks. Values are not padded: 0x00CD prints as "CD".
    for (std::uint32_t i = 0; i < count; ++i) answer += " " + HexText(model.ReadWord(address + 2 * i));
    return answer;
  }
  if (verb == "write" && args.size() >= 2) {
    std::uint32_t address = Hex(args[0]);
    // Words are parsed and stored one at a time, so an invalid word leaves the earlier ones in
    // place: "write 1000 1 2 XY" changes 0x1000 and 0x1002 and then answers an error. PokeWord
    // bypasses the flash rules and does not report the write to the recorder.
    for (std::size_t i = 1; i < args.size(); ++i, address += 2) model.PokeWord(address, static_cast<std::uint16_t>(Hex(args[i])));
    return "ok";
  }
  if (verb == "load" && args.size() == 1) {
    model.LoadFile(args[0]);
    return "ok";
  }
  if (verb == "protect" && args.size() == 2) {
    // Anything other than "on" means off; the paced command reads its argument the same way.
    model.ProtectSector(std::stoi(args[0]), args[1] == "on");
    return "ok";
  }
  if (verb == "flash-timeouts" && args.size() == 1) {
    model.InjectFlashTimeouts(std::stoi(args[0]));
    return "ok";
  }
  if (verb == "fault" && args.size() == 2) return Fault(controller.Faults(), args[0], args[1]);
  if (verb == "signal" && args.size() >= 2) return SignalCommand(model, args);
  if (verb == "recorder") return RecorderCommand(model, args);
  if (verb == "paced" && args.size() == 1) {
    controller.Link().SetPaced(args[0] == "on");
    return "ok";
  }
  if (verb == "status") {
    return "ok stopped=" + std::to_string(model.Stopped() ? 1 : 0) + " start=" + HexText(model.StartAddress()) +
           " resets=" + std::to_string(model.ResetCount()) +
           " stream=" + std::to_string(controller.Serial().InStream() ? 1 : 0);
  }
  if (verb == "seen") {
    const SerialController::Counters& seen = controller.Serial().Seen();
    return "ok frames=" + std::to_string(seen.frames) + " handshakesU=" + std::to_string(seen.handshakesU) +
           " blocks=" + std::to_string(seen.blocks) + " resends=" + std::to_string(seen.resends) +
           " finals=" + std::to_string(seen.finals) + " resyncs=" + std::to_string(seen.resyncs) +
           " lastURun=" + std::to_string(seen.lastURun);
  }
  // A known verb with the wrong number of arguments ends here too, so "read" alone is answered as
  // an unknown command.
  return "error unknown command " + verb;
}

}  // namespace

std::string RunControlCommand(SimulatedController& controller, const std::string& command) {
  std::istringstream words(command);
  try {
    return Run(controller, words);
  } catch (const std::exception& failure) {
    return std::string("error ") + failure.what();
  }
}

}  // namespace dalu::sim
