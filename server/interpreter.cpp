#include "server/interpreter.h"

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/program_dir.h"
#include "platform/rtl/text_file.h"

namespace dalu::server {

using namespace devicelink;

namespace {

constexpr char kScriptName[] = "DALUSERV.CNF";

}  // namespace

std::uint8_t TDaluInterpreter::ExecuteCommand(std::uint8_t, const std::string& command, std::string& answer,
                                              std::size_t) {
  answer.clear();
  SetLine(command);
  if (line_.empty() || line_.front() == ';') return resOk;
  return ExecuteLine();
}

void TDaluInterpreter::RunStartupScript() {
  const std::filesystem::path path = rtl::ProgramFile(kScriptName);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  try {
    if (!std::filesystem::is_regular_file(path, error)) throw rtl::EInOutError("\"" + path.string() + "\" is not a file");
    rtl::TextFileReader script(path);
    std::string line;
    while (script.ReadLine(line)) {
      SetLine(line);
      if (!line_.empty() && line_.front() != ';') ExecuteLine();
    }
  } catch (const rtl::Exception& failure) {
    // The server starts all the same; the ports of the script stay closed
    // until a client opens them.
    if (OnReport) OnReport("Start-up script not read: " + failure.Message());
  }
}

std::uint8_t TDaluInterpreter::ExecuteLine() {
  SplitLine();
  const std::string& command = tokens_[0];
  if (command == "OpenDevice" || command == "LoadSocket") return OpenPort();
  if (command == "ShowServer") {
    if (OnShowServer) OnShowServer();
    return resOk;
  }
  if (command == "HideServer") {
    if (OnHideServer) OnHideServer();
    return resOk;
  }
  return resUnknownCommand;
}

// The command word and its argument may be separated by blanks, by one comma
// or by both; each further comma moves to the next token, so two commas in a
// row leave an empty token and a leading comma leaves the command word empty.
// A ";" ends the line; tokens past the fifth are dropped.
void TDaluInterpreter::SplitLine() {
  enum class Scan { BetweenTokens, InToken, AfterToken };
  for (std::string& token : tokens_) token.clear();
  std::size_t index = 0;
  Scan scan = Scan::BetweenTokens;
  auto append = [&](char character) {
    if (index < kTokenCount) tokens_[index] += character;
  };
  for (char character : line_) {
    if (character == ';') break;
    switch (scan) {
      case Scan::BetweenTokens:
        if (character == ',') {
          ++index;
        } else if (character != ' ') {
          scan = Scan::InToken;
          append(character);
        }
        break;
      case Scan::InToken:
        if (character == ' ') {
          scan = Scan::AfterToken;
        } else if (character == ',') {
          ++index;
          scan = Scan::BetweenTokens;
        } else {
          append(character);
        }
        break;
      case Scan::AfterToken:
        if (character == ',') {
          ++index;
          scan = Scan::BetweenTokens;
        } else if (character != ' ') {
          ++index;
          scan = Scan::InToken;
          append(character);
        }
        break;
    }
  }
}

std::uint8_t TDaluInterpreter::OpenPort() {
  const std::string& port = tokens_[1];
  if (port == "CAN1" || port == "CAN2") {
    if (!OnOpenCan) return resCommandNotSupported;
    return OnOpenCan(static_cast<std::uint8_t>(port[3] - '0'));
  }
  if (port.starts_with("COM")) {
    if (port.size() != 4 || port[3] < '1' || port[3] > '8') return resCommandParameterError;
    if (!OnOpenCom) return resCommandNotSupported;
    return OnOpenCom(static_cast<std::uint8_t>(port[3] - '0'));
  }
  return resCommandParameterError;
}

}  // namespace dalu::server
