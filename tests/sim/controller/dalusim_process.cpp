/*
 * Runs dalusim as a child process and talks to it in lines over its standard input and output.
 * Start collects the port lines up to "ready" into a map that SlavePath looks up; after that each
 * Control call writes one command and takes the next output line as its answer. Both wait through
 * ReadLine, which keeps this process's event loop turning.
 */
#include "tests/sim/controller/dalusim_process.h"

#include "platform/forms/message_pump.h"
#include "platform/rtl/program_dir.h"

namespace dalu::sim {

DalusimProcess::~DalusimProcess() { Stop(); }

std::filesystem::path DalusimProcess::Executable() {
  const std::filesystem::path beside = rtl::ExecutableDir() / "dalusim";
  if (std::filesystem::exists(beside)) return beside;
  return rtl::ExecutableDir().parent_path() / "tests" / "dalusim";
}

bool DalusimProcess::Start(const std::vector<std::string>& options, std::int64_t timeoutMs) {
  QStringList arguments;
  for (const std::string& option : options) arguments << QString::fromStdString(option);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setReadChannel(QProcess::StandardOutput);
  process_.start(QString::fromStdString(Executable().string()), arguments);
  if (!process_.waitForStarted(static_cast<int>(timeoutMs))) return false;
  // The timeout applies to each line, not to the whole start. If the program exits early, ReadLine
  // fails and so does Start.
  for (std::string line; ReadLine(line, timeoutMs);) {
    if (line == "ready") return true;
    const std::size_t blank = line.find(' ');
    if (blank != std::string::npos) slaves_[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return false;
}

std::string DalusimProcess::SlavePath(const std::string& port) const {
  const auto found = slaves_.find(port);
  return found == slaves_.end() ? std::string() : found->second;
}

bool DalusimProcess::ReadLine(std::string& line, std::int64_t timeoutMs) {
  const bool ready = forms::PumpFor(
      [this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, timeoutMs);
  // A complete line still buffered when the process has exited is delivered; failure means there
  // is no line to take.
  if (!ready || !process_.canReadLine()) return false;
  line = process_.readLine().trimmed().toStdString();
  return true;
}

std::string DalusimProcess::Control(const std::string& line, std::int64_t timeoutMs) {
  process_.write((line + "\n").c_str());
  std::string answer;
  return ReadLine(answer, timeoutMs) ? answer : "error timeout";
}

// Asks politely first, giving the program 2 seconds to act on "quit", then kills it and waits up
// to 10 seconds more. Calling it again, or before Start, does nothing.
void DalusimProcess::Stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.write("quit\n");
  if (process_.waitForFinished(2000)) return;
  process_.kill();
  process_.waitForFinished(10000);
}

}  // namespace dalu::sim
