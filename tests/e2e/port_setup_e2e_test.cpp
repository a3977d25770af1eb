// The COM setup dialog end to end: the ports chosen in it are the ones that
// the configuration program's start-up has daluserv open, and the real
// varnel shows them ticked.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include "devicelink/device_interface.h"
#include "platform/forms/scripted_prompts.h"
#include "portsetup/main_form.h"
#include "tests/support/program_start.h"
#include "tests/portsetup/form_driver.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb_display.h"

namespace dalu::portsetup {
namespace {

using test::ProgramDir;

// The user opens the dialog on settings that name COM3, unticks it, ticks
// COM1 and COM2 and clicks OK.
void ChooseComOneAndTwo() {
  test::WriteFile("Cordalu.ini", "[Defaults]\r\nid=User\r\n[Devices]\r\nDevice3=COM3\r\n");
  forms::ScriptedPrompts prompts;
  TForm1 form(TPortSetup::DefaultSettingsFile());
  form.show();
  ASSERT_EQ(test::ShownTicks(form), std::vector<int>{3});
  test::ClickTicks(form, {3, 1, 2});
  test::ClickOK(form);
  ASSERT_FALSE(form.isVisible());
}

TEST(PortSetupEndToEnd, TheProgramStartOpensExactlyThePortsChosen) {
  sim::DalusimProcess simulator;
  ASSERT_TRUE(simulator.Start({"--controllers", "2", "--comports", ProgramDir().string()}));
  ChooseComOneAndTwo();

  test::RecordingDialogs dialogs;
  devicelink::TDeviceInterface interface({ProgramDir() / "CORDALU.INI", {}, &dialogs});
  ASSERT_TRUE(test::OpenAsTheProgramDoes(interface));
  // COM3, which no simulator serves, is not asked for any more.
  EXPECT_TRUE(dialogs.messages.empty());
  ASSERT_EQ(interface.Devices().Count(), 2);
  EXPECT_EQ(interface.Devices().GetText(0), "01: COM1");
  EXPECT_EQ(interface.Devices().GetText(1), "02: COM2");
}

// Where the picture differs from the colour of its corner.
QRect Drawn(const QImage& picture) {
  const QRgb background = picture.pixel(0, 0);
  QRect drawn;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) != background) drawn |= QRect(x, y, 1, 1);
    }
  }
  return drawn;
}

TEST(PortSetupEndToEnd, TheRealProgramShowsTheChoiceInTheCentreOfTheScreen) {
  ChooseComOneAndTwo();
  const std::string chosen = test::ReadFile("Cordalu.ini");

  test::XvfbDisplay display;
  ASSERT_TRUE(display.Start(800, 600));
  QProcess varnel;
  varnel.setProcessEnvironment(display.Environment());
  varnel.setProcessChannelMode(QProcess::ForwardedChannels);
  varnel.start(QString::fromStdString((test::BinDir() / "varnel").string()), {});
  ASSERT_TRUE(varnel.waitForStarted(10000));
  const std::filesystem::path shot = test::ScreenshotDir() / "varnel.png";
  std::filesystem::create_directories(shot.parent_path());
  const bool saved = display.SaveScreen(shot);
  const bool running = varnel.state() == QProcess::Running;
  varnel.kill();
  varnel.waitForFinished(10000);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(running);

  // Without a window manager the screen shows the client area alone.
  const QImage picture(QString::fromStdString(shot.string()));
  ASSERT_EQ(picture.size(), QSize(800, 600));
  EXPECT_EQ(Drawn(picture), QRect((800 - 362) / 2, (600 - 186) / 2, 362, 186));
  EXPECT_EQ(test::ReadFile("Cordalu.ini"), chosen);
}

}  // namespace
}  // namespace dalu::portsetup
