// Logins end to end: the login dialog typed into as a user would, over the
// program's device interface, which starts the real communication server
// and has it open COM1 and COM2 of the settings file; dalusim serves two
// controllers from the 100KX04 fixture's memory image, whose passwords are
// those of the fixture. The install password is written by the
// installation's tool.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <deque>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "devicelink/device_interface.h"
#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "shell/login_roads.h"
#include "shell/mdi_commander.h"
#include "shell/password_dlg.h"
#include "shell/program_login.h"
#include "tests/support/program_start.h"
#include "tests/parameters/description_fixture.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using forms::Button;
using parameters::TDeviceServices;

// SetUp stores this password and the Install case types it. It is pasted into a single-quoted
// printf format in a shell command, so a quote, a percent sign or a backslash would change what is
// stored.
constexpr const char* kInstallPassword = "i7x";

// What the user does in one show of the login dialog.
struct Typing {
  // Counts from 0, while commanders are indexed from 1: row 0 is COM1 with commander 1.
  int deviceRow;
  std::string id;
  std::string password;
  std::string screenshot;  // empty: none
};

class LoginEndToEnd : public ::testing::Test {
protected:
  // The order matters: the simulator serves the ports and the settings file names them before the
  // interface is opened.
  void SetUp() override {
    parameters::test::CopyDescriptions({"100KX04.INI", "KM00.INI"});
    ASSERT_TRUE(sim_.Start({"--controllers", "2", "--load",
                            parameters::test::Fixture("descriptions/100KX04.mem").string(), "--comports",
                            dalu::test::ProgramDir().string()}));
    dalu::test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\nDevice2=COM2\r\n");
    // The password reaches the script on its standard input. The status of a shell pipeline is
    // that of its last command, so the check below sees a failure of python3.
    const std::string setSecret = "printf '" + std::string(kInstallPassword) + "\\n' | python3 '" +
                                  (dalu::test::SourceDir() / "scripts" / "set-secret").string() + "' install '" +
                                  dalu::test::ProgramDir().string() + "' >/dev/null";
    ASSERT_EQ(std::system(setSecret.c_str()), 0);
    devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
        devicelink::TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", {}, &linkDialogs_});
    ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    ASSERT_EQ(devicelink::DeviceInterface->Devices().Count(), 2);
    area_.resize(700, 300);
    area_.show();
    // addSubWindow wraps the commander in a QMdiSubWindow, which becomes its parentWidget();
    // LogOff closes that wrapper. The lambda captures the fixture, so TearDown has to take it out
    // again.
    SetMdiHost([this](TAbstractMdiChild* window) {
      area_.addSubWindow(window);
      window->show();
    });
  }
  void TearDown() override {
    SetMdiHost(nullptr);
    // The slot is already null when the destructor runs, and deleting the null of an unused slot
    // does nothing. The commanders go first, so none is alive when the device interface is
    // destroyed.
    for (TMdiCommander*& commander : commanders_) delete std::exchange(commander, nullptr);
    devicelink::DeviceInterface.reset();
  }

  // Runs while the fixture is being constructed, as the initializer of roads_, and so may use only
  // members declared above that one.
  TLoginRoads::Setup RoadsSetup() {
    TLoginRoads::Setup setup;
    setup.commanders = commanders_;
    setup.childParams = &childParams_;
    setup.loginIdText = [] { return std::string("User"); };
    // Empties the slot of a closed commander; LogOff checks for this.
    setup.commanderClosed = [this](std::uint8_t index) { commanders_[index] = nullptr; };
    setup.login = [this](const std::string& id, std::unique_ptr<TDeviceServices>& services) {
      return dialog_.Login(id, services);
    };
    setup.newModel = NewProgramModel;
    return setup;
  }

  // The user types into each show of the dialog in turn: picks the device,
  // overwrites the ID, types the password and presses OK.
  void TypeIntoTheDialog(std::vector<Typing> shows) {
    typing_.assign(shows.begin(), shows.end());
    // Only queues the typing: the timer fires once an event loop runs, which is while LoginClick
    // shows the dialog. Call this before LoginClick, because afterwards it would be too late to
    // answer the dialog.
    QTimer::singleShot(0, &dialog_, [this] { TypeNext(); });
  }
  void TypeNext() {
    if (typing_.empty()) return;
    // Between two shows the dialog is hidden, so look again every 20 ms until it appears or no
    // typing is left.
    if (!dialog_.isVisible()) return QTimer::singleShot(20, &dialog_, [this] { TypeNext(); });
    // A copy, because pop_front destroys the element that front() refers to.
    const Typing typing = typing_.front();
    typing_.pop_front();
    dialog_.DeviceCombo().setCurrentIndex(typing.deviceRow);
    // Selecting the text makes the typed ID replace the one already there. The password field gets
    // no such treatment, so each show has to start with it empty.
    dialog_.UserEdit().selectAll();
    QTest::keyClicks(&dialog_.UserEdit(), QString::fromStdString(typing.id));
    QTest::keyClicks(&dialog_.PasswordEdit(), QString::fromStdString(typing.password));
    if (!typing.screenshot.empty()) dalu::test::SaveScreenshot(dialog_, typing.screenshot);
    QTest::mouseClick(&dialog_.OkButton(), Qt::LeftButton);
    QTimer::singleShot(20, &dialog_, [this] { TypeNext(); });
  }

  // Closes a commander as the user does, answering its question with Yes.
  void LogOff(std::uint8_t index) {
    // Queued beforehand, since close() asks its question before it returns.
    prompts_.Answer(Button::Yes);
    ASSERT_TRUE(commanders_[index]->parentWidget()->close());
    EXPECT_EQ(commanders_[index], nullptr);
  }

  static std::vector<std::string> Buttons(const TMdiCommander& commander) {
    std::vector<std::string> captions;
    for (int i = 0; i < commander.SlotCount(); ++i)
      captions.push_back(commander.Slots()[i].Button->text().toStdString());
    return captions;
  }

  sim::DalusimProcess sim_;
  dalu::test::RecordingDialogs linkDialogs_;
  forms::ScriptedPrompts prompts_;
  QMdiArea area_;
  // The index is a std::uint8_t, so each value it can take, 0 to 255, lies inside the array.
  std::array<TMdiCommander*, 257> commanders_{};
  TMdiChildParams childParams_;
  TPasswordDlg dialog_;
  std::deque<Typing> typing_;
  // Has to stay the last member: its initializer reads commanders_, childParams_ and dialog_, and
  // it is destroyed before them.
  TLoginRoads roads_{RoadsSetup()};
};

TEST_F(LoginEndToEnd, EveryLevelLogsInWithItsPassword) {
  const std::vector<std::string> online{"&Control", "&Para", "C&urve", "&Osci", "&Error"};
  // Each level has its own pair of mask bits: 1 and 2 for User, 4 and 8 for service, 16 and 32 for
  // DEVELOPER. Install gets the same masks as DEVELOPER, but only the Control button and an
  // undefined device in the caption.
  const struct {
    Typing typing;
    std::uint8_t index;
    std::uint16_t read, write;
    std::vector<std::string> buttons;
    std::string caption;
    std::string screenshot;
  } cases[] = {
      {{0, "User", "user", "login_dialog"}, 1, 1, 2, online, "Commander: Z100-KX on COM1", "login_commander_user"},
      {{0, "service", "serv1ce", ""}, 1, 4, 8, online, "Commander: Z100-KX on COM1", "login_commander_service"},
      {{1, "DEVELOPER", "Dev-2026", ""}, 2, 16, 32, online, "Commander: Z100-KX on COM2",
       "login_commander_developer"},
      {{1, "Install", kInstallPassword, ""}, 2, 16, 32, {"&Control"}, "Commander: undefined on COM2",
       "login_commander_install"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typing.id);
    TypeIntoTheDialog({c.typing});
    roads_.LoginClick();
    TMdiCommander* commander = commanders_[c.index];
    ASSERT_NE(commander, nullptr);
    EXPECT_EQ(commander->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(Buttons(*commander), c.buttons);
    EXPECT_EQ(childParams_.Services, commander->Services());
    EXPECT_EQ(childParams_.Services->ReadMask(), c.read);
    EXPECT_EQ(childParams_.Services->WriteMask(), c.write);
    EXPECT_TRUE(std::filesystem::exists(dalu::test::SaveScreenshot(*commander->parentWidget(), c.screenshot)));
    // The next case may use the same port, and a second login there would be refused.
    LogOff(c.index);
  }
  // Four logoff questions and nothing else: no login raised a box of its own.
  EXPECT_EQ(prompts_.Texts(),
            (std::vector<std::string>{"Logoff and close all tools on COM1?", "Logoff and close all tools on COM1?",
                                      "Logoff and close all tools on COM2?", "Logoff and close all tools on COM2?"}));
  EXPECT_TRUE(linkDialogs_.messages.empty());
}

TEST_F(LoginEndToEnd, AWrongPasswordAndASecondLoginOnTheSamePortAreRefused) {
  // One LoginClick covers both shows: after the wrong password "service" the dialog comes up
  // again, and "serv1ce" is accepted. The Ok queued below answers the failure box between them.
  TypeIntoTheDialog({{0, "Service", "service", ""}, {0, "Service", "serv1ce", ""}});
  prompts_.Answer(Button::Ok);
  roads_.LoginClick();
  ASSERT_NE(commanders_[1], nullptr);
  TMdiCommander* const first = commanders_[1];

  // This password is right, so the refusal comes from COM1 being in use and not from the login
  // data.
  TypeIntoTheDialog({{0, "User", "user", ""}});
  prompts_.Answer(Button::Ok);
  roads_.LoginClick();
  EXPECT_EQ(prompts_.Texts(),
            (std::vector<std::string>{"Logon failure: wrong password!", "You are already logged in on COM1!"}));
  EXPECT_EQ(commanders_[1], first);
  EXPECT_EQ(childParams_.Services, first->Services());
  // Still the mask of the Service login; User would have given 1.
  EXPECT_EQ(childParams_.Services->ReadMask(), 4);
  EXPECT_EQ(area_.subWindowList().size(), 1);
}

}  // namespace
}  // namespace dalu::shell
