#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "shell/password_login.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace dalu::shell {

// The login dialog "Login": the device, the user ID and the password (shown
// as "*"), OK and Cancel. It only shows and reads; the login itself is its
// TPasswordLogin. One dialog serves every login of the program.
class TPasswordDlg : public QDialog, public TPasswordView {
public:
  // The program's dialog: on its device interface (ProgramLoginSetup).
  explicit TPasswordDlg(QWidget* owner = nullptr);
  TPasswordDlg(TPasswordLogin::Setup setup, QWidget* owner);

  // See TPasswordLogin::Login.
  LoginResult Login(const std::string& id, std::unique_ptr<parameters::TDeviceServices>& services);
  TPasswordLogin& PasswordLogin() { return login_; }

  QComboBox& DeviceCombo() const { return *deviceCombo_; }
  QLineEdit& UserEdit() const { return *userEdit_; }
  QLineEdit& PasswordEdit() const { return *passwordEdit_; }
  QPushButton& OkButton() const { return *okButton_; }
  QPushButton& CancelButton() const { return *cancelButton_; }

  void SetUserId(const std::string& id) override;
  std::string UserId() const override;
  void SetPassword(const std::string& password) override;
  std::string Password() const override;
  void FocusPassword() override;
  void SetDeviceLines(const std::vector<std::string>& lines) override;
  std::string SelectedDeviceLine() const override;
  bool ShowModal() override;

private:
  QComboBox* deviceCombo_;
  QLineEdit* userEdit_;
  QLineEdit* passwordEdit_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  TPasswordLogin login_;
};

}  // namespace dalu::shell
