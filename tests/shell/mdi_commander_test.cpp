// The command bar of a controller with stand-in tool windows under the
// tool classes' names, over models of a fake controller: online with its
// parameter tree, an INSTALL login without one, and the offline file.

#include "shell/mdi_commander.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "parameters/configuration_exchange.h"
#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "shell/window_registry.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using forms::Button;
using parameters::TDeviceServices;
using parameters::test::FakeDeviceLink;

// What the stand-in tool windows do; the test sets it per class name.
struct ToolBehaviour {
  std::set<std::string> failing;   // set-up raises
  std::set<std::string> refusing;  // close question answers no
  std::vector<std::string> closeQuestions;
  // Gets a class name once the window's set-up has succeeded, so a window listed in failing never
  // appears here.
  std::vector<std::string> created;
  // Runs at the start of construction, before the failing check, so a test can look at the
  // commander while a tool is half made.
  std::function<void(const std::string&)> onConstruct;
};

ToolBehaviour& Tools() {
  static ToolBehaviour behaviour;
  return behaviour;
}

class StandInTool : public TAbstractMdiChild {
public:
  StandInTool(QWidget* owner, const TMdiChildParams& params, std::string className)
      : TAbstractMdiChild(owner, params), className_(std::move(className)) {
    // The order of these steps matters: the hook sees a construction that is about to fail, and
    // the exception leaves the constructor before the name is recorded as created.
    if (Tools().onConstruct) Tools().onConstruct(className_);
    if (Tools().failing.count(className_) > 0) throw rtl::Exception("set-up failed");
    Tools().created.push_back(className_);
    resize(200, 80);
  }
  std::string ClassName() const override { return className_; }

protected:
  // Notes the question before answering it, so a tool that refuses is listed in closeQuestions
  // too.
  bool FormCloseQuery() override {
    Tools().closeQuestions.push_back(className_);
    return Tools().refusing.count(className_) == 0;
  }

private:
  std::string className_;
};

// TMdiOsciForm stays unregistered: its button shows what a class that the
// registry lacks does.
void RegisterStandIns() {
  for (const char* name : {"TMdiParamInspect", "TMdiCurveForm", "TMdiDevUser", "TMdiErrorForm"}) {
    // The lambda keeps a copy of the pointer, which stays valid after the loop because it points
    // to a string literal. The same name becomes the window's ClassName(), so registry key and
    // window agree.
    TWindowRegistry::Global().Register(name, [name](QWidget* owner, const TMdiChildParams& params) {
      return new StandInTool(owner, params, name);
    });
  }
}

enum class Login { Online, Install, Offline };

class MdiCommanderTest : public ::testing::Test {
protected:
  // Prepares what the later steps need: default tool behaviour, registered classes, the
  // description files and memory image a model is opened from, and a host that puts each new
  // window into the visible area.
  MdiCommanderTest() {
    Tools() = {};
    RegisterStandIns();
    parameters::test::CopyDescriptions({"100KX04.INI", "KM00.INI"});
    link.LoadMemoryImage(parameters::test::Fixture("descriptions/100KX04.mem"));
    area.resize(900, 500);
    area.show();
    SetMdiHost([this](TAbstractMdiChild* window) {
      area.addSubWindow(window);
      window->show();
    });
  }
  ~MdiCommanderTest() override {
    // The host lambda captures this, so it is removed before the fixture goes. The commander is
    // deleted here, while the models and the logoffs list still exist, as members are destroyed
    // after this body. If a test has already freed it, the QPointer is null and delete does
    // nothing.
    SetMdiHost(nullptr);
    delete commander.data();
  }

  // A fresh model of the fake controller for each login.
  TDeviceServices& Model(Login login, std::uint8_t port) {
    // The vector holds pointers, so the reference stays valid when a later emplace_back makes the
    // vector grow.
    TDeviceServices& model = *models.emplace_back(std::make_unique<TDeviceServices>(link));
    switch (login) {
      case Login::Online:
        model.OpenDevice(port);
        break;
      case Login::Install:
        // Marks the port as open without opening the device, so the model has no product name and
        // the captions read "undefined".
        model.SetPortOpen(port);
        break;
      // Needs two models: one opened on port 1 and exported to a file, and a second one filled
      // from that file, which is returned. The port argument is not used here.
      case Login::Offline: {
        model.OpenDevice(1);
        const auto path = test::ProgramDir() / "offline.cfg";
        parameters::ExportConfiguration(model, path, 0, 0, 0);
        parameters::TConfigReader file = parameters::TConfigReader::FromFile(path);
        file.NextLine();
        TDeviceServices& offline = *models.emplace_back(std::make_unique<TDeviceServices>(link));
        offline.OpenFile("Service", file);
        return offline;
      }
    }
    return model;
  }

  // Puts a new commander over a new model. The commander member is overwritten, so a test that
  // opens a second bar deletes the first one beforehand.
  TMdiCommander& Open(Login login, std::uint8_t port = 1) {
    TMdiChildParams params;
    params.Services = &Model(login, port);
    commander = CreateMdiChild<TMdiCommander>(nullptr, params);
    // This can't be an ASSERT, because the fatal gtest checks return without a value and so need a
    // void function.
    EXPECT_NE(commander, nullptr);
    commander->SetOnLogoff([this](std::uint8_t index) { logoffs.push_back(index); });
    return *commander;
  }

  QToolButton& ButtonOf(const std::string& className) {
    // Searches by class name because a tool's slot index depends on the login. The null check
    // skips slots without a button, and the exception below ends the test instead of returning a
    // bad reference.
    for (const auto& slot : commander->Slots())
      if (slot.Button != nullptr && slot.ClassName == className) return *slot.Button;
    throw rtl::Exception("no button for " + className);
  }
  // Null means either that the tool is not open or that this login has no slot for it.
  TAbstractMdiChild* ChildOf(const std::string& className) {
    for (const auto& slot : commander->Slots())
      if (slot.ClassName == className) return slot.Child;
    return nullptr;
  }
  // The user closes a window with its frame's close button.
  static bool CloseFrame(QWidget& window) { return window.parentWidget()->close(); }
  // Qt deletes such windows through posted DeferredDelete events, which wait for an event loop
  // that these tests don't run. Sending them here makes the deletion happen at a known point.
  static void FreeClosedWindows() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  FakeDeviceLink link;
  // Declared before area and so destroyed after it: windows that the area still owns never lose
  // their model first.
  std::vector<std::unique_ptr<TDeviceServices>> models;
  QMdiArea area;
  QPointer<TMdiCommander> commander;
  std::vector<std::uint8_t> logoffs;
};

// The expected look of one button. The object name is "New" plus the class name of the tool it
// opens.
struct ButtonRow {
  std::string name, caption, hint;
  char hotKey;
};

TEST_F(MdiCommanderTest, ButtonsCaptionsAndSizesFollowTheLogin) {
  // Listed in slot order, which is also the order of the buttons from left to right.
  const std::vector<ButtonRow> online{{"NewTMdiDevUser", "&Control", "Control Panel", 'C'},
                                      {"NewTMdiParamInspect", "&Para", "Parameter Inspector", 'P'},
                                      {"NewTMdiCurveForm", "C&urve", "Curve Inspector", 'U'},
                                      {"NewTMdiOsciForm", "&Osci", "Oscilloscope", 'O'},
                                      {"NewTMdiErrorForm", "&Error", "Error Inspector", 'E'}};
  // Port 255 only marks the offline case for the Offline() check below, as Model() ignores it
  // there. Offline the curve button keeps the caption "C&urve" although its hot key is I, so the
  // key can't be derived from the caption.
  const struct {
    Login login;
    std::uint8_t port;
    std::string caption;
    std::vector<ButtonRow> buttons;
    std::string firstToolCaption;
    std::string screenshot;
  } cases[] = {
      {Login::Online, 1, "Commander: Z100-KX on COM1", online, "Control Panel: Z100-KX on COM1", "commander_online"},
      {Login::Install, 2, "Commander: undefined on COM2", {online[0]}, "Control Panel: undefined on COM2",
       "commander_install"},
      {Login::Offline, 255, "Commander: Z100-KM offline",
       {{"NewTMdiParamInspect", "&Para", "Parameter Inspector", 'P'},
        {"NewTMdiCurveForm", "C&urve", "Curve Inspector", 'I'},
        {"NewTMdiOsciForm", "&Osci", "Oscilloscope", 'O'}},
       "Parameter Inspector: Z100-KM offline", "commander_offline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    TMdiCommander& bar = Open(c.login, c.port);
    EXPECT_EQ(bar.windowTitle().toStdString(), c.caption);
    EXPECT_EQ(bar.Offline(), c.port == 255);
    ASSERT_EQ(bar.SlotCount(), static_cast<int>(c.buttons.size()));
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      const TMdiCommander::Slot& slot = bar.Slots()[i];
      EXPECT_EQ(slot.Button->objectName().toStdString(), c.buttons[i].name);
      EXPECT_EQ(slot.Button->text().toStdString(), c.buttons[i].caption);
      EXPECT_EQ(slot.Button->toolTip().toStdString(), c.buttons[i].hint);
      EXPECT_EQ(slot.Hint, c.buttons[i].hint);
      EXPECT_EQ(slot.HotKey, c.buttons[i].hotKey);
      EXPECT_EQ(slot.ClassName, c.buttons[i].name.substr(3));
      // Buttons are 61 wide with a gap of 3, which gives a step of 64: the third one (i = 2)
      // starts at 4 + 128 = 132.
      EXPECT_EQ(slot.Button->geometry(), QRect(4 + 64 * static_cast<int>(i), 4, 61, 21));
    }
    // The slot array goes on past SlotCount(), and the first unused entry has no button.
    EXPECT_EQ(bar.Slots()[c.buttons.size()].Button, nullptr);

    const QRect panel = bar.Toolspanel().geometry();
    // Five buttons give 4 + 64 * 4 + 61 + 4 = 325, a single one 69. The height is the button's 21
    // with a margin of 4 above and below.
    EXPECT_EQ(panel.size(), QSize(4 + 64 * (static_cast<int>(c.buttons.size()) - 1) + 61 + 4, 29));
    EXPECT_EQ(bar.height(), panel.height() + 2 * panel.top());
    const int captionWidth = bar.fontMetrics().horizontalAdvance(bar.windowTitle());
    // A short panel would cut off the caption, so the bar then takes its width from the caption
    // plus 75 and centres the panel. QRect::right() is left + width - 1, hence the extra - 1 in
    // the right-hand gap, and an odd remainder allows a difference of one pixel.
    if (panel.width() + 2 * panel.top() < captionWidth + 75) {
      EXPECT_EQ(bar.width(), captionWidth + 75);
      EXPECT_LE(std::abs(panel.left() - (bar.width() - panel.right() - 1)), 1) << "centred";
    } else {
      EXPECT_EQ(bar.width(), panel.width() + 2 * panel.left());
    }
    EXPECT_TRUE(std::filesystem::exists(test::SaveScreenshot(*bar.parentWidget(), c.screenshot)));

    bar.Slots()[0].Button->click();
    ASSERT_NE(bar.Slots()[0].Child, nullptr);
    EXPECT_EQ(bar.Slots()[0].Child->windowTitle().toStdString(), c.firstToolCaption);
    EXPECT_EQ(bar.Slots()[0].Child->Services(), bar.Services());
    // Removes this bar before the next round's Open() overwrites the pointer to it.
    delete commander.data();
  }
}

TEST_F(MdiCommanderTest, HotKeysOpenTheirToolsWithoutRegardToCase) {
  TMdiCommander& bar = Open(Login::Online);
  QTest::keyClick(&bar, 'u');
  EXPECT_NE(ChildOf("TMdiCurveForm"), nullptr);
  QTest::keyClick(&bar, 'e', Qt::ShiftModifier);
  EXPECT_NE(ChildOf("TMdiErrorForm"), nullptr);
  // Online no tool has the key i, so the list of created windows must still hold just the two
  // above.
  QTest::keyClick(&bar, 'i');
  EXPECT_EQ(Tools().created, (std::vector<std::string>{"TMdiCurveForm", "TMdiErrorForm"}));
  delete commander.data();

  Open(Login::Offline);
  QTest::keyClick(commander.data(), 'u');
  EXPECT_EQ(ChildOf("TMdiCurveForm"), nullptr) << "offline the curve inspector's key is i";
  QTest::keyClick(commander.data(), 'i');
  EXPECT_NE(ChildOf("TMdiCurveForm"), nullptr);
}

TEST_F(MdiCommanderTest, CanNodeFiveIsNamedCanId5Everywhere) {
  forms::ScriptedPrompts prompts;
  // Port 133 is 0x85, which is 5 with the bit 0x80 set, and it is shown as CAN-ID 5 instead of a
  // COM port. The tool's caption drops the "on" that it has before a COM name.
  TMdiCommander& bar = Open(Login::Online, 133);
  EXPECT_EQ(bar.windowTitle().toStdString(), "Commander: Z100-KX on CAN-ID 5");
  ButtonOf("TMdiParamInspect").click();
  EXPECT_EQ(ChildOf("TMdiParamInspect")->windowTitle().toStdString(), "Parameter Inspector: Z100-KX CAN-ID 5");
  prompts.Answer(Button::No);
  EXPECT_FALSE(CloseFrame(bar));
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"Warning: Logoff and close all tools on CAN-ID 5? [Yes, No]"}));
}

TEST_F(MdiCommanderTest, AnOpenToolIsRaisedInsteadOfOpenedAgain) {
  Open(Login::Online);
  QToolButton& para = ButtonOf("TMdiParamInspect");
  std::vector<bool> enabledWhileCreating;
  // Samples the inspector's button during each construction: disabled while its own tool is being
  // made, enabled while the control panel is. The last click creates nothing, so there are two
  // samples and not three.
  Tools().onConstruct = [&](const std::string&) { enabledWhileCreating.push_back(para.isEnabled()); };
  para.click();
  TAbstractMdiChild* inspector = ChildOf("TMdiParamInspect");
  ASSERT_NE(inspector, nullptr);
  EXPECT_TRUE(para.isEnabled());
  ButtonOf("TMdiDevUser").click();
  // Minimized and no longer the newest window, so the next click has to both restore and activate
  // it for the checks to pass.
  inspector->parentWidget()->showMinimized();

  para.click();
  EXPECT_EQ(Tools().created, (std::vector<std::string>{"TMdiParamInspect", "TMdiDevUser"}));
  EXPECT_EQ(enabledWhileCreating, (std::vector<bool>{false, true}));
  EXPECT_FALSE(inspector->parentWidget()->isMinimized());
  EXPECT_EQ(area.activeSubWindow(), inspector->parentWidget());
}

TEST_F(MdiCommanderTest, YesClosesEveryToolAfterItsOwnQuestionInSlotOrderAndLogsOff) {
  forms::ScriptedPrompts prompts;
  TMdiCommander& bar = Open(Login::Online, 3);
  // Opened in an order other than that of the slots, so the expected order of the close questions
  // can't come from the order of opening.
  for (const char* name : {"TMdiErrorForm", "TMdiDevUser", "TMdiParamInspect"}) ButtonOf(name).click();
  // These pointers become null when the windows are deleted, which the checks after
  // FreeClosedWindows() rely on.
  QPointer<TAbstractMdiChild> tools[] = {ChildOf("TMdiDevUser"), ChildOf("TMdiParamInspect"), ChildOf("TMdiErrorForm")};
  prompts.Answer(Button::Yes);
  EXPECT_TRUE(CloseFrame(bar));
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Logoff and close all tools on COM3?"}));
  EXPECT_EQ(Tools().closeQuestions, (std::vector<std::string>{"TMdiDevUser", "TMdiParamInspect", "TMdiErrorForm"}))
      << "each asked once, in slot order";
  EXPECT_EQ(logoffs, (std::vector<std::uint8_t>{3}));
  FreeClosedWindows();
  EXPECT_TRUE(commander.isNull());
  for (const auto& tool : tools) EXPECT_TRUE(tool.isNull());
  EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(MdiCommanderTest, NoABusyToolOrARefusingToolKeepsEverythingOpen) {
  forms::ScriptedPrompts prompts;
  TMdiCommander& bar = Open(Login::Online);
  for (const char* name : {"TMdiDevUser", "TMdiParamInspect", "TMdiErrorForm"}) ButtonOf(name).click();

  {
    // The guard keeps the tool busy until the end of this block. No answer is scripted yet, as the
    // bar must refuse without asking.
    auto busy = ChildOf("TMdiErrorForm")->BusyGuard();
    EXPECT_FALSE(CloseFrame(bar));
  }
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"beep"})) << "refused with the beep only";

  prompts.Answer(Button::No);
  EXPECT_FALSE(CloseFrame(bar));
  EXPECT_TRUE(Tools().closeQuestions.empty());

  Tools().refusing = {"TMdiParamInspect"};
  prompts.Answer(Button::Yes);
  EXPECT_FALSE(CloseFrame(bar));
  // The first tool agrees, the second refuses and the third is no longer asked. The first one must
  // stay open all the same, so no tool may be closed until all of them have agreed.
  EXPECT_EQ(Tools().closeQuestions, (std::vector<std::string>{"TMdiDevUser", "TMdiParamInspect"}));
  // Carries out pending deletions first, otherwise a window that was wrongly closed could still
  // look open in the checks below.
  FreeClosedWindows();
  ASSERT_FALSE(commander.isNull());
  for (const char* name : {"TMdiDevUser", "TMdiParamInspect", "TMdiErrorForm"}) {
    EXPECT_NE(ChildOf(name), nullptr) << name;
    EXPECT_TRUE(ButtonOf(name).isEnabled()) << name;
  }
  EXPECT_TRUE(logoffs.empty());
}

TEST_F(MdiCommanderTest, AToolThatFailsOrIsMissingGivesItsButtonBack) {
  forms::ScriptedPrompts prompts;
  TMdiCommander& bar = Open(Login::Online);
  // Two ways to fail: a constructor that throws, started by a click, and a class without a
  // registration, started by its hot key. Both end in an error box, which takes one scripted OK.
  Tools().failing = {"TMdiParamInspect"};
  prompts.Answer(Button::Ok);
  ButtonOf("TMdiParamInspect").click();
  prompts.Answer(Button::Ok);
  QTest::keyClick(&bar, 'o');
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: set-up failed [OK]", "error beep",
                                                        "Error: Window class not found: TMdiOsciForm [OK]"}));
  for (const char* name : {"TMdiParamInspect", "TMdiOsciForm"}) {
    EXPECT_EQ(ChildOf(name), nullptr) << name;
    EXPECT_TRUE(ButtonOf(name).isEnabled()) << name;
  }
  FreeClosedWindows();
  EXPECT_EQ(area.subWindowList().size(), 1) << "only the commander";

  Tools().failing.clear();
  ButtonOf("TMdiParamInspect").click();
  EXPECT_NE(ChildOf("TMdiParamInspect"), nullptr);
}

TEST_F(MdiCommanderTest, AToolClosedByItselfFreesItsSlot) {
  Open(Login::Online);
  ButtonOf("TMdiCurveForm").click();
  TAbstractMdiChild* curves = ChildOf("TMdiCurveForm");
  ASSERT_NE(curves, nullptr);
  EXPECT_TRUE(CloseFrame(*curves));
  // The slot is already empty here, before the closed window has been deleted.
  EXPECT_EQ(ChildOf("TMdiCurveForm"), nullptr);
  EXPECT_EQ(Tools().closeQuestions, (std::vector<std::string>{"TMdiCurveForm"}));
  FreeClosedWindows();
  ButtonOf("TMdiCurveForm").click();
  EXPECT_NE(ChildOf("TMdiCurveForm"), nullptr);
  EXPECT_EQ(Tools().created.size(), 2u);
}

TEST_F(MdiCommanderTest, KeepsOnlyItsOwnModel) {
  TMdiCommander& bar = Open(Login::Online);
  // A model other than the one the commander was opened with is refused, even though it uses the
  // same link.
  EXPECT_THROW(bar.AdoptServices(std::make_unique<TDeviceServices>(link)), rtl::Exception);
  // The commander takes over ownership of the model it already uses. The vector is left with an
  // empty pointer, which is dropped, and a tool opened afterwards must still get that same model.
  bar.AdoptServices(std::move(models.back()));
  models.pop_back();
  ButtonOf("TMdiDevUser").click();
  EXPECT_EQ(ChildOf("TMdiDevUser")->Services(), bar.Services());
}

}  // namespace
}  // namespace dalu::shell
