// Special, Install Package, as a new user does it: the main window's menu
// command, the login dialog typed into with the ID "Install" that it
// proposes and the installation's install password, the package chosen in
// the open dialog; the installer runs it through the program's device
// interface and the real daluserv into dalusim, whose flash and memory are
// read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "devicelink/device_interface.h"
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

namespace dalu::shell {
namespace {

// Stored by set-secret and typed into the dialog below, so both use this one constant.
constexpr const char* kInstallPassword = "p4k";
constexpr std::uint32_t kImageStart = 0x90000;
constexpr std::size_t kImageBytes = 0x400;

std::vector<std::uint16_t> ReadWords(sim::DalusimProcess& simulator, std::uint32_t address, std::size_t count) {
  char command[64];
  // The address counts bytes and the count is in words, both in hex: the image is read with "COM1
  // read 90000 200". The z in %zX matches std::size_t.
  std::snprintf(command, sizeof command, "COM1 read %X %zX", address, count);
  std::istringstream answer(simulator.Control(command));
  std::string ok;
  answer >> ok;
  EXPECT_EQ(ok, "ok") << command;
  std::vector<std::uint16_t> words;
  for (std::string word; answer >> word;) words.push_back(static_cast<std::uint16_t>(std::stoul(word, nullptr, 16)));
  return words;
}

QAction* MenuItem(TMainForm& form, const QString& caption) {
  // Searches only the items directly in each top-level menu, not in submenus. Each entry of the
  // menu bar must have a menu, as its pointer is used unchecked. The caption is compared with its
  // ampersand.
  for (QAction* menu : form.menuBar()->actions())
    for (QAction* item : menu->menu()->actions())
      if (item->text() == caption) return item;
  return nullptr;
}

TEST(PackageLaunchEndToEnd, InstallPackageLogsInAsInstallAndRunsTheChosenPackage) {
  sim::DalusimProcess simulator;
  ASSERT_TRUE(simulator.Start({"--comports", dalu::test::ProgramDir().string()}));
  dalu::test::WriteFile("CORDALU.INI", "[devices]\r\nDevice1=COM1\r\n");
  const std::string setSecret = "printf '" + std::string(kInstallPassword) + "\\n' | python3 '" +
                                (dalu::test::SourceDir() / "scripts" / "set-secret").string() + "' install '" +
                                dalu::test::ProgramDir().string() + "' >/dev/null";
  ASSERT_EQ(std::system(setSecret.c_str()), 0);
  dalu::test::RecordingDialogs linkDialogs;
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
  // Queued now, because the open dialog asks for its answer while trigger() is still running.
  prompts.AnswerFile((dalu::test::ProgramDir() / "FIRMWARE.IPK").string());

  TWindowRegistry& registry = TWindowRegistry::Global();
  RegisterShellForms(registry);
  {
    // The inner scope destroys the main form before the simulator is read back and the device
    // interface is reset.
    TMainForm form({dalu::test::ProgramDir() / "CORDALU.INI", {}, {}, [] { return true; }, {}});
    registry.CreateGlobalForms({TScriptLoader::kClassName, "TPasswordDlg"}, &form);
    // The cast gives null for a missing form as well as for one of another class, so the checks
    // below catch both.
    auto* dialog = dynamic_cast<TPasswordDlg*>(registry.GlobalForm("TPasswordDlg"));
    auto* installer = dynamic_cast<TScriptLoader*>(registry.GlobalForm(TScriptLoader::kClassName));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(installer, nullptr);
    QAction* installItem = MenuItem(form, "&Install Package");
    ASSERT_NE(installItem, nullptr);

    std::string proposedId;
    bool itemEnabledDuringRun = true;
    bool finished = false;
    // trigger() returns only after the login and the installation are over, so the user's part has
    // to run from a timer inside the event loops of those windows. The timer must be started
    // before the trigger.
    QTimer user;
    user.setInterval(30);
    QObject::connect(&user, &QTimer::timeout, [&] {
      // The ID is left as the dialog proposes it. Once it is noted, proposedId is no longer empty,
      // and later ticks do not type the password again.
      if (dialog->isVisible() && proposedId.empty()) {
        proposedId = dialog->UserEdit().text().toStdString();
        QTest::keyClicks(&dialog->PasswordEdit(), kInstallPassword);
        QTest::mouseClick(&dialog->OkButton(), Qt::LeftButton);
      }
      // Ticks before the end of the run do nothing here, and neither do those after the first one
      // that sees it.
      if (installer->Model().State() != TScriptLoaderModel::RunState::Finished || finished) return;
      // Set before the click, so a tick that arrives while the click is being handled returns at
      // once.
      finished = true;
      // Has to be read here: the installer is still open, and after trigger() returns the item is
      // enabled again.
      itemEnabledDuringRun = installItem->isEnabled();
      dalu::test::SaveScreenshot(*installer, "TScriptLoader-login");
      installer->Button().click();
    });
    user.start();

    installItem->trigger();

    EXPECT_EQ(proposedId, "Install");
    EXPECT_TRUE(finished);
    EXPECT_FALSE(itemEnabledDuringRun);
    EXPECT_TRUE(installItem->isEnabled());
    EXPECT_EQ(installer->Model().DeviceIndex(), 1);
    // Only the log texts and the opening line appear; the two downloads add no line of their own.
    EXPECT_EQ(installer->Model().LogMemo(),
              (std::vector<std::string>{"Installing package: FIRMWARE.IPK", "Firmware for the drive", "Parameters", "Done"}));
    // No message box came up, neither for the login nor for the installation.
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(prompts.FileDialogs()[0].title, "Choose package to install");
    // Frees the dialog and the installer while the main form they were created with still exists.
    // Both pointers are invalid from here on.
    registry.FreeGlobalForms();
  }
  std::vector<std::uint16_t> expected;
  // Joins bytes low byte first: 34 12 gives 0x1234. Reading image[i + 1] needs an even length,
  // which 0x400 is.
  for (std::size_t i = 0; i < image.size(); i += 2) expected.push_back(static_cast<std::uint16_t>(image[i] | image[i + 1] << 8));
  EXPECT_EQ(ReadWords(simulator, kImageStart, kImageBytes / 2), expected);
  // The two grid values lie at 0x200100 and 0x200102, neighbouring words, so one read of two words
  // gets both.
  EXPECT_EQ(ReadWords(simulator, 0x200100, 2), (std::vector<std::uint16_t>{0x4321, 0x0064}));
  // The interface is global and holds a pointer to the local linkDialogs, so it has to go before
  // this function returns.
  devicelink::DeviceInterface.reset();
}

}  // namespace
}  // namespace dalu::shell
