/*
 * Runs an Xvfb server as a child process and starts other programs against it. Start must succeed
 * first, since it learns the display name that Environment hands to the clients of RunClient and
 * SaveScreen. The longer waits go through PumpFor, so that this process keeps handling its own
 * events meanwhile.
 */
#include "tests/support/xvfb_display.h"

#include "platform/forms/message_pump.h"

namespace dalu::test {

XvfbDisplay::~XvfbDisplay() {
  if (server_.state() == QProcess::NotRunning) return;
  // A polite end first lets the server remove its lock file and socket; it is killed only after
  // five seconds.
  server_.terminate();
  if (!server_.waitForFinished(5000)) {
    server_.kill();
    server_.waitForFinished(5000);
  }
}

// -displayfd has the server pick a free display and write its number on
// standard output once it accepts clients, so tests in parallel never meet.
bool XvfbDisplay::Start(int width, int height, int timeoutMs) {
  server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server_.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                         QString("%1x%2x24").arg(width).arg(height), "-nolisten", "tcp", "-br"});
  if (!server_.waitForStarted(timeoutMs)) return false;
  // The wait also ends when the server exits, so a failed start does not use up the whole time
  // limit.
  const bool answered = forms::PumpFor(
      [this] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }, timeoutMs);
  if (!answered || !server_.canReadLine()) return false;
  name_ = ":" + server_.readLine().trimmed().toStdString();
  return name_.size() > 1;
}

QProcessEnvironment XvfbDisplay::Environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", QString::fromStdString(name_));
  environment.insert("QT_QPA_PLATFORM", "xcb");
  return environment;
}

int XvfbDisplay::RunClient(const QString& program, const QStringList& arguments, int timeoutMs) const {
  QProcess client;
  client.setProcessEnvironment(Environment());
  client.setProcessChannelMode(QProcess::ForwardedChannels);
  client.start(program, arguments);
  // The ten seconds for starting are not part of timeoutMs.
  if (!client.waitForStarted(10000)) return -1;
  if (!forms::PumpFor([&client] { return client.state() == QProcess::NotRunning; }, timeoutMs)) {
    client.kill();
    client.waitForFinished(10000);
    return -1;
  }
  return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
}

bool XvfbDisplay::SaveScreen(const std::filesystem::path& file, int timeoutMs) const {
  QProcess grab;
  grab.setProcessEnvironment(Environment());
  grab.setProcessChannelMode(QProcess::ForwardedChannels);
  grab.start(DALU_SCREEN_GRAB, {QString::fromStdString(file.string()), QString::number(timeoutMs)});
  // Ten seconds more than the grabber's own limit, so that it can end by itself and report through
  // its exit code.
  forms::PumpFor([&grab] { return grab.state() == QProcess::NotRunning; }, timeoutMs + 10000);
  if (grab.state() != QProcess::NotRunning) {
    grab.kill();
    grab.waitForFinished(5000);
    return false;
  }
  return grab.exitStatus() == QProcess::NormalExit && grab.exitCode() == 0;
}

}  // namespace dalu::test
