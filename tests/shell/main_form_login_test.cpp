// The main window's File menu logins: the global login dialog typed into,
// over a fake controller of the 100KX04 fixture, commanders with stand-in
// tools, and the parameter grid created after a logoff.

#include <gtest/gtest.h>

#include <deque>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "parameters/configuration_exchange.h"
#include "parameters/device_services.h"
#include "platform/forms/message_pump.h"
#include "platform/forms/scripted_prompts.h"
#include "shell/access_secrets.h"
#include "shell/main_form.h"
#include "shell/mdi_commander.h"
#include "shell/password_dlg.h"
#include "shell/window_registry.h"
#include "tests/shell/login_fixture.h"
#include "tests/shell/stand_in_window.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using forms::Button;
using stand_in::TStandInForm;
using test::LoginFixture;

// The parameter grid as a careless window would take its parameters: it
// asks the model for its port at once.
class TPortReadingGrid : public TStandInForm {
public:
  static constexpr const char* kClassName = "TMdiGridForm";
  TPortReadingGrid(QWidget* owner, const TMdiChildParams& params) : TStandInForm(owner, params) {
    // A null Services pointer leaves port at -1, so the tests can tell a window made with a model
    // from one made without. The read happens in the constructor, so whatever pointer the main
    // window passes on is used at once.
    if (params.Services != nullptr) port = params.Services->Port();
  }
  std::string ClassName() const override { return kClassName; }
  int port = -1;
};

// Each test calls CreateForm itself, since the settings ID differs from test to test. SetUp
// registers only factories; the windows and the login dialog are made later, when the main window
// or a commander asks for them.
class MainFormLoginTest : public ::testing::Test, public LoginFixture {
protected:
  void SetUp() override {
    WriteSecrets();
    for (const char* name : {"TMdiDevUser", "TMdiParamInspect", "TMdiCurveForm", "TMdiOsciForm", "TMdiErrorForm"}) {
      TWindowRegistry::Global().Register(name, [](QWidget* owner, const TMdiChildParams& params) {
        return static_cast<TAbstractMdiChild*>(new TStandInForm(owner, params));
      });
    }
    TWindowRegistry::Global().Register(TPortReadingGrid::kClassName, [](QWidget* owner, const TMdiChildParams& params) {
      return static_cast<TAbstractMdiChild*>(new TPortReadingGrid(owner, params));
    });
    // The factory captures the fixture, because LoginSetup() belongs to it. The dialog itself is
    // made when CreateForm asks for the global forms, with the main window as its argument.
    TWindowRegistry::Global().RegisterGlobalForm(
        "TPasswordDlg", [this](QWidget* mainWindow) { return new TPasswordDlg(LoginSetup(), mainWindow); });
  }
  // This undoes CreateForm from the back: the host lambda goes through form, and the dialog was
  // created with the main window, so both are taken away before the form is destroyed.
  void TearDown() override {
    SetMdiHost(nullptr);
    TWindowRegistry::Global().FreeGlobalForms();
    form.reset();
  }

  // The main window as the program makes it: the developer code of the
  // installation's secrets, the login dialog among the global forms.
  void CreateForm(const std::string& defaultsId) {
    // The settings file must be written before the form is constructed, because LoginIdText is
    // taken from it at creation.
    dalu::test::WriteFile("CORDALU.INI", "[Defaults]\r\nID=" + defaultsId + "\r\n");
    form = std::make_unique<TMainForm>(TMainForm::Setup{
        dalu::test::ProgramDir() / "CORDALU.INI",
        [](const std::string& value) { return TAccessSecrets::LoadInstalled().IsDeveloperCode(value); }, {},
        [] { return true; }, {}});
    // The lambda captures the fixture and reads form at each call, so it must not be called while
    // form is empty. A second CreateForm in the same test sets it anew.
    SetMdiHost([this](TAbstractMdiChild* window) { form->AddMdiChild(window); });
    TWindowRegistry::Global().CreateGlobalForms({"TPasswordDlg"}, form.get());
    form->show();
  }
  // Needs a dialog that exists, so call it only between CreateForm and FreeGlobalForms.
  TPasswordDlg& Dialog() { return *dynamic_cast<TPasswordDlg*>(TWindowRegistry::Global().GlobalForm("TPasswordDlg")); }
  // The path is the menu caption, a slash and the item caption, ampersands and dots included, as
  // in "&File/&Login...". A caption that matches no item gives nullptr.
  QAction* Item(const std::string& path) {
    for (QAction* menu : form->menuBar()->actions()) {
      for (QAction* item : menu->menu()->actions())
        if (menu->text().toStdString() + "/" + item->text().toStdString() == path) return item;
    }
    return nullptr;
  }

  // The user types the password into the next show of the dialog and
  // presses OK; what the Login item showed meanwhile is kept.
  void TypePassword(const std::string& password) {
    // Call this before triggering Login: the trigger comes back only after the dialog is answered,
    // so the typing has to run from the event loop inside it. With the dialog as context object, a
    // pending timer is dropped if the dialog is freed.
    QTimer::singleShot(0, &Dialog(), [this, password] { TypeWhenShown(password); });
  }
  void TypeWhenShown(const std::string& password) {
    // The first timer may fire before the dialog is up, so the check repeats every 10 ms until it
    // is visible.
    if (!Dialog().isVisible())
      return QTimer::singleShot(10, &Dialog(), [this, password] { TypeWhenShown(password); });
    // This must be read before the click on OK, which ends the time in which the item is expected
    // to be disabled.
    loginItemWhileShown.push_back(Item("&File/&Login...")->isEnabled());
    QTest::keyClicks(&Dialog().PasswordEdit(), QString::fromStdString(password));
    Dialog().OkButton().click();
  }

  // The window comes back through the out parameter. The cast gives nullptr both when nothing was
  // created and when another class was registered under the name.
  TPortReadingGrid* CreateGrid() {
    TAbstractMdiChild* window = nullptr;
    form->CreateChildByName("TMdiGridForm", window);
    return dynamic_cast<TPortReadingGrid*>(window);
  }

  std::unique_ptr<TMainForm> form;
  // Holds one entry for each password typed, in order.
  std::vector<bool> loginItemWhileShown;
};

TEST_F(MainFormLoginTest, ALogoffTakesTheModelAwayFromTheWindowsThatTheMainWindowCreates) {
  CreateForm("Service");
  forms::ScriptedPrompts prompts;
  TypePassword(kServicePassword);
  Item("&File/&Login...")->trigger();
  EXPECT_EQ(Dialog().UserId(), "Service") << "LoginIdText proposed";
  EXPECT_EQ(loginItemWhileShown, std::vector<bool>{false});
  EXPECT_TRUE(Item("&File/&Login...")->isEnabled());
  // Commanders is indexed by port, so COM1 stands at 1. The QPointer turns null when the commander
  // is deleted, which the test checks after the logoff.
  QPointer<TMdiCommander> commander = form->Model().Commanders[1];
  ASSERT_FALSE(commander.isNull());
  // The main window's own parameters share the commander's model, which is how a grid created from
  // the menu reaches the device.
  EXPECT_EQ(form->Model().ChildParams.Services, commander->Services());
  EXPECT_EQ(commander->Services()->ReadMask(), 4);
  TPortReadingGrid* grid = CreateGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->port, 1);

  // Answers the logoff question that closing the commander asks; its text is checked at the end of
  // the test.
  prompts.Answer(Button::Yes);
  EXPECT_TRUE(commander->parentWidget()->close());
  // Closing only posts the deletion. No event loop runs here, so the deferred deletes are
  // delivered by hand before the pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(commander.isNull()) << "the commander is gone with its model";
  EXPECT_EQ(form->Model().Commanders[1], nullptr);
  EXPECT_EQ(form->Model().ChildParams.Services, nullptr);
  // The new grid reads its port in its constructor, so a pointer left over from the deleted
  // commander would be used right here. With Services null the port stays -1.
  grid = CreateGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->port, -1);

  TypePassword(kServicePassword);
  Item("&File/&Login...")->trigger();
  EXPECT_NE(form->Model().Commanders[1], nullptr) << "the device can be logged in again";
  // Exactly one text: neither of the two logins raised a prompt of its own.
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Logoff and close all tools on COM1?"});
}

// A [Defaults] value equal to the installation's developer code opens
// offline files at the developer level; without the secret it is only an
// unknown ID, the user level.
TEST_F(MainFormLoginTest, OfflineEditOpensAtTheLevelThatTheSettingsGive) {
  // Exporting from the fixture's fake device first gives Offline Edit a real configuration file to
  // open.
  parameters::TDeviceServices online(link);
  online.OpenDevice(1);
  const auto file = dalu::test::ProgramDir() / "saved.cfg";
  parameters::ExportConfiguration(online, file, 0, 0, 0);
  const struct {
    bool secrets;
    std::string loginIdText;
    std::uint16_t readMask;
  } cases[] = {{true, "Developer", 16}, {false, kDeveloperCode, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loginIdText);
    // The removal lasts for the rest of the loop, so the case that needs the secrets has to come
    // first.
    if (!c.secrets) std::filesystem::remove(dalu::test::ProgramDir() / TAccessSecrets::kFileName);
    CreateForm(kDeveloperCode);
    EXPECT_EQ(form->Model().LoginIdText, c.loginIdText);
    forms::ScriptedPrompts prompts;
    prompts.AnswerFile(file.string());
    Item("&File/&Offline Edit...")->trigger();
    // The offline commander stands at index 255, apart from a device on a port such as COM1 at
    // index 1.
    TMdiCommander* commander = form->Model().Commanders[255];
    ASSERT_NE(commander, nullptr);
    EXPECT_EQ(commander->Services()->ReadMask(), c.readMask);
    EXPECT_EQ(form->Model().ChildParams.FileName, file.string());
    EXPECT_EQ(prompts.FileDialogs().at(0).filter, "Configuration File (*.cfg)|*.cfg");
    prompts.Answer(Button::Yes);
    EXPECT_TRUE(commander->parentWidget()->close());
    // Both parameters are cleared by the close itself, before the deferred deletes below are
    // delivered.
    EXPECT_EQ(form->Model().ChildParams.Services, nullptr);
    EXPECT_EQ(form->Model().ChildParams.FileName, "");
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Close all tools in offline modus?"});
    // The closed commander is deleted while its main window still lives. Then the dialog and the
    // form go, so that the next case builds both from new settings.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TWindowRegistry::Global().FreeGlobalForms();
    form.reset();
  }
}

}  // namespace
}  // namespace dalu::shell
