#pragma once

#include <ostream>
#include <string>

namespace dalu::bootloader {

// The boot loader's output on standard output, and the error flag that every
// error sets and that decides the exit code.
class BootConsole {
public:
  explicit BootConsole(std::ostream& out) : out_(out) {}

  void Line(const std::string& text) { out_ << text << '\n' << std::flush; }
  // Text on the current line, shown at once (the progress dots).
  void Write(const std::string& text) { out_ << text << std::flush; }
  void EndLine() { Line(""); }
  // Sets the error flag and writes "*** Error: " and `text` as a line.
  void Error(const std::string& text) {
    errorFlag_ = true;
    Line("*** Error: " + text);
  }
  bool ErrorFlag() const { return errorFlag_; }
  int ExitCode() const { return errorFlag_ ? 1 : 0; }

private:
  std::ostream& out_;
  bool errorFlag_ = false;
};

}  // namespace dalu::bootloader
