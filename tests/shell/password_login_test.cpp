// The login loop and the password checks, driven through a scripted view of
// the login dialog over a fake controller of the 100KX04 fixture.

#include "shell/password_login.h"

#include <gtest/gtest.h>

#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/string_list.h"
#include "shell/access_secrets.h"
#include "tests/parameters/description_fixture.h"
#include "tests/shell/login_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using forms::BeepKind;
using parameters::TDeviceServices;
using test::Cancel;
using test::LoginFixture;
using test::Ok;
using test::ShownFields;

constexpr const char* kWrongPassword = "Logon failure: wrong password!";
constexpr const char* kUnknownId = "Unknown User ID!";

// Both access masks of a model as one value, so a test compares them in a single check.
struct Masks {
  std::uint16_t read = 0;
  std::uint16_t write = 0;
  bool operator==(const Masks&) const = default;
};

Masks MasksOf(const TDeviceServices& model) { return {model.ReadMask(), model.WriteMask()}; }

// LoginFixture is a base class and so is ready before the members below, which LoginSetup()
// depends on.
class PasswordLoginTest : public ::testing::Test, public LoginFixture {
protected:
  // Runs after login has been built. That is early enough, because the secrets are looked up when
  // a password is checked: a later test changes the file between logins of the same object.
  PasswordLoginTest() { WriteSecrets(); }

  LoginResult RunLogin(const std::string& id = "User") { return login.Login(id, services); }

  // Must stay above login, which is constructed from it.
  test::ScriptedView view;
  TPasswordLogin login{view, LoginSetup()};
  forms::ScriptedPrompts prompts;
  std::unique_ptr<TDeviceServices> services;
};

TEST_F(PasswordLoginTest, CheckPasswordComparesExactlyAfterSettingTheMasks) {
  // IDs match in any case, passwords only exactly, so a trailing space already fails. A wrong
  // password still sets the masks of its level and clears the password field. An unknown ID leaves
  // the masks at 0 and clears the ID field instead. Install gets the same masks as Developer.
  const struct {
    std::string id, password;
    bool passes;
    std::vector<std::string> texts;
    Masks masks;
    ShownFields fieldsAfter;  // what the dialog would show next
  } cases[] = {
      {"user", kUserPassword, true, {}, {1, 2}, {"typed", "typed"}},
      {"USER", kUserPassword, true, {}, {1, 2}, {"typed", "typed"}},
      {"uSeR", "USER", false, {kWrongPassword}, {1, 2}, {"typed", ""}},
      {"User", "", false, {kWrongPassword}, {1, 2}, {"typed", ""}},
      {"User", std::string(kUserPassword) + " ", false, {kWrongPassword}, {1, 2}, {"typed", ""}},
      {"Service", kServicePassword, true, {}, {4, 8}, {"typed", "typed"}},
      {"service", "Serv1ce", false, {kWrongPassword}, {4, 8}, {"typed", ""}},
      {"Service", kUserPassword, false, {kWrongPassword}, {4, 8}, {"typed", ""}},
      {"DEVELOPER", kDeveloperPassword, true, {}, {16, 32}, {"typed", "typed"}},
      {"developer", "dev-2026", false, {kWrongPassword}, {16, 32}, {"typed", ""}},
      {"Install", kInstallPassword, true, {}, {16, 32}, {"typed", "typed"}},
      {"INSTALL", "K9Z", false, {kWrongPassword}, {16, 32}, {"typed", ""}},
      {"install", "", false, {kWrongPassword}, {16, 32}, {"typed", ""}},
      {"guest", kUserPassword, false, {kUnknownId}, {0, 0}, {"", "typed"}},
      {"", "", false, {kUnknownId}, {0, 0}, {"", "typed"}},
      {"Users", kUserPassword, false, {kUnknownId}, {0, 0}, {"", "typed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id + " / " + c.password);
    forms::ScriptedPrompts boxes;
    // Scripts one OK for each expected box.
    for (std::size_t i = 0; i < c.texts.size(); ++i) boxes.Answer(forms::Button::Ok);
    // A new model for each case, so masks set by the case before can't make a check pass.
    TDeviceServices model(link);
    model.OpenDevice(1);
    // Both fields start filled, so it shows which of them the check clears.
    view.userId = view.password = "typed";
    EXPECT_EQ(login.CheckPassword(model, {c.id, c.password, 1}), c.passes);
    EXPECT_EQ(boxes.Texts(), c.texts);
    EXPECT_EQ(MasksOf(model), c.masks);
    EXPECT_EQ((ShownFields{view.userId, view.password}), c.fieldsAfter);
  }
}

// The description lacks the service password (its record has another id): nobody may pass as SERVICE,
// whatever is typed, and the login says why and ends.
TEST_F(PasswordLoginTest, ATreeWithoutTheLevelsPasswordIsADescriptionFault) {
  rtl::StringList description;
  const auto path = dalu::test::ProgramDir() / "100KX04.INI";
  description.LoadFromFile(path);
  for (int i = 0; i < description.Count(); ++i) {
    // "$C044," is six characters long, so substr(6) keeps the rest of the record and only its
    // number changes.
    if (description[i].starts_with("$C044,")) description.Set(i, "$C0FD," + description[i].substr(6));
  }
  description.SaveToFile(path);

  TDeviceServices model(link);
  model.OpenDevice(1);
  // The check raises instead of returning false, so an empty password can't match a password that
  // is absent.
  EXPECT_EQ(parameters::test::ErrorOf([&] { login.CheckPassword(model, {"SERVICE", "", 1}); }),
            "Missing parameter $C044 in the parameter tree");

  // The same fault through the whole login: the exception ends in an error box, and the dialog is
  // not shown a second time.
  view.passes = {Ok("Service", kServicePassword)};
  prompts.Answer(forms::Button::Ok);
  EXPECT_EQ(RunLogin(), LoginResult::Cancelled);
  EXPECT_EQ(prompts.Events(),
            (std::vector<std::string>{"error beep", "Error: Missing parameter $C044 in the parameter tree [OK]"}));
  EXPECT_EQ(services, nullptr);

  // The other levels still work with this description, and the login object can be used again
  // after the failure.
  view.passes = {Ok("User", kUserPassword)};
  EXPECT_EQ(RunLogin(), LoginResult::LoggedIn);
}

TEST_F(PasswordLoginTest, AWrongPasswordShowsTheDialogAgainUntilTheRightOne) {
  view.passes = {Ok("user", "guess"), Ok("user", kUserPassword)};
  prompts.Answer(forms::Button::Ok);
  EXPECT_EQ(RunLogin("Service"), LoginResult::LoggedIn);
  // The first show has the ID the caller passed. The second keeps the ID the user typed and has an
  // empty password.
  EXPECT_EQ(view.shown, (std::vector<ShownFields>{{"Service", ""}, {"user", ""}}));
  EXPECT_TRUE(view.passwordFocused);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kWrongPassword});
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(MasksOf(*services), (Masks{1, 2}));
  EXPECT_EQ(services->Port(), 1);
  EXPECT_TRUE(services->IsOpen());
  EXPECT_EQ(services->TreeName(), "100KX04.INI");
  // Each attempt makes its own model, so the masks set by the failed one don't reach the model
  // that is returned.
  EXPECT_EQ(modelsMade, 2);
}

TEST_F(PasswordLoginTest, DeviceLinesAreSortedAndTheChosenOneIsOpened) {
  // The last number picks the second of the sorted lines, the one that begins with 85.
  view.passes = {{"User", kUserPassword, true, 1}};
  EXPECT_EQ(RunLogin(), LoginResult::LoggedIn);
  EXPECT_EQ(view.lines, (std::vector<std::string>{"01: Z100-KX", "85: Z100-KX left"}));
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->Port(), 0x85);
  EXPECT_EQ(services->ProductName(), "Z100-KX");
}

TEST_F(PasswordLoginTest, CancelEndsTheLoginAndLeavesTheCallersModel) {
  auto previous = std::make_unique<TDeviceServices>(link);
  // Kept to compare addresses afterwards: a cancelled login must leave the very same model in
  // place, not an equal one.
  TDeviceServices* const previousModel = previous.get();
  services = std::move(previous);
  const struct {
    std::vector<test::DialogPass> passes;
    std::vector<std::string> texts;
  } cases[] = {
      {{Cancel()}, {}},
      {{Ok("User", "guess"), Cancel()}, {kWrongPassword}},
      {{Ok("nobody", kUserPassword), Cancel()}, {kUnknownId}},
  };
  for (const auto& c : cases) {
    forms::ScriptedPrompts boxes;
    for (std::size_t i = 0; i < c.texts.size(); ++i) boxes.Answer(forms::Button::Ok);
    view.passes.assign(c.passes.begin(), c.passes.end());
    EXPECT_EQ(RunLogin(), LoginResult::Cancelled);
    EXPECT_EQ(boxes.Texts(), c.texts);
    EXPECT_EQ(services.get(), previousModel);
  }
}

// Not a fixture test, because each case needs its own LoginFixture and changes its setup before
// the login is built from it.
TEST(PasswordLogin, FailuresAreShownAndEndTheLoginAsCancelled) {
  using Arrange = std::function<void(LoginFixture&, TPasswordLogin::Setup&)>;
  const struct {
    std::string name;
    Arrange arrange;
    std::vector<test::DialogPass> passes;
    std::string message;
  } cases[] = {
      {"no device", [](LoginFixture& f, TPasswordLogin::Setup&) { f.devices.Clear(); }, {},
       "No device available. Connect device!"},
      {"device interface not open",
       [](LoginFixture&, TPasswordLogin::Setup& setup) {
         // Replaces the function that lists the devices, so the failure comes before the dialog
         // appears.
         setup.deviceNames = [](devicelink::ListBoxItems&) { throw rtl::Exception("Device interface not open"); };
       },
       {},
       "Device interface not open"},
      {"controller silent",
       [](LoginFixture& f, TPasswordLogin::Setup&) { f.link.FailAt(TDeviceServices::kTreeRecordsAddress); },
       {Ok("User", LoginFixture::kUserPassword)},
       "client timeout"},
      {"description missing",
       [](LoginFixture&, TPasswordLogin::Setup&) {
         std::filesystem::remove(dalu::test::ProgramDir() / "100KX04.INI");
       },
       {Ok("User", LoginFixture::kUserPassword)},
       (dalu::test::ProgramDir() / "100KX04.INI").string() + " not found!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginFixture fixture;
    TPasswordLogin::Setup setup = fixture.LoginSetup();
    c.arrange(fixture, setup);
    test::ScriptedView view;
    view.passes.assign(c.passes.begin(), c.passes.end());
    TPasswordLogin login(view, setup);
    forms::ScriptedPrompts prompts;
    prompts.Answer(forms::Button::Ok);
    std::unique_ptr<TDeviceServices> services;
    EXPECT_EQ(login.Login("User", services), LoginResult::Cancelled);
    EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: " + c.message + " [OK]"}));
    EXPECT_EQ(services, nullptr);
    // The number of passes tells how far a login gets. The first two cases have none: they fail
    // before the dialog is shown and before a model is made. The other two show it once, fail
    // while opening the controller and don't ask again.
    EXPECT_EQ(view.shown.size(), c.passes.size());
    EXPECT_EQ(fixture.modelsMade, static_cast<int>(c.passes.size()));
  }
}

TEST_F(PasswordLoginTest, InstallOpensThePortWithoutReadingTheController) {
  view.passes = {{"install", kInstallPassword, true, 1}};
  EXPECT_EQ(RunLogin("Install"), LoginResult::LoggedIn);
  // An empty log proves that nothing was read from the controller. For the same reason there is no
  // parameter tree, and Factory() is null.
  EXPECT_TRUE(link.Log().empty());
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->Port(), 0x85);
  EXPECT_TRUE(services->IsOpen());
  EXPECT_EQ(services->Factory(), nullptr);
  EXPECT_EQ(MasksOf(*services), (Masks{16, 32}));
}

// Without a usable install password the level cannot be reached: not with
// the old password, not with an empty one.
TEST_F(PasswordLoginTest, InstallIsRefusedWithoutAUsableSecret) {
  const auto secrets = dalu::test::ProgramDir() / TAccessSecrets::kFileName;
  using std::filesystem::perms;
  // A file that group or others may write counts as unusable, just like one that is absent or
  // lacks the key.
  const struct {
    std::string name;
    std::function<void()> arrange;
  } cases[] = {
      {"no file", [&] { std::filesystem::remove(secrets); }},
      {"no key", [] { WriteSecrets(false); }},
      {"group may write", [&] { std::filesystem::permissions(secrets, perms::group_write, std::filesystem::perm_options::add); }},
      {"others may write", [&] { std::filesystem::permissions(secrets, perms::others_write, std::filesystem::perm_options::add); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the file anew for each case, as the first one deletes it.
    WriteSecrets();
    c.arrange();
    // The correct password and an empty one must both fail with the usual message. The dialog
    // would then come up again, so Cancel ends the loop.
    view.passes = {Ok("Install", kInstallPassword), Ok("Install", ""), Cancel()};
    forms::ScriptedPrompts boxes;
    boxes.Answer(forms::Button::Ok);
    boxes.Answer(forms::Button::Ok);
    EXPECT_EQ(RunLogin("Install"), LoginResult::Cancelled);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kWrongPassword, kWrongPassword}));
    EXPECT_EQ(services, nullptr);
  }
}

// While the first login reads the controller (events are pumped), the user
// starts a second one and types into the dialog: the second is refused with
// the plain beep and the first checks what was typed when OK was pressed.
TEST_F(PasswordLoginTest, ASecondLoginWhileTheFirstReadsIsRefused) {
  std::unique_ptr<TDeviceServices> secondModel;
  // Starts with the value that is not expected, so the check for Cancelled also proves that the
  // second login was tried.
  LoginResult second = LoginResult::LoggedIn;
  // Runs in the middle of the first login, while the controller is being read. Changing the view
  // here must have no effect, because the ID and password were taken when OK was pressed.
  link.onRead = [&] {
    view.userId = "Developer";
    view.password = "x";
    second = login.Login("Install", secondModel);
    // Refusing the second login must not reset the busy state that belongs to the first.
    EXPECT_TRUE(login.Busy());
  };
  view.passes = {Ok("User", kUserPassword)};
  EXPECT_EQ(RunLogin(), LoginResult::LoggedIn);
  EXPECT_EQ(second, LoginResult::Cancelled);
  EXPECT_EQ(secondModel, nullptr);
  EXPECT_EQ(prompts.Beeps(), std::vector<BeepKind>{BeepKind::Default});
  // One show in total: the refused login never got as far as the dialog.
  EXPECT_EQ(view.shown.size(), 1u);
  ASSERT_NE(services, nullptr);
  // The masks of User, not those of the Developer ID entered in the meantime.
  EXPECT_EQ(MasksOf(*services), (Masks{1, 2}));
  EXPECT_FALSE(login.Busy());

  view.passes = {Ok("Service", kServicePassword)};
  EXPECT_EQ(RunLogin(), LoginResult::LoggedIn) << "the next login runs again";
}

TEST_F(PasswordLoginTest, NoSecretIsShownOrWritten) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // One OK for each failed attempt below: one as Developer, two as Install and one as Service.
  for (int i = 0; i < 4; ++i) prompts.Answer(forms::Button::Ok);
  view.passes = {Ok("Developer", kServicePassword), Ok("Developer", kDeveloperPassword)};
  EXPECT_EQ(RunLogin(), LoginResult::LoggedIn);
  // The developer code does not open the Install level either.
  view.passes = {Ok("Install", kDeveloperCode), Ok("Install", "k9"), Ok("Install", kInstallPassword)};
  EXPECT_EQ(RunLogin(), LoginResult::LoggedIn);
  view.passes = {Ok("Service", kInstallPassword), Cancel()};
  EXPECT_EQ(RunLogin(), LoginResult::Cancelled);
  std::vector<std::string> recorded = prompts.Events();
  // Fetching the captured text also ends the capture, so this comes after the last login.
  recorded.push_back(testing::internal::GetCapturedStdout());
  recorded.push_back(testing::internal::GetCapturedStderr());
  for (const std::string& line : recorded) {
    // Searches the boxes and both output streams for each secret, including those typed under the
    // wrong ID.
    for (const char* secret : {kInstallPassword, kDeveloperCode, kServicePassword, kDeveloperPassword})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>(4, kWrongPassword)));
}

}  // namespace
}  // namespace dalu::shell
