#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QProcess;

namespace dalu::test {

// The DDE test peer (dde_peer, beside the test executables) as a child
// process driven by commands on its standard input; see dde_peer.cpp for the
// commands and reports. Waits pump the event loop in real time. The
// destructor kills the peer (by its process id) if it still runs.
class PeerProcess {
public:
  // Starts the peer and runs `commands` in it first.
  explicit PeerProcess(const std::vector<std::string>& commands = {});
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  void Send(const std::string& command);
  // The first report not taken yet that starts with `prefix` (it is taken),
  // waiting up to `timeoutMs` for it.
  std::optional<std::string> WaitForReport(std::string_view prefix,
                                           std::int64_t timeoutMs = 10'000);
  // Sends a command and waits for its own "ok" or "error" report (also when
  // WaitForReport took it).
  std::string Run(const std::string& command, std::int64_t timeoutMs = 10'000);
  // Every report so far, taken or not.
  const std::vector<std::string>& Reports() const { return reports_; }

  std::int64_t Pid() const;
  // SIGKILL, as a crash would end it; waits until it is gone.
  void Kill();

private:
  void ReadReports();
  std::optional<std::string> Take(const std::function<bool(const std::string&)>& matches,
                                  std::int64_t timeoutMs);

  std::unique_ptr<QProcess> process_;
  std::string pending_;
  std::vector<std::string> reports_;
  std::vector<bool> taken_;
  std::size_t commandCount_ = 0;
};

}  // namespace dalu::test
