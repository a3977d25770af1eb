// The device link's boxes and download window in the configuration
// program: the open sequence's question, the link failure, and a download
// that the window cancels.

#include "shell/shell_link_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "devicelink/device_interface.h"
#include "devicelink/hex_writer.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "tests/devicelink/recording_device.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using devicelink::OpenDeviceChoice;
using forms::Button;

// Runs the same question once for each answer the user can give. The prompt itself must be the
// same both times, so only the returned choice may differ.
TEST(ShellLinkDialogs, AFailedPortIsAskedWithAbortAndRetry) {
  const struct {
    Button answer;
    OpenDeviceChoice choice;
  } cases[] = {{Button::Abort, OpenDeviceChoice::Abort}, {Button::Retry, OpenDeviceChoice::Retry}};
  for (const auto& c : cases) {
    // Made anew for each case, because Events() is compared as a whole and may hold only this
    // case's prompt.
    forms::ScriptedPrompts prompts;
    prompts.Answer(c.answer);
    TShellLinkDialogs dialogs;
    EXPECT_EQ(dialogs.AskOpenDeviceFailed("Can't open device COM3"), c.choice);
    EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"Warning: Can't open device COM3 [Abort, Retry]"}));
  }
}

TEST(ShellLinkDialogs, ALinkFailureIsShownAndEndsTheProgram) {
  forms::ScriptedPrompts prompts;
  prompts.Answer(Button::Ok);
  TShellLinkDialogs dialogs;
  // The zero timer puts both calls inside the event loop that exec() starts below. The request to
  // terminate then meets a running loop, and exec() returns 1.
  QTimer::singleShot(0, [&] {
    dialogs.ShowLinkFailure("File not found: DaluServ.exe");
    dialogs.RequestTerminate();
  });
  EXPECT_EQ(QApplication::exec(), 1);
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"Message: File not found: DaluServ.exe [OK]"}));
}

TEST(ShellLinkDialogs, WithoutItsWindowsTheDownloadShowsNothingAndNeverCancels) {
  // Attach is not called here, so the calls below must cope without a main window or a download
  // box.
  TShellLinkDialogs dialogs;
  dialogs.ShowDownload("Loading: PROG.H86");
  dialogs.SetDownloadGauge(50);
  dialogs.EnableMainWindow(false);
  EXPECT_FALSE(dialogs.DownloadCancelled());
}

// A download through the device interface with the shell's download window.
class DownloadTest : public ::testing::Test {
protected:
  DownloadTest() {
    mainWindow.resize(300, 200);
    mainWindow.show();
    dialogs.Attach(&mainWindow, &box);
    auto recording = std::make_unique<devicelink::test::RecordingDevice>();
    // The plain pointer has to be taken before the move below hands the device over. It stays
    // usable because the interface member lives as long as the test.
    device = recording.get();
    interface = std::make_unique<devicelink::TDeviceInterface>(
        devicelink::TDeviceInterface::Setup{test::ProgramDir() / "CORDALU.INI", {}, &dialogs},
        std::make_unique<devicelink::test::ConnectedAtOnce>(), std::move(recording));
    // Each call does one step of the opening, and the fixture is ready only when a step returns
    // true.
    while (!interface->OpenStep()) {
    }
    file = (test::ProgramDir() / "sub" / "PROG.H86").string();
    std::filesystem::create_directories(test::ProgramDir() / "sub");
    devicelink::THexWriter writer;
    writer.Open(file, 1);
    // Writes eight bytes, the values 0 to 7 at addresses 0x4000 to 0x4007.
    for (int i = 0; i < 8; ++i) writer.Write(0x4000 + i, i);
    writer.Close();
  }

  // Turns the outcome into text the tests can compare: an empty string when the load returns
  // normally, otherwise the exception's message.
  std::string LoadError() {
    try {
      interface->LoadProgramFile(1, file, false);
    } catch (const rtl::Exception& error) {
      return error.Message();
    }
    return "";
  }

  // The members are destroyed from the bottom up, so the interface goes before the dialogs it
  // points to, and the dialogs before the two windows attached to them.
  forms::ScriptedPrompts prompts;
  QWidget mainWindow;
  TDownloadBox box;
  TShellLinkDialogs dialogs;
  devicelink::test::RecordingDevice* device = nullptr;
  std::unique_ptr<devicelink::TDeviceInterface> interface;
  std::string file;
};

TEST_F(DownloadTest, TheWindowStaysLiveWhileTheMainWindowIsDisabledAndGoesAtTheEnd) {
  int calls = 0;
  // The callback runs from within the load, so its checks see both windows as they are in the
  // middle of a download.
  device->onCall = [&](const std::string&) {
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.isEnabled());
    EXPECT_TRUE(box.CancelButton().isEnabled());
    EXPECT_EQ(box.windowTitle().toStdString(), "Loading: PROG.H86");
    if (++calls == 3) test::SaveScreenshot(box, "download_box");
  };
  EXPECT_EQ(LoadError(), "");
  // Without this check the test would pass even if the callback had never run and nothing in it
  // had been tested.
  EXPECT_GE(calls, 3);
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.Gauge(), 100);
  EXPECT_EQ(prompts.Beeps(), (std::vector<forms::BeepKind>{forms::BeepKind::Default}));
}

TEST_F(DownloadTest, ClosingTheWindowCancelsLikeTheButton) {
  const std::function<void(TDownloadBox&)> cancels[] = {
      [](TDownloadBox& window) { window.close(); },
      [](TDownloadBox& window) {
        window.CancelButton().click();
        EXPECT_TRUE(window.isVisible()) << "the button leaves the window open";
      },
  };
  for (const auto& cancel : cancels) {
    bool cancelled = false;
    device->onCall = [&](const std::string&) {
      // The exchange returns the old value, so the window is cancelled on the first device call
      // only and later calls pass untouched.
      if (!std::exchange(cancelled, true)) cancel(box);
    };
    EXPECT_EQ(LoadError(), "Loading cancelled");
    EXPECT_EQ(box.Gauge(), 0) << "reset when the cancel is seen";
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(box.isVisible());
  }
  // The last callback refers to a flag that ended with the loop body, so it has to go before
  // another load reaches the device.
  device->onCall = nullptr;
  EXPECT_EQ(LoadError(), "") << "the next download starts uncancelled";
}

}  // namespace
}  // namespace dalu::shell
