/*
 * Runs the real main window on a settings file written for the test, with the link's open steps
 * and the freeing of the splash replaced by counters. The tests work through menu items found by
 * caption, the message pump and close(), and then look at the model, the MDI area and the recorded
 * prompts. Tool windows reach the MDI area through the host function set in SetUp, which has to be
 * removed before the form is destroyed. What happens later, such as start-up steps and deletions,
 * has to be pumped or delivered before it can be checked.
 */
#include "shell/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusTipEvent>

#include "platform/forms/mdi_area.h"
#include "platform/forms/message_pump.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "parameters/device_services.h"
#include "shell/abstract_mdi_child.h"
#include "shell/mdi_commander.h"
#include "shell/splash_form.h"
#include "shell/window_registry.h"
#include "tests/parameters/fake_device_link.h"
#include "tests/shell/stand_in_window.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using stand_in::TStandInForm;
using stand_in::TStandInGrid;

// The main window on a settings file of the test's own, with the link's
// open sequence and the splash as fakes; tool windows go into its MDI area.
class MainFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The form reads the file in its constructor, so it is written first. The first test expects
    // the lower-case ID as "Service" and the base, written with a dollar sign, as 0x90000.
    test::WriteFile("CORDALU.INI", "[Defaults]\r\nID=service\r\n[FlashInfo]\r\nBase=$90000\r\n");
    // The open step returns true once the counter has passed 2, that is on its third call, so a
    // finished start-up leaves openSteps at 3.
    form = std::make_unique<TMainForm>(
        TMainForm::Setup{test::ProgramDir() / "CORDALU.INI", {}, [this] { ++splashFrees; },
                         [this] { return ++openSteps > 2; }, {}});
    SetMdiHost([this](TAbstractMdiChild* window) { form->AddMdiChild(window); });
    form->show();
  }
  void TearDown() override {
    // The host lambda goes through form, so it is removed while the form still exists.
    SetMdiHost(nullptr);
    form.reset();
  }

  // The idle steps need a running message loop, so the sequence moves on only while this pumps.
  // The result is false if Running is not reached in the given time.
  bool StartedUp() {
    return forms::PumpFor([this] { return form->Model().IdleState() == TMainFormModel::IdleStates::Running; },
                          10'000);
  }

  // The menu items by their captions, "&File/&Close" and the like.
  QAction* Item(const std::string& path) {
    for (QAction* menu : form->menuBar()->actions()) {
      for (QAction* item : menu->menu()->actions())
        if (menu->text().toStdString() + "/" + item->text().toStdString() == path) return item;
    }
    return nullptr;
  }
  // The flags come in the fixed order of the five paths, so the tests can compare them with a
  // vector of five equal values.
  std::vector<bool> ChildItemsEnabled() {
    std::vector<bool> enabled;
    for (const char* path : {"&File/&Close", "&Window/&Cascade", "&Window/&Tile", "&Window/&Arrange Icons",
                             "&Window/&Minimize All"})
      enabled.push_back(Item(path)->isEnabled());
    return enabled;
  }

  int splashFrees = 0;
  int openSteps = 0;
  // Declared after the counters, which its setup lambdas increment, so that it would also be
  // destroyed before them.
  std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormTest, TakesTheSettingsCaptionAndPlaceAtCreation) {
  EXPECT_EQ(form->windowTitle().toStdString(), "Corvak-Dalu R1.3.12");
  EXPECT_EQ(form->Model().LoginIdText, "Service");
  EXPECT_EQ(form->Model().FlashBase, 0x90000);
  EXPECT_EQ(form->OpenDialog.filter, "Configuration File (*.cfg)|*.cfg");
  EXPECT_EQ(form->OpenDialog.title, "Open");
}

TEST_F(MainFormTest, TheMenusCarryTheirCaptionsHintsAndShortcuts) {
  // An empty hint or shortcut is checked too: it states that the item has none.
  struct Case {
    const char* path;
    const char* hint;
    const char* shortcut;
  };
  const Case cases[] = {
      {"&File/&Login...", "Login on device", "Ctrl+L"},
      {"&File/&Offline Edit...", "Edit a configuration offline", "Ctrl+O"},
      {"&File/&Close", "Close current file", ""},
      {"&File/E&xit", "Exit the application", "Alt+X"},
      {"&Special/&Install Package", "", ""},
      {"&Special/Software &Upgrade", "", ""},
      {"&Special/&Create Grid", "", ""},
      {"&Special/&Show Server", "", ""},
      {"&Special/&Hide Server", "", ""},
      {"&Window/&Cascade", "Arrange windows to overlap", ""},
      {"&Window/&Tile", "Arrange windows without overlap", ""},
      {"&Window/&Arrange Icons", "Arrange window icons at bottom of main window", ""},
      {"&Window/&Minimize All", "Minimize all windows", ""},
      {"&Help/&About", "", ""},
  };
  for (const Case& c : cases) {
    QAction* item = Item(c.path);
    // Stops the test at a caption that is not found, since the lines below go through the pointer.
    ASSERT_NE(item, nullptr) << c.path;
    EXPECT_EQ(item->statusTip().toStdString(), c.hint) << c.path;
    EXPECT_EQ(item->shortcut().toString().toStdString(), c.shortcut) << c.path;
  }
  std::vector<std::string> menus;
  // A menu's own hint is read from its action in the menu bar; Special has none.
  for (QAction* menu : form->menuBar()->actions())
    menus.push_back(menu->text().toStdString() + ": " + menu->statusTip().toStdString());
  EXPECT_EQ(menus, (std::vector<std::string>{"&File: File related commands", "&Special: ",
                                             "&Window: Window related commands such as Tile and Cascade",
                                             "&Help: Help topics"}));
}

TEST_F(MainFormTest, AHintShowsInTheStatusLine) {
  QStatusTipEvent tip("Login on device");
  QApplication::sendEvent(form.get(), &tip);
  EXPECT_EQ(form->StatusLine().toStdString(), "Login on device");
  // An empty tip has to clear the line, or the last hint would stay there.
  QStatusTipEvent none("");
  QApplication::sendEvent(form.get(), &none);
  EXPECT_EQ(form->StatusLine().toStdString(), "");
}

TEST_F(MainFormTest, TheStartUpFreesTheSplashOnceAndMaximises) {
  ASSERT_TRUE(StartedUp());
  EXPECT_EQ(openSteps, 3);
  EXPECT_EQ(splashFrees, 1);
  // The window may report itself maximised only some time after the model is Running, so this
  // waits for it and leaves the verdict to the next line.
  forms::PumpFor([this] { return form->isMaximized(); }, 5'000);
  EXPECT_TRUE(form->isMaximized());
  // With the sequence over, the idle handling must have switched itself off.
  EXPECT_FALSE(form->Idle().Active());
  test::SaveScreenshot(*form, "main_window");
}

// A settings check that raises at creation: the error is shown, the splash
// goes, and the start-up still runs to its end, freeing the splash only once.
TEST(MainFormCreation, AnErrorWhileReadingTheSettingsStillStartsUp) {
  test::WriteFile("CORDALU.INI", "[Defaults]\r\nID=Otto\r\n");
  // The check throws inside the form's constructor, so the prompts, their answer and the splash
  // must all be in place before the form is created.
  forms::ScriptedPrompts prompts;
  prompts.Answer(forms::Button::Ok);
  TSplashHolder splash;
  splash.ShowSplash();
  QPointer<TSplashForm> splashForm = splash.Form();
  int frees = 0;
  TMainForm form(TMainForm::Setup{test::ProgramDir() / "CORDALU.INI",
                                  [](const std::string&) -> bool { throw rtl::Exception("no access code"); },
                                  [&] {
                                    // The hook is called twice, once after the error and once at
                                    // the end of the start-up. By the second call the holder has
                                    // already let go of its splash, which the check of Form()
                                    // after the constructor shows.
                                    ++frees;
                                    splash.FreeSplash();
                                  },
                                  [] { return true; }, {}});
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: no access code [OK]"}));
  EXPECT_EQ(splash.Form(), nullptr);
  EXPECT_TRUE(forms::PumpFor([&] { return form.Model().IdleState() == TMainFormModel::IdleStates::Running; }, 10'000));
  EXPECT_EQ(frees, 2);
  // The holder forgets the splash at once, but the form itself is deleted later, so the deletion
  // is delivered before splashForm is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splashForm.isNull());
  EXPECT_EQ(form.windowTitle().toStdString(), "Corvak-Dalu R1.3.12");
}

TEST_F(MainFormTest, CloseAndWindowItemsFollowTheNumberOfChildren) {
  EXPECT_EQ(ChildItemsEnabled(), std::vector<bool>(5, false));
  // CreateMdiChild hands the new window to the host function, which puts it into the form's MDI
  // area. The QPointer lets the test see it being freed.
  QPointer<TStandInForm> window = CreateMdiChild<TStandInForm>(nullptr, {});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ChildItemsEnabled(), std::vector<bool>(5, true));
  EXPECT_EQ(forms::MdiChildCount(form->MdiArea()), 1);
  Item("&File/&Close")->trigger();
  // Neither the deletion nor the disabling of the items has to be finished when the trigger
  // returns, so the pump waits for both together.
  forms::PumpFor([&] { return window.isNull() && !Item("&File/&Close")->isEnabled(); }, 5'000);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(ChildItemsEnabled(), std::vector<bool>(5, false));
}

TEST_F(MainFormTest, CreateGridMakesTheRegisteredGridWithTheMainWindowsParameters) {
  std::vector<std::string> created;
  // The callback is set on the model's own ChildParams, so its being called proves that the menu
  // command passed those on and not a fresh set.
  form->Model().ChildParams.OnCreated = [&](const std::string& name, TAbstractMdiChild*) { created.push_back(name); };
  TWindowRegistry::Global().Register(TStandInGrid::kClassName, [](QWidget* owner, const TMdiChildParams& params) {
    return static_cast<TAbstractMdiChild*>(new TStandInGrid(owner, params));
  });
  Item("&Special/&Create Grid")->trigger();
  EXPECT_EQ(created, std::vector<std::string>{"TMdiGridForm"});
  const auto children = forms::MdiChildren(form->MdiArea());
  ASSERT_EQ(children.size(), 1u);
  EXPECT_NE(dynamic_cast<TStandInGrid*>(children[0].data()), nullptr);

  TAbstractMdiChild* other = nullptr;
  // For this name the main window returns false and leaves the out parameter null. For the grid it
  // returns true even when the class is missing, as the next test shows.
  EXPECT_FALSE(form->CreateChildByName("TMdiOsciForm", other));
  EXPECT_EQ(other, nullptr);
}

TEST_F(MainFormTest, CreateGridWithoutTheGridLibraryShowsWhatIsMissing) {
  // The registry is shared by the whole process, so it is copied here and put back straight after
  // the call; later tests would otherwise find no window classes.
  TWindowRegistry registryBefore = TWindowRegistry::Global();
  TWindowRegistry::Global() = TWindowRegistry();
  forms::ScriptedPrompts prompts;
  prompts.Answer(forms::Button::Ok);
  TAbstractMdiChild* window = nullptr;
  // The result is true although no window was made, so it cannot be read as success; the out
  // parameter tells that. The error has been shown to the user by then.
  EXPECT_TRUE(form->CreateChildByName("TMdiGridForm", window));
  TWindowRegistry::Global() = registryBefore;
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: Window class not found: TMdiGridForm [OK]"}));
}

TEST_F(MainFormTest, ThePackageCommandsPrepareTheirLaunch) {
  // Both commands fill the same four fields of the model, so the second trigger below also shows
  // that nothing of the first is left behind.
  Item("&Special/&Install Package")->trigger();
  const TMainFormModel& model = form->Model();
  EXPECT_EQ(std::vector<std::string>({model.PackageExtension, model.PackageFilter, model.PackageTitle,
                                      model.PackageLoginId}),
            (std::vector<std::string>{"IPK", "Installation Package (*.ipk)|*.ipk", "Choose package to install",
                                      "Install"}));
  Item("&Special/Software &Upgrade")->trigger();
  EXPECT_EQ(std::vector<std::string>({model.PackageExtension, model.PackageFilter, model.PackageTitle,
                                      model.PackageLoginId}),
            (std::vector<std::string>{"UPG", "Installation Package (*.upg)|*.upg", "Choose software upgrader",
                                      "User"}));
}

TEST_F(MainFormTest, ClosingAsksEveryWindowAndOneRefusalKeepsAllOpen) {
  QPointer<TStandInForm> first = CreateMdiChild<TStandInForm>(nullptr, {});
  QPointer<TStandInForm> second = CreateMdiChild<TStandInForm>(nullptr, {});
  // The windows are asked in the order of their creation and the first refusal ends the round.
  // That is why the second window has no question yet and both are still open.
  first->agreeToClose = false;
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(first->closeQuestions, 1);
  EXPECT_EQ(second->closeQuestions, 0);
  EXPECT_EQ(forms::MdiChildCount(form->MdiArea()), 2);
  first->agreeToClose = true;
  // Now the round passes the first window and reaches the second, whose count goes from 0 to 1.
  EXPECT_TRUE(form->close());
  EXPECT_EQ(second->closeQuestions, 1);
}

// An INSTALL login's commander on COM1 with its control panel open.
TEST_F(MainFormTest, ClosingAsksTheCommanderWhichAsksItsToolsOnceAndNoKeepsTheProgramRunning) {
  // The commander makes its tools through the registry, so the class behind its single slot must
  // be registered before CreateChild is called.
  TWindowRegistry::Global().Register("TMdiDevUser", [](QWidget* owner, const TMdiChildParams& params) {
    return static_cast<TAbstractMdiChild*>(new TStandInForm(owner, params));
  });
  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services(link);
  services.SetPortOpen(1);
  QPointer<TMdiCommander> commander = CreateMdiChild<TMdiCommander>(nullptr, {&services, {}, {}});
  ASSERT_NE(commander, nullptr);
  ASSERT_EQ(commander->SlotCount(), 1);
  commander->CreateChild(commander->Slots()[0].Button);
  QPointer<TStandInForm> tool = dynamic_cast<TStandInForm*>(commander->Slots()[0].Child.data());
  ASSERT_NE(tool, nullptr);

  forms::ScriptedPrompts prompts;
  prompts.Answer(forms::Button::No);
  // The commander asks its own question before it turns to its tools, so a No leaves the tool
  // unasked and the main window open.
  EXPECT_FALSE(form->close());
  EXPECT_EQ(tool->closeQuestions, 0);
  prompts.Answer(forms::Button::Yes);
  EXPECT_TRUE(form->close());
  // The tool is asked once in the whole close, by way of its commander and not a second time by
  // the main window.
  EXPECT_EQ(tool->closeQuestions, 1);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>(2, "Logoff and close all tools on COM1?")));
  // The commander was given the address of services, a local of this test, while the form lives on
  // until TearDown. Delivering the deletions here makes sure that the commander goes first.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(commander.isNull());
  EXPECT_TRUE(tool.isNull());
}

TEST_F(MainFormTest, ShowServerWithoutADeviceInterfaceDoesNothing) {
  // No answer is queued, because without a login neither command may show anything; the empty
  // event list covers messages and beeps alike.
  forms::ScriptedPrompts prompts;
  Item("&Special/&Show Server")->trigger();
  Item("&Special/&Hide Server")->trigger();
  EXPECT_TRUE(prompts.Events().empty());
}

}  // namespace
}  // namespace dalu::shell
