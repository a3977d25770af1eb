/*
 * Turns the command line into BootSettings, leaving the default in place for each option that is
 * not given. ParseCommandLine goes through the parameters from left to right and passes those with
 * a slash to Option, which picks a helper by the letter. The helper checks the text after the
 * letter, stores the value or writes the error, and its result decides whether the walk goes on.
 * Values stored before a stop remain in the settings, and a repeated option overwrites the earlier
 * one.
 */
#include "bootloader/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace dalu::bootloader {
namespace {

enum class OptionResult { Taken, Failed, ShowUsage };

OptionResult ComPortOption(const std::string& rest, BootSettings& settings, BootConsole& console) {
  // For /C=2 the rest is "=2", exactly two characters; /C=12 therefore gets the syntax message,
  // not the one about the port number.
  if (rest.size() != 2 || rest[0] != '=') {
    console.Error("Parameter /C=\"comport\"");
    return OptionResult::Failed;
  }
  if (rest[1] != '1' && rest[1] != '2') {
    console.Error("Invalid COM-port, must be 1 or 2");
    return OptionResult::Failed;
  }
  settings.port = rest[1] - '0';
  return OptionResult::Taken;
}

OptionResult BaudRateOption(const std::string& rest, BootSettings& settings, BootConsole& console) {
  if (!rest.starts_with('=')) {
    console.Error("Parameter /B=\"baudrate\"");
    return OptionResult::Failed;
  }
  const std::string digits = rest.substr(1);
  std::uint32_t baudRate = 0;
  // from_chars stops at the first character that is not a digit without reporting an error, so
  // "9600x" is caught only by comparing the end pointer. A number too large for 32 bits comes back
  // through the error code.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), baudRate);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    console.Error("Baudrate must be a number");
    return OptionResult::Failed;
  }
  if (std::find(kBaudRates.begin(), kBaudRates.end(), baudRate) == kBaudRates.end()) {
    console.Error("Invalid baudrate");
    return OptionResult::Failed;
  }
  settings.baudRate = baudRate;
  return OptionResult::Taken;
}

// /L= and /P=: the file name is everything after "=".
OptionResult FileOption(const std::string& rest, std::string& fileName, const std::string& usageName,
                        char letter, BootConsole& console) {
  if (!rest.starts_with('=')) {
    console.Error(std::string("Parameter /") + letter + "=\"" + usageName + "\"");
    return OptionResult::Failed;
  }
  // An empty name after "=" is taken as it is; OpenableFile refuses it later.
  fileName = rest.substr(1);
  return OptionResult::Taken;
}

OptionResult Option(char letter, const std::string& rest, BootSettings& settings, BootConsole& console) {
  // Letters work in either case. The cast is needed because toupper is undefined for negative char
  // values.
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case '?':
    case 'H': return OptionResult::ShowUsage;
    case 'C': return ComPortOption(rest, settings, console);
    case 'B': return BaudRateOption(rest, settings, console);
    case 'L': return FileOption(rest, settings.loaderFile, "loader", 'L', console);
    case 'P': return FileOption(rest, settings.preloaderFile, "preloader", 'P', console);
    default:
      console.Error("Invalid Parameter, use /? for help");
      return OptionResult::Failed;
  }
}

}  // namespace

void WriteUsage(BootConsole& console) {
  console.Line("TRELD \"program\" [/C=\"port\"] [/B=\"baudrate\"] [/L=\"loader\"] [/P=\"preloader\"]");
  console.Line(" \"program\": file name of download program file");
  console.Line(" \"port\": number of serial port (1 or 2, default is 1)");
  console.Line(" \"baudrate\": communication baudrate (default is 9600). Values:");
  console.Line("  300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600");
  console.Line(" \"loader\": file name of loader program (default is LOADER.DAT)");
  console.Line(" \"preloader\": file name of preloader program (default is PRE_LOAD.DAT)");
}

ParseOutcome ParseCommandLine(std::span<const std::string> parameters, BootSettings& settings,
                              BootConsole& console) {
  // Showing the usage text sets no error flag, so a call without parameters ends with exit code 0.
  if (parameters.empty()) {
    WriteUsage(console);
    return ParseOutcome::Stopped;
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string& parameter = parameters[i];
    // Only the first parameter can be the program name; a later one without a slash is a syntax
    // error.
    if (i == 0 && !parameter.starts_with('/')) {
      settings.programFile = parameter;
      continue;
    }
    // The length test rejects a lone "/" and makes the access to parameter[1] below valid.
    if (parameter.size() < 2 || !parameter.starts_with('/')) {
      console.Error("Parameter syntax error");
      return ParseOutcome::Stopped;
    }
    switch (Option(parameter[1], parameter.substr(2), settings, console)) {
      case OptionResult::Taken: break;
      case OptionResult::Failed: return ParseOutcome::Stopped;
      case OptionResult::ShowUsage: WriteUsage(console); return ParseOutcome::Stopped;
    }
  }
  // The error flag is set although the outcome is Finished. The caller's CheckFiles then returns
  // false for the empty name, so the port stays closed.
  if (settings.programFile.empty()) console.Error("file for download not specified");
  return ParseOutcome::Finished;
}

}  // namespace dalu::bootloader
