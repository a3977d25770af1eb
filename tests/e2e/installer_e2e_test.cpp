// Packages installed end to end through DeviceInterface and the real daluserv
// into dalusim, whose flash and memory are read back: by the installer's
// window alone (also on an X display of its own), and from the main window's
// Special, Install Package as a new user does it: the login dialog typed
// into with the ID "Install" that it proposes and the installation's install
// password, the package chosen in the open dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "devicelink/device_interface.h"
#include "platform/forms/message_pump.h"
#include "platform/forms/scripted_prompts.h"
#include "shell/main_form.h"
#include "shell/password_dlg.h"
#include "shell/script_loader.h"
#include "shell/shell_forms.h"
#include "shell/window_registry.h"
#include "tests/shell/package_text.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb_display.h"

namespace dalu::shell {
namespace {

// The test image fills 0x800 bytes from here on, which is 1024 words, read back in four commands
// of 256.
constexpr std::uint32_t kImageStart = 0x90000;
constexpr std::size_t kImageBytes = 0x800;
constexpr int kWordsPerRead = 256;

// The words from `address` on, as the simulator holds them.
std::vector<std::uint16_t> ReadWords(sim::DalusimProcess& simulator, std::uint32_t address, int count) {
  // Fetches the words in blocks and joins the answers. Addresses count bytes, so each block of 256
  // words moves the address on by 200 hex: 90000, 90200 and so on. A refused command adds a test
  // failure and leaves the result short, so a later comparison fails too.
  std::vector<std::uint16_t> words;
  for (int done = 0; done < count; done += kWordsPerRead) {
    char command[64];
    // Both numbers go out in hexadecimal, and the last block asks only for the words that remain.
    std::snprintf(command, sizeof command, "COM1 read %X %X", address + 2 * done, std::min(kWordsPerRead, count - done));
    std::istringstream answer(simulator.Control(command));
    std::string ok;
    answer >> ok;
    EXPECT_EQ(ok, "ok") << command;
    for (std::string word; answer >> word;) words.push_back(static_cast<std::uint16_t>(std::stoul(word, nullptr, 16)));
  }
  return words;
}

// Pairs the bytes low byte first, so that 34 12 becomes 1234 hex; an odd byte at the end is
// dropped.
std::vector<std::uint16_t> LittleEndianWords(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    words.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return words;
}

// The finished installer's picture: what the X screen shows of it when the
// test runs on a display, else the window's own drawing.
void SaveFinishedWindow(QWidget& window) {
  // The two cases write different file names, so that the display test can tell that its picture
  // came from the screen.
  if (QGuiApplication::platformName() != "xcb") {
    dalu::test::SaveScreenshot(window, "TScriptLoader-dalusim");
    return;
  }
  QTest::qWait(300);
  const QPoint topLeft = window.mapToGlobal(QPoint(0, 0));
  const QImage picture =
      window.screen()->grabWindow(0, topLeft.x(), topLeft.y(), window.width(), window.height()).toImage();
  std::filesystem::create_directories(dalu::test::ScreenshotDir());
  picture.save(QString::fromStdString((dalu::test::ScreenshotDir() / "TScriptLoader-xvfb.png").string()), "PNG");
}

TEST(InstallerEndToEnd, APackageWithAProgramAndATableLandsInFlashAndMemory) {
  sim::DalusimProcess simulator;
  ASSERT_TRUE(simulator.Start({"--comports", dalu::test::ProgramDir().string()}));
  // Puts a known old value where the program will land, so that the comparison below shows it was
  // replaced.
  ASSERT_EQ(simulator.Control("COM1 write 90000 1111"), "ok");
  dalu::test::WriteFile("CORDALU.INI", "[devices]\r\nDevice1=COM1\r\n");
  devicelink::TDeviceInterface interface({dalu::test::ProgramDir() / "CORDALU.INI", {}, nullptr});
  ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(interface));

  const std::vector<std::uint8_t> image = shell::test::PatternBytes(kImageBytes, 0x35);
  // Address and value pairs at consecutive words, so that one read of three words checks them all.
  const std::vector<std::pair<std::uint32_t, std::uint16_t>> grid{{0x200100, 0x1234}, {0x200102, 0x00C8}, {0x200104, 0xFFFE}};
  dalu::test::WriteFile("DRIVE.IPK",
                  shell::test::PackageText("[ 'Installing the firmware' log 'DRIVE.H86' download "
                                           "'Writing the parameters' log 'AXIS.GR2' download 'Installation complete' log ]",
                                           {{"DRIVE.H86", shell::test::ProgramImage("H86", kImageStart, image)},
                                            {"AXIS.GR2", shell::test::GridImage("GR2", grid)}}));
  forms::ScriptedPrompts prompts;
  prompts.AnswerFile((dalu::test::ProgramDir() / "DRIVE.IPK").string());
  TScriptLoader window(nullptr, &interface);
  // The window stands alone here, without the main form, so the test fills in the open dialog's
  // texts itself.
  window.Model().OpenDialog = {"Choose package to install", "Installation Package (*.ipk)|*.ipk", 1, "IPK", {}, {}};
  bool finished = false;
  QTimer watcher;
  watcher.setInterval(50);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // The flag is set before the picture is taken, because the wait in there lets this timer fire
    // again and the button must be clicked only once.
    if (window.Model().State() != TScriptLoaderModel::RunState::Finished || finished) return;
    finished = true;
    SaveFinishedWindow(window);
    window.Button().click();
  });
  watcher.start();

  // Returns only after the window has been closed, which the watcher does from inside; it
  // therefore has to be running already.
  window.Install(1);

  EXPECT_TRUE(finished);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
  EXPECT_EQ(window.Model().LogMemo().back(), "Installation complete");
  // The package's bytes are compared as words, since that is how the simulator reports its memory.
  EXPECT_EQ(ReadWords(simulator, kImageStart, kImageBytes / 2), LittleEndianWords(image));
  EXPECT_EQ(ReadWords(simulator, 0x200100, 3), (std::vector<std::uint16_t>{0x1234, 0x00C8, 0xFFFE}));
}

// The same run with its window on an X display of the test's own.
TEST(InstallerEndToEnd, TheFinishedInstallerOnAnXDisplay) {
  const std::filesystem::path picture = dalu::test::ScreenshotDir() / "TScriptLoader-xvfb.png";
  // Without this, a picture left by an earlier run could pass for a new one.
  std::filesystem::remove(picture);
  dalu::test::XvfbDisplay display;
  ASSERT_TRUE(display.Start(800, 600));
  QProcess client;
  client.setProcessEnvironment(display.Environment());
  client.setProcessChannelMode(QProcess::ForwardedChannels);
  // The filter names the single test to run, which keeps the client from starting this test again.
  client.start(QCoreApplication::applicationFilePath(),
               {"--gtest_brief=1", "--gtest_filter=InstallerEndToEnd.APackageWithAProgramAndATableLandsInFlashAndMemory"});
  ASSERT_TRUE(client.waitForStarted(10000));
  const bool ended = forms::PumpFor([&client] { return client.state() == QProcess::NotRunning; }, 120000);
  // The client is stopped before the assertion below leaves the test, so that it does not outlive
  // its display.
  if (!ended) {
    client.kill();
    client.waitForFinished(10000);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull());
}

// Goes into a single-quoted shell string and serves as a printf format, so it must hold no quote,
// percent sign or backslash.
constexpr const char* kInstallPassword = "p4k";

// Looks one level deep, at the direct entries of each menu, and returns null if none matches. The
// caption must match exactly, including the "&" of its shortcut, and each entry of the menu bar
// must have a menu.
QAction* MenuItem(TMainForm& form, const QString& caption) {
  for (QAction* menu : form.menuBar()->actions())
    for (QAction* item : menu->menu()->actions())
      if (item->text() == caption) return item;
  return nullptr;
}

// Follows the user's whole path from the menu item through login and file choice to the finished
// installation, with a timer in the user's place. The controller's memory is compared only after
// the windows are gone.
TEST(PackageLaunchEndToEnd, InstallPackageLogsInAsInstallAndRunsTheChosenPackage) {
  sim::DalusimProcess simulator;
  ASSERT_TRUE(simulator.Start({"--comports", dalu::test::ProgramDir().string()}));
  dalu::test::WriteFile("CORDALU.INI", "[devices]\r\nDevice1=COM1\r\n");
  const std::string setSecret = "printf '" + std::string(kInstallPassword) + "\\n' | python3 '" +
                                (dalu::test::SourceDir() / "scripts" / "set-secret").string() + "' install '" +
                                dalu::test::ProgramDir().string() + "' >/dev/null";
  // The login further down needs this password in place, so a failing script ends the test here.
  ASSERT_EQ(std::system(setSecret.c_str()), 0);
  dalu::test::RecordingDialogs linkDialogs;
  // This pointer is global and would outlive linkDialogs, whose address it is given; the test
  // therefore resets it at its end.
  devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
      devicelink::TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", {}, &linkDialogs});
  ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));

  const std::vector<std::uint8_t> image = shell::test::PatternBytes(kImageBytes, 0x47);
  dalu::test::WriteFile("FIRMWARE.IPK",
                        shell::test::PackageText(
                            "[ 'Firmware for the drive' log 'DRIVE.H86' download 'Parameters' log 'DRIVE.GR2' download "
                            "'Done' log ]",
                            {{"DRIVE.H86", shell::test::ProgramImage("H86", kImageStart, image)},
                             {"DRIVE.GR2", shell::test::GridImage("GR2", {{0x200100, 0x4321}, {0x200102, 0x0064}})}}));
  forms::ScriptedPrompts prompts;
  prompts.AnswerFile((dalu::test::ProgramDir() / "FIRMWARE.IPK").string());

  TWindowRegistry& registry = TWindowRegistry::Global();
  RegisterShellForms(registry);
  {
    TMainForm form({dalu::test::ProgramDir() / "CORDALU.INI", {}, {}, [] { return true; }, {}});
    // The forms are created by class name with the main form as owner, then fetched from the
    // registry, so that the menu item works with the very objects the test watches.
    registry.CreateGlobalForms({TScriptLoader::kClassName, "TPasswordDlg"}, &form);
    auto* dialog = dynamic_cast<TPasswordDlg*>(registry.GlobalForm("TPasswordDlg"));
    auto* installer = dynamic_cast<TScriptLoader*>(registry.GlobalForm(TScriptLoader::kClassName));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(installer, nullptr);
    QAction* installItem = MenuItem(form, "&Install Package");
    ASSERT_NE(installItem, nullptr);

    std::string proposedId;
    // Starts as true, so that the expectation fails if the finished state is never reached.
    bool itemEnabledDuringRun = true;
    bool finished = false;
    QTimer user;
    user.setInterval(30);
    // Acts in two stages, each once: it logs in when the dialog appears, and closes the installer
    // when that has finished. A proposed ID that is no longer empty marks the login as done.
    QObject::connect(&user, &QTimer::timeout, [&] {
      if (dialog->isVisible() && proposedId.empty()) {
        proposedId = dialog->UserEdit().text().toStdString();
        QTest::keyClicks(&dialog->PasswordEdit(), kInstallPassword);
        QTest::mouseClick(&dialog->OkButton(), Qt::LeftButton);
      }
      if (installer->Model().State() != TScriptLoaderModel::RunState::Finished || finished) return;
      finished = true;
      itemEnabledDuringRun = installItem->isEnabled();
      dalu::test::SaveScreenshot(*installer, "TScriptLoader-login");
      installer->Button().click();
    });
    user.start();

    // Login, file choice and installation all run inside this call, so the timer has to be started
    // before it.
    installItem->trigger();

    EXPECT_EQ(proposedId, "Install");
    EXPECT_TRUE(finished);
    EXPECT_FALSE(itemEnabledDuringRun);
    EXPECT_TRUE(installItem->isEnabled());
    EXPECT_EQ(installer->Model().DeviceIndex(), 1);
    // The first line is the installer's own; the others are the texts that the package's script
    // logs.
    EXPECT_EQ(installer->Model().LogMemo(),
              (std::vector<std::string>{"Installing package: FIRMWARE.IPK", "Firmware for the drive", "Parameters", "Done"}));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(prompts.FileDialogs()[0].title, "Choose package to install");
    // Frees the registered forms while the main form that owns them still exists; it goes at the
    // end of this block.
    registry.FreeGlobalForms();
  }
  EXPECT_EQ(ReadWords(simulator, kImageStart, kImageBytes / 2), LittleEndianWords(image));
  EXPECT_EQ(ReadWords(simulator, 0x200100, 2), (std::vector<std::uint16_t>{0x4321, 0x0064}));
  devicelink::DeviceInterface.reset();
}

}  // namespace
}  // namespace dalu::shell
