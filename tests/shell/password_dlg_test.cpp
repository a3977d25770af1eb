// The login dialog itself: its fields, and a login typed into it while it
// runs modally.

#include "shell/password_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/shell/login_fixture.h"
#include "tests/support/screenshot.h"

namespace dalu::shell {
namespace {

using test::LoginFixture;

// Collects the texts of all labels below the dialog, nested ones included, so an extra label fails
// the comparison as well.
std::vector<std::string> Labels(const TPasswordDlg& dialog) {
  std::vector<std::string> labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels.push_back(label->text().toStdString());
  return labels;
}

TEST(PasswordDlg, ShowsTheLoginFields) {
  LoginFixture fixture;
  TPasswordDlg dialog(fixture.LoginSetup(), nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Login");
  EXPECT_EQ(Labels(dialog), (std::vector<std::string>{"Device:", "ID:", "Password:"}));
  EXPECT_EQ(dialog.UserEdit().text().toStdString(), "User");
  EXPECT_EQ(dialog.OkButton().text().toStdString(), "OK");
  EXPECT_EQ(dialog.CancelButton().text().toStdString(), "Cancel");
  EXPECT_TRUE(dialog.OkButton().isDefault());
  dialog.SetPassword("serv1ce");
  // displayText() is what the user sees, one asterisk for each of the seven characters, whereas
  // text() would return the password itself.
  EXPECT_EQ(dialog.PasswordEdit().displayText().toStdString(), "*******");
  dialog.SetDeviceLines({"01: Z100-KX", "85: Z100-KX left"});
  EXPECT_EQ(dialog.DeviceCombo().count(), 2);
  EXPECT_EQ(dialog.SelectedDeviceLine(), "01: Z100-KX");
  dialog.DeviceCombo().setCurrentIndex(1);
  // The number before the colon is read as hexadecimal, so "85" means 0x85 and not 85.
  EXPECT_EQ(dialog.PasswordLogin().GetDeviceNumber(), 0x85);
}

// The user picks the second controller, types a wrong password, then the
// right one; the first show is saved as the dialog's picture.
TEST(PasswordDlg, ALoginTypedIntoTheDialog) {
  LoginFixture fixture;
  TPasswordDlg dialog(fixture.LoginSetup(), nullptr);
  forms::ScriptedPrompts prompts;
  prompts.Answer(forms::Button::Ok);
  std::vector<std::string> shownPasswords;
  int shows = 0;
  // Login() blocks in the modal dialog, so the typing has to come from timers that fire in its
  // event loop. The function object is declared first because the lambda starts itself again
  // through it.
  std::function<void()> type;
  type = [&] {
    // Tries again every 10 ms until the dialog is on the screen.
    if (!dialog.isVisible()) return QTimer::singleShot(10, &dialog, type);
    // Read before anything is typed, to record what the dialog itself left in the field at each
    // show.
    shownPasswords.push_back(dialog.PasswordEdit().text().toStdString());
    if (shows++ == 0) {
      EXPECT_EQ(dialog.focusWidget(), &dialog.PasswordEdit());
      // Chosen at the first show only. The port 0x85 at the end proves that the choice survives
      // the failed attempt.
      dialog.DeviceCombo().setCurrentIndex(1);
      QTest::keyClicks(&dialog.PasswordEdit(), "guess");
      dalu::test::SaveScreenshot(dialog, "password_dlg");
    } else {
      QTest::keyClicks(&dialog.PasswordEdit(), LoginFixture::kUserPassword);
    }
    dialog.OkButton().click();
    // Scheduled after the click, to type into the dialog when it comes up again after the wrong
    // password.
    QTimer::singleShot(10, &dialog, type);
  };
  QTimer::singleShot(0, &dialog, type);
  std::unique_ptr<parameters::TDeviceServices> services;
  // Left in the field on purpose: the first recorded password must be empty, so Login() has to
  // clear it.
  dialog.SetPassword("left from before");
  EXPECT_EQ(dialog.Login("User", services), LoginResult::LoggedIn);
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(shownPasswords, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Logon failure: wrong password!"});
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->Port(), 0x85);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace dalu::shell
