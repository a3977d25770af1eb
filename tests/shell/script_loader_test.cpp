// The package installer's window on the offscreen platform: its timer runs
// the package, the button cancels while it runs and closes at the end, and
// the resize rule keeps the button centred and the gauge wide.
#include "shell/script_loader.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/forms/message_pump.h"
#include "script/values.h"
#include "shell/main_form.h"
#include "shell/shell_forms.h"
#include "shell/window_registry.h"
#include "tests/shell/script_loader_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::shell::test {
namespace {

using RunState = TScriptLoaderModel::RunState;

// The window brings its own model and does not use the fixture's loader. Both work on the same
// interface, so the fixture's view of the flash and the prompts still apply.
TEST_F(ScriptLoaderTest, TheWindowRunsThePackageOnItsTimerAndClosesWithOk) {
  TScriptLoader window(nullptr, interface.get());
  const std::vector<std::uint8_t> image = PatternBytes(64);
  const std::string package =
      PackageText("[ 'Updating the drive' log 'FW.HEX' download 'AXIS.GR2' download 'Drive updated' log ]",
                  {{"FW.HEX", ProgramImage("HEX", 0x84000, image)}, {"AXIS.GR2", GridImage("GR2", {{0x200100, 0x0102}})}});
  dalu::test::WriteFile("UPDATE.IPK", package);
  window.Model().OpenDialog = {"Choose package to install", "Installation Package (*.ipk)|*.ipk", 1, "IPK", {}, {}};
  prompts.AnswerFile((dalu::test::ProgramDir() / "UPDATE.IPK").string());

  bool checkedAtEnd = false;
  // Install blocks until the window closes, so the checks of the open window have to come from a
  // timer that fires inside its event loop.
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // The guard makes the checks run once, even if the timer fires again before the window is
    // gone.
    if (window.Model().State() != RunState::Finished || checkedAtEnd) return;
    checkedAtEnd = true;
    window.resize(520, 360);
    EXPECT_EQ(window.Button().text(), "Ok");
    EXPECT_EQ(window.LogMemo().toPlainText(),
              "Installing package: UPDATE.IPK\nUpdating the drive\nDrive updated");
    EXPECT_EQ(window.Gauge().value(), 100);
    dalu::test::SaveScreenshot(window, "TScriptLoader");
    // Once the run is finished the click accepts the dialog, which lets Install return.
    window.Button().click();
  });
  watcher.start();

  window.Install(1);

  EXPECT_TRUE(checkedAtEnd);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_FALSE(window.Timer().isActive());
  EXPECT_EQ(window.windowTitle(), "Package Installer");
  EXPECT_EQ(FlashBytes(0x84000, image.size()), image);
  EXPECT_EQ(device->model.ReadWord(0x200100), 0x0102);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

TEST_F(ScriptLoaderTest, TheButtonTheCloseBoxAndEscapeOnlyAskToStopWhileRunning) {
  TScriptLoader window(nullptr, interface.get());
  dalu::test::WriteFile("LOG.IPK", PackageText("[ 'one line' log ]"));
  window.Model().OpenDialog = {"Choose package to install", "Installation Package (*.ipk)|*.ipk", 1, "IPK", {}, {}};
  prompts.AnswerFile((dalu::test::ProgramDir() / "LOG.IPK").string());
  bool stayedOpen = false;
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // Prepared with the window visible is the moment before the package's script has run. All
    // three ways to close are tried in one go, and the window must survive them while noting the
    // request.
    if (window.Model().State() == RunState::Prepared && window.isVisible() && !stayedOpen) {
      window.Button().click();
      window.close();
      // The cast reaches QDialog's public virtual reject, the function that Escape calls.
      static_cast<QDialog&>(window).reject();
      stayedOpen = window.isVisible() && window.Model().AbortRequested();
    }
    // After the run the same call closes the window and ends the modal loop.
    if (window.Model().State() == RunState::Finished) static_cast<QDialog&>(window).reject();
  });
  watcher.start();

  window.Install(2);

  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.Model().DeviceIndex(), 2);
  // The request made while the model was Prepared does not cancel the run: the script's line is
  // still logged and no abort line follows.
  EXPECT_EQ(window.LogMemo().toPlainText(), "Installing package: LOG.IPK\none line");
}

// The left edge is half the free width, rounded down: (95 - 90) / 2 is 2. The gauge gets the
// panel's width less its left edge and a margin of 15: 400 - 80 - 15 is 305. At 95 nothing
// remains, so there is no width to set; at 96 it is 1.
TEST(ScriptLoaderWindow, TheResizeRuleCentresTheButtonAndWidensTheGauge) {
  struct Case {
    int panelWidth;
    int buttonWidth;
    int buttonLeft;
    int gaugeLeft;
    std::optional<int> gaugeWidth;
  };
  const std::vector<Case> cases{
      {400, 90, 155, 80, 305},
      {91, 90, 0, 80, std::nullopt},
      {95, 90, 2, 80, std::nullopt},
      {96, 90, 3, 80, 1},
      {1000, 75, 462, 80, 905},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panelWidth);
    EXPECT_EQ(TScriptLoader::CentredLeft(c.panelWidth, c.buttonWidth), c.buttonLeft);
    EXPECT_EQ(TScriptLoader::GaugeWidth(c.panelWidth, c.gaugeLeft), c.gaugeWidth);
  }

  // No device interface is needed, since no package runs here.
  TScriptLoader window(nullptr);
  window.resize(640, 400);
  // Qt delivers the resize event of a hidden window only when it is shown, so the positions are
  // read after this.
  window.show();
  const QWidget& lowerPanel = *window.Button().parentWidget();
  const QWidget& upperPanel = *window.Gauge().parentWidget();
  EXPECT_EQ(window.Button().x(), (lowerPanel.width() - window.Button().width()) / 2);
  EXPECT_EQ(window.Gauge().width(), upperPanel.width() - window.Gauge().x() - TScriptLoader::kGaugeRightMargin);
  EXPECT_EQ(window.Button().text(), "Cancel");
  EXPECT_TRUE(window.LogMemo().isReadOnly());
}

// The start-up's second state reads the paths through the program's
// installer, the global form that comes with the main window.
TEST(ScriptLoaderWindow, TheMainWindowsStartUpLoadsThePathsIntoTheGlobalInstaller) {
  dalu::test::WriteFile("CORDALU.INI", "[paths]\r\nFirmware=fw\r\n");
  TWindowRegistry& registry = TWindowRegistry::Global();
  RegisterShellForms(registry);
  TMainForm form({dalu::test::ProgramDir() / "CORDALU.INI", {}, {}, [] { return true; }, {}});
  // The form becomes the installer's parent, and the registry is how the start-up finds the
  // installer.
  registry.CreateGlobalForms({TScriptLoader::kClassName}, &form);
  auto* installer = dynamic_cast<TScriptLoader*>(registry.GlobalForm(TScriptLoader::kClassName));
  ASSERT_NE(installer, nullptr);
  EXPECT_EQ(installer->parentWidget(), &form);
  EXPECT_EQ(installer->windowTitle(), "Package Installer");

  // The paths are read in one of the idle states before Running, so the events are pumped until
  // that state is reached, for ten seconds at most.
  EXPECT_TRUE(forms::PumpFor([&] { return form.Model().IdleState() == TMainFormModel::IdleStates::Running; }, 10'000));

  EXPECT_TRUE(installer->Model().PathsLoaded());
  ASSERT_EQ(installer->Model().PathsDictionary().GetCount(), 1);
  auto* path = script::As<script::TSLString>(installer->Model().PathsDictionary().ObjectAtIndex(0));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->Text(), (dalu::test::ProgramDir() / "fw").string());
  // The registry is global and outlives the form. The installer is the form's child, so it is
  // released here while its parent still exists.
  registry.FreeGlobalForms();
}

}  // namespace
}  // namespace dalu::shell::test
