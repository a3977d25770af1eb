// The configuration program's start end to end: its start-up as the program
// runs it (in this test program, which lies beside daluserv), and the real
// cordalu of build/bin as two processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include "devicelink/device_interface.h"
#include "platform/dde/names.h"
#include "platform/dde/rendezvous.h"
#include "platform/dde/single_instance.h"
#include "platform/forms/message_pump.h"
#include "platform/forms/scripted_prompts.h"
#include "shell/cordalu_program.h"
#include "shell/main_form.h"
#include "shell/window_registry.h"
#include "tests/support/program_start.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

constexpr std::int64_t kStartUpMs = 60'000;

bool ServiceIsOffered(const char* name) {
  return std::filesystem::is_socket(dde::RendezvousDirPath() / name);
}

// A condition on the file system, which sends no event: looked at every
// 50 ms while the event loop runs.
bool PollFor(const std::function<bool()>& done, std::int64_t timeoutMs) {
  QTimer tick;
  tick.start(50);
  return forms::PumpFor(done, timeoutMs);
}

// Once its clients have gone the server ends by itself; one that a killed
// program left half linked may stay, and is stopped by the process id that
// its socket reports.
void StopServerLeftBehind() {
  const std::filesystem::path socketPath = dde::RendezvousDirPath() / "DALUSERV";
  if (PollFor([&] { return !std::filesystem::exists(socketPath); }, 5'000)) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0)
    ::kill(peer.pid, SIGTERM);
  ::close(fd);
}

// COM1 on a simulated controller and a settings file that opens it.
class CordaluStart : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(simulator.Start({"--comports", test::ProgramDir().string()}));
    test::WriteFile("CORDALU.INI", "[Defaults]\r\nID=User\r\n[devices]\r\nDevice1=COM1\r\n");
  }
  void TearDown() override { StopServerLeftBehind(); }

  sim::DalusimProcess simulator;
};

TEST_F(CordaluStart, EndsMaximisedWithoutSplashWithTheServerStartedAndComOneListed) {
  TCordaluProgram program({});
  forms::ScriptedPrompts prompts;
  ASSERT_TRUE(program.Start());
  TMainForm* form = program.MainForm();
  ASSERT_NE(form, nullptr);
  EXPECT_NE(program.Splash().Form(), nullptr);
  EXPECT_EQ(form->windowTitle().toStdString(), "Corvak-Dalu R1.3.12");
  EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "Corvak-Dalu");

  // The shell's dialogs live for the whole run; the download window has no
  // owner, so that it stays live while the main window is disabled.
  for (const char* name : {"TAboutBox", "TDownloadBox", "TDeviceBox", "TLoadViewBox"})
    EXPECT_NE(TWindowRegistry::Global().GlobalForm(name), nullptr) << name;
  EXPECT_EQ(TWindowRegistry::Global().GlobalForm("TDownloadBox")->parentWidget(), nullptr);

  ASSERT_TRUE(forms::PumpFor([&] { return form->Model().IdleState() == TMainFormModel::IdleStates::Running; },
                             kStartUpMs));
  forms::PumpFor([&] { return form->isMaximized(); }, 5'000);
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(program.Splash().Form(), nullptr);
  EXPECT_TRUE(ServiceIsOffered("DALUSERV"));
  ASSERT_NE(devicelink::DeviceInterface, nullptr);
  ASSERT_EQ(devicelink::DeviceInterface->Devices().Count(), 1);
  EXPECT_EQ(devicelink::DeviceInterface->Devices().GetText(0), "01: COM1");

  // The server's window on and off again, through the server's commands.
  form->ShowServerClick();
  form->HideServerClick();
  EXPECT_TRUE(prompts.Events().empty());
  test::SaveScreenshot(*form, "cordalu_started");

  // A later start of the program finds this one and restores its window.
  form->showMinimized();
  ASSERT_TRUE(form->isMinimized());
  dde::SingleInstance later(dde::ModuleName());
  EXPECT_FALSE(later.IsFirst());
  EXPECT_TRUE(forms::PumpFor([&] { return !form->isMinimized(); }, 10'000));
}

// The real program, offscreen, with the test's program and DDE directories.
class RealCordalu {
public:
  void Start() {
    process_.start(QString::fromStdString((test::BinDir() / "cordalu").string()), {});
  }
  QProcess& Process() { return process_; }
  // Its standard channels stay with this object, so that the server it
  // started holds no pipe of the test's.
  ~RealCordalu() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5'000);
  }

private:
  QProcess process_;
};

// The server that the first cordalu started is also asked by a client of
// this test, which shows that it serves COM1.
TEST_F(CordaluStart, ASecondStartOfTheRealProgramEndsAtOnceAndTheFirstRunsOn) {
  RealCordalu first;
  first.Start();
  ASSERT_TRUE(first.Process().waitForStarted(10'000));
  ASSERT_TRUE(PollFor(
      [] { return ServiceIsOffered("CORDALU-INSTANCE") && ServiceIsOffered("DALUSERV") && ServiceIsOffered("CORDALU"); },
      kStartUpMs))
      << "the first cordalu did not start the server";
  test::RecordingDialogs dialogs;
  devicelink::TDeviceInterface client(
      devicelink::TDeviceInterface::Setup{test::ProgramDir() / "CORDALU.INI", {}, &dialogs});
  ASSERT_TRUE(test::OpenAsTheProgramDoes(client));
  ASSERT_EQ(client.Devices().Count(), 1);
  EXPECT_EQ(client.Devices().GetText(0), "01: COM1");

  RealCordalu second;
  second.Start();
  ASSERT_TRUE(forms::PumpFor([&] { return second.Process().state() == QProcess::NotRunning; }, 20'000));
  EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.Process().exitCode(), 0);
  EXPECT_EQ(first.Process().state(), QProcess::Running);
  EXPECT_TRUE(ServiceIsOffered("CORDALU-INSTANCE"));
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace dalu::shell
