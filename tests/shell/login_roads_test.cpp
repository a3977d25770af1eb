// The main window's login and offline open: the login dialog scripted, a
// fake controller of the 100KX04 fixture, the commanders in an MDI area with
// stand-in tool windows.

#include "shell/login_roads.h"

#include <gtest/gtest.h>

#include <array>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

#include "parameters/configuration_exchange.h"
#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/string_list.h"
#include "shell/mdi_commander.h"
#include "shell/window_registry.h"
#include "tests/parameters/description_fixture.h"
#include "tests/shell/login_fixture.h"
#include "tests/shell/stand_in_window.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using forms::Button;
using parameters::TDeviceServices;
using test::Cancel;
using test::LoginFixture;
using test::Ok;

// The registry is global, so entries outlive a test, and each fixture registers the same two names
// again.
void RegisterStandIns() {
  for (const char* name : {"TMdiParamInspect", "TMdiDevUser"}) {
    TWindowRegistry::Global().Register(name, [](QWidget* owner, const TMdiChildParams& params) {
      return static_cast<TAbstractMdiChild*>(new stand_in::TStandInForm(owner, params));
    });
  }
}

// LoginFixture is a base, so its link and device list exist before the members below, whose setups
// use them.
class LoginRoadsTest : public ::testing::Test, public LoginFixture {
protected:
  // The members, roads included, are already built when this body runs. Writing the secrets this
  // late is enough because the password check loads them at each call.
  LoginRoadsTest() {
    WriteSecrets();
    RegisterStandIns();
    area.resize(900, 500);
    area.show();
    // The area wraps each window in a QMdiSubWindow, which is why the tests close, minimize and
    // compare commander->parentWidget().
    SetMdiHost([this](TAbstractMdiChild* window) {
      area.addSubWindow(window);
      window->show();
    });
  }
  // The host goes first because its lambda holds this fixture. The commanders are deleted here,
  // while closed, commanders and childParams still exist; left to the area, declared before those
  // three, they would die after them. The exchange clears each entry before its commander is
  // destroyed.
  ~LoginRoadsTest() override {
    SetMdiHost(nullptr);
    for (TMdiCommander*& commander : commanders) delete std::exchange(commander, nullptr);
  }

  TLoginRoads::Setup RoadsSetup() {
    TLoginRoads::Setup setup;
    // The tests see opened commanders appear in the fixture's array without copying them back, so
    // the setup refers to this array and must not outlive it.
    setup.commanders = commanders;
    setup.childParams = &childParams;
    setup.loginIdText = [this] { return loginIdText; };
    // The index is the commander's place in the array: 1 and 0x85 for the two devices, 255 for
    // offline. Clearing it keeps the destructor from deleting a closed window again.
    setup.commanderClosed = [this](std::uint8_t index) {
      closed.push_back(index);
      commanders[index] = nullptr;
    };
    setup.login = [this](const std::string& id, std::unique_ptr<TDeviceServices>& services) {
      // Notes the menu item's state as the login begins, since a check after the click would only
      // see it enabled again.
      loginItemDuringLogin.push_back(loginItemEnabled);
      return login.Login(id, services);
    };
    setup.newModel = [this] { return std::make_unique<TDeviceServices>(link); };
    setup.openDialog = {"Open", "Configuration File (*.cfg)|*.cfg", 1, "cfg", {}, {}};
    setup.enableLoginItem = [this](bool enabled) { loginItemEnabled = enabled; };
    setup.enableInstallItem = [this](bool enabled) { installItemEnabled = enabled; };
    // Runs no installer, only keeps the arguments and the Install item's state at the moment of
    // the call.
    setup.install = [this](const forms::FileDialog& dialog, std::uint8_t index) {
      installs.push_back({dialog, index, installItemEnabled});
    };
    return setup;
  }

  // A full configuration of the fixture controller, saved as a user would.
  std::string SavedConfiguration(const std::string& name = "offline.cfg") {
    // Exports from a separate online model, then clears the link's log, so a later check for an
    // empty log covers only what the offline open itself did.
    TDeviceServices online(link);
    online.OpenDevice(1);
    const auto path = dalu::test::ProgramDir() / name;
    parameters::ExportConfiguration(online, path, 0, 0, 0);
    link.ClearLog();
    return path.string();
  }

  // The user ID is left as shown, so the login runs under the ID that was put in the field. The
  // assignment replaces passes left from an earlier login.
  void LogIn(const std::string& password, int device = 0) {
    view.passes = {{std::nullopt, password, true, device}};
    roads.LoginClick();
  }
  void OpenOffline(const std::string& fileName) {
    // The answer has to be queued before the click, which shows the file dialog at once.
    prompts.AnswerFile(fileName);
    roads.Offline1Click();
  }

  test::ScriptedView view;
  TPasswordLogin login{view, LoginSetup()};
  forms::ScriptedPrompts prompts;
  QMdiArea area;
  std::array<TMdiCommander*, 257> commanders{};
  TMdiChildParams childParams;
  std::string loginIdText = "User";
  std::vector<std::uint8_t> closed;
  bool loginItemEnabled = true;
  std::vector<bool> loginItemDuringLogin;
  bool installItemEnabled = true;
  struct Install {
    forms::FileDialog dialog;
    std::uint8_t deviceIndex;
    bool itemEnabled;
  };
  std::vector<Install> installs;
  // Declared last, because RoadsSetup reads commanders, childParams and the callbacks' members,
  // which must be constructed by then. It is also destroyed first, before anything it refers to.
  TLoginRoads roads{RoadsSetup()};
};

const TLoginRoads::TPackageLaunch kInstallLaunch{"IPK", "Installation Package (*.ipk)|*.ipk",
                                                 "Choose package to install", "Install"};

// The service password gives read mask 4, and the commander and childParams share one model. The
// login item is off while the login runs and on again afterwards.
TEST_F(LoginRoadsTest, ALoginOpensTheCommanderOfItsDeviceWithItsModel) {
  loginIdText = "Service";
  LogIn(kServicePassword);
  TMdiCommander* commander = commanders[1];
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(view.shown.front().userId, "Service");
  EXPECT_EQ(commander->windowTitle().toStdString(), "Commander: Z100-KX on COM1");
  EXPECT_EQ(childParams.Services, commander->Services());
  EXPECT_EQ(childParams.Services->ReadMask(), 4);
  EXPECT_EQ(loginItemDuringLogin, std::vector<bool>{false});
  EXPECT_TRUE(loginItemEnabled);
  EXPECT_TRUE(prompts.Events().empty());

  // Closing the commander asks for confirmation. The answer is queued only now, after the check
  // that the login itself asked nothing.
  prompts.Answer(Button::Yes);
  EXPECT_TRUE(commander->parentWidget()->close());
  EXPECT_EQ(closed, std::vector<std::uint8_t>{1});
}

TEST_F(LoginRoadsTest, AnInstallLoginsCommanderHasOnlyTheControlPanel) {
  loginIdText = "Install";
  LogIn(kInstallPassword, 1);
  TMdiCommander* commander = commanders[0x85];
  ASSERT_NE(commander, nullptr);
  EXPECT_EQ(commander->windowTitle().toStdString(), "Commander: undefined on CAN-ID 5");
  ASSERT_EQ(commander->SlotCount(), 1);
  EXPECT_EQ(commander->Slots()[0].Button->text().toStdString(), "&Control");
  EXPECT_TRUE(link.Log().empty());
}

// The release named in the question isn't always the controller's own: R1.4.3 asks for 1.3.9,
// while R1.3.2 asks for 1.3.2. The last three cases queue no answers and expect no question.
TEST_F(LoginRoadsTest, AReleaseThatWantsAnotherPcReleaseAsksFirst) {
  const struct {
    std::string version;
    std::vector<Button> answers;
    std::vector<std::string> questions;
    bool opens;
  } cases[] = {
      {"R1.4.3", {Button::No}, {"Warning: Controller and PC software version are not compatible. Use Corvak-Dalu "
                                "Release 1.3.9 or reinstall the controller's software. Do you want to continue "
                                "anyway? [Yes, No]"}, false},
      {"R1.3.2", {Button::Yes}, {"Warning: Controller and PC software version are not compatible. Use Corvak-Dalu "
                                 "Release 1.3.2 or reinstall the controller's software. Do you want to continue "
                                 "anyway? [Yes, No]"}, true},
      {"R1.3.12", {}, {}, true},
      {"R1.4.9", {}, {}, true},
      {"R2.0.1", {}, {}, true},
  };
  // The model of an earlier login on another controller.
  LogIn(kUserPassword, 1);
  // This model stays alive through the loop because its commander, at 0x85, is left open. A login
  // refused with No must leave childParams pointing to it.
  TDeviceServices* const earlier = childParams.Services;
  ASSERT_NE(earlier, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    link.PutText(0x00200100, c.version);
    // A fresh set of prompts per case, so Events() holds only the questions of this version.
    forms::ScriptedPrompts boxes;
    for (const Button answer : c.answers) boxes.Answer(answer);
    LogIn(kUserPassword);
    EXPECT_EQ(boxes.Events(), c.questions);
    EXPECT_EQ(commanders[1] != nullptr, c.opens);
    EXPECT_EQ(childParams.Services, c.opens ? commanders[1]->Services() : earlier);
    // Frees place 1, otherwise the next case would meet the "already logged in" message instead of
    // the version check.
    delete std::exchange(commanders[1], nullptr);
    if (!c.opens) continue;
    // childParams still points to the model of the commander just deleted, so the earlier one is
    // put back for the next case to compare with. A refused login never changed it.
    childParams.Services = earlier;
  }
}

// The second login passes the password check, but its model is dropped: the first commander and
// its model stay in place and the window is brought to the front. Index 133 is 0x85.
TEST_F(LoginRoadsTest, ASecondLoginOnTheSameDeviceRaisesItsCommander) {
  const struct {
    int device;
    std::uint8_t index;
    std::string message;
  } cases[] = {{0, 1, "You are already logged in on COM1!"}, {1, 133, "You are already logged in on CAN-ID 5!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    LogIn(kUserPassword, c.device);
    QPointer<TMdiCommander> first = commanders[c.index];
    ASSERT_FALSE(first.isNull());
    TDeviceServices* const firstModel = childParams.Services;
    // Minimized first, so that raising the window has a visible effect to check.
    first->parentWidget()->showMinimized();
    forms::ScriptedPrompts boxes;
    boxes.Answer(Button::Ok);
    LogIn(kUserPassword, c.device);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(commanders[c.index], first.data());
    EXPECT_EQ(childParams.Services, firstModel);
    EXPECT_FALSE(first->parentWidget()->isMinimized());
    EXPECT_EQ(area.activeSubWindow(), first->parentWidget());
    EXPECT_TRUE(loginItemEnabled);
  }
  // Windows given to deleteLater stay in the area's list until the event is delivered, and no
  // event loop runs here. Flushing them makes the count of 2, one per device, reliable.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(area.subWindowList().size(), 2);
}

// Both ways out are tried on one fixture: a cancelled dialog, then an exception that passes
// through LoginClick. Either way the item is enabled again, and the failed login leaves neither a
// commander nor a model behind.
TEST_F(LoginRoadsTest, TheLoginItemComesBackAfterACancelOrAnError) {
  view.passes = {Cancel()};
  roads.LoginClick();
  EXPECT_TRUE(loginItemEnabled);
  // The version is read once the login has passed.
  link.FailAt(0x00200100);
  view.passes = {Ok("User", kUserPassword)};
  EXPECT_THROW(roads.LoginClick(), rtl::Exception);
  EXPECT_TRUE(loginItemEnabled);
  EXPECT_EQ(loginItemDuringLogin, (std::vector<bool>{false, false}));
  EXPECT_EQ(commanders[1], nullptr);
  EXPECT_EQ(childParams.Services, nullptr);
}

// The ID in the dialog comes from the launch, not from loginIdText, which is still "User" here.
// The login only picks the device: no commander opens and childParams stays empty.
TEST_F(LoginRoadsTest, APackageLaunchLogsInWithItsIdAndRunsTheInstallerForThatDevice) {
  view.passes = {{std::nullopt, kInstallPassword, true, 1}};
  roads.RunPackage(kInstallLaunch);
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(view.shown.front().userId, "Install");
  EXPECT_EQ(installs[0].deviceIndex, 0x85);
  // The item is off while the installer runs and on again once RunPackage returns.
  EXPECT_FALSE(installs[0].itemEnabled);
  EXPECT_EQ(installs[0].dialog.title, "Choose package to install");
  EXPECT_EQ(installs[0].dialog.filter, "Installation Package (*.ipk)|*.ipk");
  EXPECT_EQ(installs[0].dialog.defaultExt, "IPK");
  EXPECT_TRUE(installItemEnabled);
  EXPECT_EQ(commanders[0x85], nullptr);
  EXPECT_EQ(childParams.Services, nullptr);
  EXPECT_TRUE(link.Log().empty());
  EXPECT_TRUE(prompts.Events().empty());
}

// The install password is right, yet an open commander on the device blocks the installer. The
// user gets the same message and raised window as for a second login.
TEST_F(LoginRoadsTest, APackageLaunchOnADeviceWithACommanderIsRefused) {
  LogIn(kUserPassword);
  QPointer<TMdiCommander> commander = commanders[1];
  ASSERT_FALSE(commander.isNull());
  commander->parentWidget()->showMinimized();
  prompts.Answer(Button::Ok);
  view.passes = {{std::nullopt, kInstallPassword, true, 0}};
  roads.RunPackage(kInstallLaunch);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"You are already logged in on COM1!"});
  EXPECT_TRUE(installs.empty());
  EXPECT_FALSE(commander->parentWidget()->isMinimized());
  EXPECT_EQ(area.activeSubWindow(), commander->parentWidget());
  EXPECT_TRUE(installItemEnabled);
}

TEST_F(LoginRoadsTest, AnUpgradeLogsInAsUserAndACancelledLoginRunsNoInstaller) {
  view.passes = {Cancel()};
  roads.RunPackage(kInstallLaunch);
  EXPECT_TRUE(installs.empty());
  EXPECT_TRUE(installItemEnabled);

  view.passes = {{std::nullopt, kUserPassword, true, 0}};
  roads.RunPackage({"UPG", "Installation Package (*.upg)|*.upg", "Choose software upgrader", "User"});
  ASSERT_EQ(installs.size(), 1u);
  // The last show is checked, because the first belongs to the cancelled launch above.
  EXPECT_EQ(view.shown.back().userId, "User");
  EXPECT_EQ(installs[0].deviceIndex, 1);
  EXPECT_EQ(installs[0].dialog.defaultExt, "UPG");
  EXPECT_EQ(installs[0].dialog.title, "Choose software upgrader");
  EXPECT_EQ(commanders[1], nullptr);
  EXPECT_TRUE(installItemEnabled);
}

// The level sets the masks: User reads 1 and writes 2, Service 4 and 8, Developer 16 and 32. The
// match is case-sensitive, so "developer" gets the masks of User.
TEST_F(LoginRoadsTest, AnOfflineFileOpensAtTheLevelOfLoginIdText) {
  const std::string file = SavedConfiguration();
  const struct {
    std::string level;
    std::uint16_t read, write;
  } cases[] = {{"User", 1, 2}, {"Service", 4, 8}, {"Developer", 16, 32}, {"developer", 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    loginIdText = c.level;
    OpenOffline(file);
    TMdiCommander* commander = commanders[255];
    ASSERT_NE(commander, nullptr);
    EXPECT_EQ(commander->windowTitle().toStdString(), "Commander: Z100-KM offline");
    EXPECT_EQ(childParams.Services, commander->Services());
    EXPECT_EQ(childParams.Services->ReadMask(), c.read);
    EXPECT_EQ(childParams.Services->WriteMask(), c.write);
    EXPECT_EQ(childParams.FileName, file);
    // The child window is made by this click, and takes the file name that the offline open left
    // in childParams.
    commander->Slots()[0].Button->click();
    ASSERT_NE(commander->Slots()[0].Child, nullptr);
    EXPECT_EQ(commander->Slots()[0].Child->FileName(), file) << "for the inspector's caption";
    // Frees place 255, otherwise the next level would be told that it is already offline.
    delete std::exchange(commanders[255], nullptr);
  }
  EXPECT_TRUE(link.Log().empty()) << "offline, the controller is left alone";
  ASSERT_EQ(prompts.FileDialogs().size(), 4u);
  EXPECT_EQ(prompts.FileDialogs()[0].filter, "Configuration File (*.cfg)|*.cfg");
  EXPECT_EQ(prompts.Events()[0], "open: Open");
}

// The first commander stays open throughout. The expected events show the order of the checks: the
// file dialog comes first, then errors in the file, and only a valid file reaches the "already in
// offline modus" message.
TEST_F(LoginRoadsTest, ASecondOfflineFileOrAnInvalidOneOpensNothing) {
  const std::string file = SavedConfiguration();
  OpenOffline(file);
  TMdiCommander* const first = commanders[255];
  ASSERT_NE(first, nullptr);
  TDeviceServices* const firstModel = childParams.Services;

  prompts.Answer(Button::Ok);
  OpenOffline(file);
  // Without parameter 22 the configuration has no product.
  rtl::StringList description;
  description.LoadFromFile(dalu::test::ProgramDir() / "100KX04.INI");
  for (int i = 0; i < description.Count(); ++i) {
    // $16 is hexadecimal for 22. The four characters "$16," are cut off and "$17," put before the
    // rest, so the entry stays but under number 23.
    if (description[i].starts_with("$16,")) description.Set(i, "$17," + description[i].substr(4));
  }
  description.SaveToFile(dalu::test::ProgramDir() / "100KX04.INI");
  prompts.Answer(Button::Ok);
  OpenOffline(file);
  prompts.Answer(Button::Ok);
  // The file ends after two lines, so loading it runs out of input and reports the read error.
  dalu::test::WriteFile(dalu::test::ProgramDir() / "broken.cfg", "TMdiParamInspect\r\n2\r\n");
  OpenOffline((dalu::test::ProgramDir() / "broken.cfg").string());
  // No file name stands for a cancelled dialog, which leaves just the final "open: Open" with no
  // message after it.
  prompts.AnswerFile(std::nullopt);
  roads.Offline1Click();

  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"open: Open", "open: Open",
                                                        "Message: You are already in offline modus [OK]", "open: Open",
                                                        "Error: Invalid configuration file. [OK]", "open: Open",
                                                        "error beep", "Error: Read beyond end of file [OK]",
                                                        "open: Open"}));
  EXPECT_EQ(commanders[255], first);
  EXPECT_EQ(childParams.Services, firstModel);
  EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(LoginRoadsTest, AMissingApplicationDescriptionIsShownAndTheRestOpens) {
  const std::string file = SavedConfiguration();
  // Removed only after the configuration is saved, so the export still had the description and
  // only the offline open misses it.
  std::filesystem::remove(dalu::test::ProgramDir() / "KM00.INI");
  prompts.Answer(Button::Ok);
  OpenOffline(file);
  ASSERT_EQ(prompts.Texts().size(), 1u);
  EXPECT_EQ(prompts.Texts()[0],
            "KM00.INI not found! The parameter tree in this file couldn't be loaded. Only parameters not belonging to "
            "this tree can be edited.");
  ASSERT_NE(commanders[255], nullptr);
  EXPECT_EQ(childParams.Services, commanders[255]->Services());
  // The title falls back to Z100-KX, where the same file gives Z100-KM when KM00.INI is present.
  EXPECT_EQ(commanders[255]->windowTitle().toStdString(), "Commander: Z100-KX offline");
}

}  // namespace
}  // namespace dalu::shell
