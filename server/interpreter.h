#pragma once

#include <array>
#include <functional>
#include <string>

#include "server/server_device.h"

namespace dalu::server {

// The server's own command interpreter, installed at address 0: it opens COM
// ports and CAN controllers and shows or hides the server window. The same
// interpreter runs the start-up script DALUSERV.CNF.
class TDaluInterpreter : public TAbstractDevice {
public:
  static constexpr std::size_t kTokenCount = 5;
  static constexpr std::size_t kMaxLine = 255;

  // Openers answer a result byte; port 1..8, controller 1..2.
  std::function<std::uint8_t(std::uint8_t port)> OnOpenCom;
  std::function<std::uint8_t(std::uint8_t controller)> OnOpenCan;
  std::function<void()> OnShowServer;
  std::function<void()> OnHideServer;
  // Where the interpreter reports what it cannot do itself (an unreadable
  // start-up script); may be empty.
  TTraceSink OnReport;

  // An empty text or one that begins with ";" answers 0; the answer is always
  // empty.
  std::uint8_t ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                              std::size_t maxLength) override;

  // Runs every line of DALUSERV.CNF in the program directory that is not
  // empty and does not begin with ";"; results are ignored. A missing script
  // does nothing; an unreadable one is reported and the server goes on.
  void RunStartupScript();

  // Runs the line buffer: SplitLine, then the command word.
  std::uint8_t ExecuteLine();
  // Cuts the line buffer into the five tokens (see the .cpp for the rules).
  void SplitLine();
  // Opens the port named by token 1.
  std::uint8_t OpenPort();

  void SetLine(const std::string& line) { line_ = line.substr(0, kMaxLine); }
  const std::array<std::string, kTokenCount>& Tokens() const { return tokens_; }

private:
  std::string line_;
  std::array<std::string, kTokenCount> tokens_;
};

}  // namespace dalu::server
