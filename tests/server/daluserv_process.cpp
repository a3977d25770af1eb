/*
 * Runs the server program as a child process for the end-to-end tests. Start returns true only
 * when the ANNOUNCE topic can be opened, so a client may connect straight after it. WaitForExit
 * pumps messages while it waits, and the destructor kills a server that is still running.
 */
#include "tests/server/daluserv_process.h"

#include "platform/dde/client.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/program_dir.h"
#include "platform/rtl/tick_source.h"

namespace dalu::server::test {

DaluservProcess::DaluservProcess(std::filesystem::path executable) : executable_(std::move(executable)) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

DaluservProcess::~DaluservProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    // Waits for the killed process to go, so that it doesn't still answer when the next test
    // starts its own server.
    process_.waitForFinished(10000);
  }
}

// Tests lie in build/tests, the programs in build/bin.
std::filesystem::path DaluservProcess::Executable() {
  return rtl::ExecutableDir().parent_path() / "bin" / "daluserv";
}

bool DaluservProcess::Start(std::int64_t timeoutMs) {
  process_.start(QString::fromStdString(executable_.string()), {});
  // The deadline below is taken after this wait, so with 20000 ms Start can last about 40 seconds
  // in all.
  if (!process_.waitForStarted(static_cast<int>(timeoutMs))) return false;
  // Ready once ANNOUNCE answers; the probe closes again without announcing.
  const std::int64_t deadline = rtl::TickNow() + timeoutMs;
  while (process_.state() != QProcess::NotRunning && rtl::TickNow() < deadline) {
    dde::ClientConversation probe;
    if (probe.SetLink("DALUSERV", "ANNOUNCE") && probe.OpenLink()) return true;
    forms::PumpFor([] { return false; }, 20);
  }
  return false;
}

void DaluservProcess::CaptureStandardError() { process_.setProcessChannelMode(QProcess::SeparateChannels); }

std::string DaluservProcess::StandardError() {
  // Reading empties the process's buffer, so the pieces are collected and each call returns the
  // whole text so far.
  standardError_ += process_.readAllStandardError().toStdString();
  return standardError_;
}

bool DaluservProcess::WaitForExit(std::int64_t timeoutMs) {
  return forms::PumpFor([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
}

}  // namespace dalu::server::test
