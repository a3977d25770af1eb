// The parameter inspector end to end, as a user at the service level meets
// it: logged in through the program's login dialog, the device services
// over the program's device interface, which starts
// the real daluserv, and dalusim serving two controllers, 100KX04 with its
// motor application on COM1 and 100KX03 on COM2. The window is driven by
// clicks and keys on its widgets; the save dialog is the real form.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "devicelink/device_interface.h"
#include "parameters/device_interface_link.h"
#include "parameters/configuration_exchange.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_const.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "tests/parameters/description_fixture.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "shell/password_dlg.h"
#include "tests/tools/mdi_host.h"
#include "tools/insp_save_form.h"
#include "tools/param_inspect.h"

namespace dalu::tools {
namespace {

using forms::Button;

// Holds one simulator process, a logged-in service object for each of its two controllers and the
// area for the windows. first_ belongs to COM1 and second_ to COM2, following the order of the
// devices in CORDALU.INI, which is also the row order in the login dialog.
class InspectorEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    parameters::test::CopyDescriptions({"100KX03.INI", "100KX04.INI", "KM00.INI", "KM01.INI"});
    ASSERT_TRUE(sim_.Start({"--controllers", "2", "--load", parameters::test::Fixture("descriptions/100KX04.mem").string(),
                            "--comports", dalu::test::ProgramDir().string()}));
    // COM2 gets its own memory image before the device interface is opened, so the program meets a
    // release 03 controller there from the start.
    ASSERT_EQ(sim_.Control("COM2 load " + parameters::test::Fixture("descriptions/100KX03.mem").string()), "ok");
    dalu::test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\nDevice2=COM2\r\n");
    // The interface is a global and keeps a pointer to dialogs_, a member of the fixture. TearDown
    // therefore has to reset it before the fixture is destroyed.
    devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
        devicelink::TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", {}, &dialogs_});
    ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    // The service level on each controller, through the program's login
    // dialog as the user fills it in.
    LogIn(0, first_);
    LogIn(1, second_);
  }
  void TearDown() override {
    // A window may never have been opened, or may be gone already; the QPointer is null in both
    // cases. Closing without the query keeps a question from waiting for an answer that nobody has
    // scripted.
    for (TMdiParamInspect* window : {firstWindow_.data(), secondWindow_.data()}) {
      if (window != nullptr) window->CloseWithoutQuery();
    }
    // The windows work on these services, and the services come from the device interface, so the
    // three are taken down in exactly this order.
    first_.reset();
    second_.reset();
    devicelink::DeviceInterface.reset();
  }

  // Login does not return until its dialog is closed, so the typing is done by a timer that runs
  // inside the dialog's event loop. The timer belongs to the dialog and ends with it.
  void LogIn(int deviceRow, std::unique_ptr<parameters::TDeviceServices>& services) {
    shell::TPasswordDlg dialog;
    auto* typing = new QTimer(&dialog);
    typing->setInterval(10);
    // A refused password shows the dialog again: then Cancel ends the login.
    bool typed = false;
    QObject::connect(typing, &QTimer::timeout, [&dialog, deviceRow, &typed] {
      if (!dialog.isVisible()) return;
      // The first tick with a visible dialog sets the flag and fills in the form. A later tick
      // that still finds the dialog visible means the login was refused, and Cancel then lets the
      // test fail instead of hang.
      if (std::exchange(typed, true)) return QTest::mouseClick(&dialog.CancelButton(), Qt::LeftButton);
      dialog.DeviceCombo().setCurrentIndex(deviceRow);
      dialog.UserEdit().selectAll();
      QTest::keyClicks(&dialog.UserEdit(), "Service");
      QTest::keyClicks(&dialog.PasswordEdit(), "serv1ce");
      QTest::mouseClick(&dialog.OkButton(), Qt::LeftButton);
    });
    typing->start();
    // A failed ASSERT leaves just this helper. Since it is called from SetUp, googletest then
    // skips the test body but still runs TearDown.
    ASSERT_EQ(dialog.Login("User", services), shell::LoginResult::LoggedIn);
    EXPECT_EQ(services->ReadMask(), parameters::kServiceRead);
    EXPECT_EQ(services->WriteMask(), parameters::kServiceWrite);
  }

  // Asks the simulator directly, past the program, so a value found here has really reached the
  // controller. An answer "ok 1234" becomes "$1234", the hexadecimal notation StrToIntDef reads;
  // an unreadable number comes back as 0xFFFF.
  std::uint16_t Word(const char* port, std::uint32_t address) {
    const std::string answer = sim_.Control(rtl::Format("%s read %x", port, address));
    EXPECT_TRUE(answer.starts_with("ok ")) << answer;
    return static_cast<std::uint16_t>(rtl::StrToIntDef("$" + answer.substr(3), -1));
  }

  // Returns null if the host creates no window, which the callers check. They keep the result in
  // firstWindow_ or secondWindow_ so that TearDown can close it.
  TMdiParamInspect* Open(parameters::TDeviceServices& services) {
    TMdiParamInspect* window = host_.Create<TMdiParamInspect>(services);
    if (window != nullptr) qobject_cast<QMdiSubWindow*>(window->parentWidget())->resize(700, 380);
    return window;
  }

  // A click on the line of that name in the window's lists.
  static void Click(TMdiParamInspect& window, const std::string& name) {
    // The lists are searched in index order and the first match is clicked, so a name shown in two
    // lists is taken from the earlier one.
    for (int index = 0; index < static_cast<int>(window.ListBoxes().size()); ++index) {
      QListWidget* list = window.ListBoxes()[index];
      const std::vector<TInspectorLine>& lines = window.Model().Lines(index);
      for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        if (lines[row].name != name && lines[row].name != name + ":") continue;
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // Leaves at once because the click can change the selection and with it the lines that the
        // loops are going through.
        return;
      }
    }
    ADD_FAILURE() << name << " is not shown";
  }

  // Types into the edit line and presses Enter.
  static void Enter(TMdiParamInspect& window, const std::string& text) {
    window.VarEdit().selectAll();
    QTest::keyClicks(&window.VarEdit(), QString::fromStdString(text));
    QTest::keyClick(&window.VarEdit(), Qt::Key_Return);
  }

  // The real "Save configuration" form answers with the item of that name
  // once it shows.
  void ChooseInSaveForm(const std::string& name) {
    // Has to be called before the click that opens the form: that click does not return while the
    // modal form is open, and only the timer runs in the meantime.
    auto* poll = new QTimer(&host_.area);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [this, name, poll] {
      auto* form = dynamic_cast<TInspSaveForm*>(QApplication::activeModalWidget());
      if (form == nullptr) return;
      // The timer cannot be deleted inside its own timeout, so the deletion waits for the event
      // loop. The caption is copied now because the form is gone when the test looks at it.
      poll->deleteLater();
      saveFormCaption_ = form->windowTitle().toStdString();
      form->ConfigCombo()->setCurrentIndex(form->ConfigCombo()->findText(QString::fromStdString(name)));
      dalu::test::SaveScreenshot(*form, "TInspSaveDlg");
      form->OKBtn()->click();
    });
    poll->start();
  }

  // Members are destroyed in reverse order, so the simulator, declared first, outlives the
  // services, the prompts and the window area.
  sim::DalusimProcess sim_;
  dalu::test::RecordingDialogs dialogs_;
  std::unique_ptr<parameters::TDeviceServices> first_;
  std::unique_ptr<parameters::TDeviceServices> second_;
  forms::ScriptedPrompts prompts_;
  test::MdiHost host_{{900, 640}};
  QPointer<TMdiParamInspect> firstWindow_;
  QPointer<TMdiParamInspect> secondWindow_;
  std::string saveFormCaption_;
};

TEST_F(InspectorEndToEnd, BrowseChangeWithinTheLimitsAndExportWhichRelease03Refuses) {
  firstWindow_ = Open(*first_);
  ASSERT_NE(firstWindow_, nullptr);
  TMdiParamInspect& window = *firstWindow_;
  EXPECT_EQ(window.windowTitle().toStdString(),
            "Parameter-Inspector: " + first_->Factory()->FindParameter(22)->GetText() + " on COM1");

  // Browse down to the cycle time of the system parameters.
  Click(window, "System");
  Click(window, "Cycle time");
  EXPECT_EQ(window.VarField().text(), "Cycle time");
  EXPECT_EQ(window.UnitField().text(), "ms");
  EXPECT_EQ(window.PathPanel().text(), "Path: \\System\\Cycle time");
  const std::uint32_t cycleAddress = first_->Factory()->FindParameter(0xC008)->PrimaryAddress();
  const std::uint16_t lowest = static_cast<std::uint16_t>(first_->Factory()->FindParameter(0xC008)->MinLong());
  const std::uint16_t highest = static_cast<std::uint16_t>(first_->Factory()->FindParameter(0xC008)->MaxLong());

  // A change within the limits reaches the simulated memory.
  Enter(window, std::to_string(highest - 1));
  EXPECT_EQ(Word("COM1", cycleAddress), highest - 1);
  EXPECT_EQ(window.VarEdit().text().toStdString(), std::to_string(highest - 1)) << "read back";
  // One beyond the limit is refused and the limit offered instead.
  prompts_.Answer(Button::Ok);
  Enter(window, std::to_string(highest + 1));
  EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Value must be between " + std::to_string(lowest) + " and " +
                                         std::to_string(highest) + "!"});
  EXPECT_EQ(window.VarEdit().text().toStdString(), std::to_string(highest));
  // The edit line now offers the highest value, but it has not been written: the memory keeps the
  // last accepted value, one below.
  EXPECT_EQ(Word("COM1", cycleAddress), highest - 1);
  std::cout << "cycle time at " << std::hex << cycleAddress << std::dec << ": " << Word("COM1", cycleAddress)
            << " ms (limits " << lowest << " to " << highest << ")\n";

  // The system parameters into a file.
  const std::string file = (dalu::test::ProgramDir() / "axis.sys").string();
  ChooseInSaveForm("System parameters");
  prompts_.AnswerFile(file);
  window.Button("ExportButton").click();
  EXPECT_EQ(saveFormCaption_, "Export... ");
  ASSERT_TRUE(std::filesystem::exists(file));
  dalu::test::SaveScreenshot(*window.parentWidget(), "TMdiParamInspect_e2e");

  // The release-03 controller on COM2 has no converter from release 04:
  // the file is refused and nothing is loaded.
  secondWindow_ = Open(*second_);
  ASSERT_NE(secondWindow_, nullptr);
  const std::uint32_t oldCycleAddress = second_->Factory()->FindParameter(0xC008)->PrimaryAddress();
  const std::uint16_t oldCycle = Word("COM2", oldCycleAddress);
  prompts_.AnswerFile(file);
  prompts_.Answer(Button::Abort);
  secondWindow_->Button("ImportButton").click();
  // The prompts also hold the earlier question about the limits, so the last text is the one that
  // counts.
  EXPECT_EQ(prompts_.Texts().back(),
            "The configuration which you try to import is not compatible with the actual device!");
  EXPECT_EQ(Word("COM2", oldCycleAddress), oldCycle);
}

TEST_F(InspectorEndToEnd, ARelease03DriveGoesIntoRelease04AfterTheConversionQuestion) {
  secondWindow_ = Open(*second_);
  ASSERT_NE(secondWindow_, nullptr);
  const std::uint32_t oldGain = second_->Factory()->FindParameter(0x8036)->PrimaryAddress();
  // A recognisable value in drive A of the old controller lets the test follow a single word
  // through export, conversion and import.
  ASSERT_EQ(sim_.Control(rtl::Format("COM2 write %x %x", oldGain, 0x1234)), "ok");
  const std::string file = (dalu::test::ProgramDir() / "old.dpa").string();
  ChooseInSaveForm("Drive A");
  prompts_.AnswerFile(file);
  secondWindow_->Button("ExportButton").click();
  ASSERT_TRUE(std::filesystem::exists(file));

  firstWindow_ = Open(*first_);
  ASSERT_NE(firstWindow_, nullptr);
  // The same parameter one drive further on: 0x8036 belongs to drive A and 0x8436, 0x400 higher,
  // to drive B.
  const std::uint32_t gain = first_->Factory()->FindParameter(0x8436)->PrimaryAddress();
  // Makes sure that the value is not there beforehand, as the check after the import would
  // otherwise prove nothing.
  EXPECT_NE(Word("COM1", gain), 0x1234);
  // All answers are laid out before the click, because the whole import with its questions runs
  // inside it.
  prompts_.AnswerFile(file);
  prompts_.Answer(Button::Yes);
  ChooseInSaveForm("Drive B");
  prompts_.Answer(Button::Ok);
  firstWindow_->Button("ImportButton").click();
  const std::vector<std::string> texts = prompts_.Texts();
  std::cout << "release 03 drive A into drive B of " << first_->TreeName() << ":";
  for (const std::string& text : texts) std::cout << " \"" << text << "\"";
  std::cout << "\n";
  EXPECT_EQ(texts, (std::vector<std::string>{parameters::kConvertQuestion, parameters::kConversionDone}));
  EXPECT_EQ(saveFormCaption_, "Import to ... ");
  EXPECT_EQ(Word("COM1", gain), 0x1234) << "read back from the simulated memory";
  Click(*firstWindow_, "Drive B");
  Click(*firstWindow_, "Controller");
  Click(*firstWindow_, "Integral time");
  // The edit line shows the word in decimal: 0x1234 is 4660.
  EXPECT_EQ(firstWindow_->VarEdit().text().toStdString(), std::to_string(0x1234));
  dalu::test::SaveScreenshot(*firstWindow_->parentWidget(), "TMdiParamInspect_imported");
}

}  // namespace
}  // namespace dalu::tools
