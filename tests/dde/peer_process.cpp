/*
 * Starts the peer program and talks to it over its standard input and output, whose lines arrive
 * through a Qt signal while a wait pumps the event loop. Whole lines collect in reports_, which
 * only grows, and taken_ marks in step which of them a wait has handed out. Waiting by prefix goes
 * by those marks, while running a command ignores them and finds its answer by counting.
 */
#include "tests/dde/peer_process.h"

#include <stdexcept>

#include <QProcess>
#include <QStringList>

#include "platform/forms/message_pump.h"
#include "platform/rtl/program_dir.h"

namespace dalu::test {

PeerProcess::PeerProcess(const std::vector<std::string>& commands)
    : process_(std::make_unique<QProcess>()) {
  QStringList arguments{"--stdin"};
  for (const std::string& command : commands) arguments << QString::fromStdString(command);
  // Run finds its answer by position, so the commands passed as arguments count too: after two of
  // them the next command has index 2 and takes the third answer.
  commandCount_ = commands.size();
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, [this] { ReadReports(); });
  process_->start(QString::fromStdString((rtl::ExecutableDir() / "dde_peer").string()), arguments);
  if (!forms::PumpFor([this] { return process_->state() == QProcess::Running; }, 10'000)) {
    throw std::runtime_error("the DDE test peer does not start");
  }
}

PeerProcess::~PeerProcess() {
  if (process_->state() != QProcess::NotRunning) Kill();
}

void PeerProcess::Send(const std::string& command) {
  ++commandCount_;
  process_->write((command + "\n").c_str());
}

void PeerProcess::ReadReports() {
  pending_ += process_->readAllStandardOutput().toStdString();
  // A read can end in the middle of a line; the unfinished tail stays in pending_ for the next
  // read.
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    reports_.push_back(pending_.substr(0, end));
    taken_.push_back(false);
    pending_.erase(0, end + 1);
  }
}

std::optional<std::string> PeerProcess::Take(const std::function<bool(const std::string&)>& matches,
                                             std::int64_t timeoutMs) {
  std::optional<std::string> found;
  forms::PumpFor(
      [&] {
        for (std::size_t i = 0; i < reports_.size(); ++i) {
          if (!taken_[i] && matches(reports_[i])) {
            taken_[i] = true;
            found = reports_[i];
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

std::optional<std::string> PeerProcess::WaitForReport(std::string_view prefix,
                                                      std::int64_t timeoutMs) {
  return Take([&](const std::string& report) { return report.starts_with(prefix); }, timeoutMs);
}

// Every command is answered by exactly one "ok" or "error" report, in the
// order of the commands.
std::string PeerProcess::Run(const std::string& command, std::int64_t timeoutMs) {
  // Read before Send raises the count. A blank command gets no report from the peer, so sending
  // one would put every later index off by one.
  const std::size_t index = commandCount_;
  Send(command);
  std::optional<std::string> answer;
  forms::PumpFor(
      [&] {
        std::size_t answers = 0;
        for (const std::string& report : reports_) {
          // Events such as open or link-close can come between the answers and are not counted.
          if (!report.starts_with("ok") && !report.starts_with("error")) continue;
          if (answers++ == index) {
            answer = report;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return answer.value_or("timeout");
}

std::int64_t PeerProcess::Pid() const { return process_->processId(); }

void PeerProcess::Kill() {
  process_->kill();
  forms::PumpFor([this] { return process_->state() == QProcess::NotRunning; }, 10'000);
}

}  // namespace dalu::test
