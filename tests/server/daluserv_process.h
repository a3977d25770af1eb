#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <QProcess>

namespace dalu::server::test {

// The real daluserv, started from the build's bin directory with the test's
// program and DDE directories; killed (by its id) when the object goes,
// unless it has ended by then.
class DaluservProcess {
public:
  // `executable`: another copy of the program (one without the card library
  // beside it, say).
  explicit DaluservProcess(std::filesystem::path executable = Executable());
  ~DaluservProcess();
  DaluservProcess(const DaluservProcess&) = delete;
  DaluservProcess& operator=(const DaluservProcess&) = delete;

  static std::filesystem::path Executable();

  // Starts the program and waits until its service takes connections.
  bool Start(std::int64_t timeoutMs = 20000);
  // Waits (pumping) for the program to end by itself.
  bool WaitForExit(std::int64_t timeoutMs);
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  // Keeps the program's standard error for StandardError instead of passing
  // it on (call before Start).
  void CaptureStandardError();
  // What the program wrote to its standard error so far (when captured).
  std::string StandardError();
  int ExitCode() const { return process_.exitCode(); }
  QProcess& Process() { return process_; }

private:
  std::filesystem::path executable_;
  QProcess process_;
  std::string standardError_;
};

}  // namespace dalu::server::test
