/*
 * Shows the login fields and hands their contents to the login logic, which it holds as a member
 * and which drives it through the view interface. Login passes straight to that member; it fills
 * the fields, calls ShowModal, reads the fields back once OK is pressed, and may show the same
 * dialog again. Nothing is checked here: OK and Cancel only end the modal run, and the texts stay
 * in the fields between runs.
 */
#include "shell/password_dlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "parameters/device_services.h"
#include "shell/dialog_frame.h"
#include "shell/program_login.h"

namespace dalu::shell {

TPasswordDlg::TPasswordDlg(QWidget* owner) : TPasswordDlg(ProgramLoginSetup(), owner) {}

// The login object receives this dialog as its view while the dialog is still being built. It is
// declared last, so the edits and the combo box exist by then, and its constructor only stores the
// reference.
TPasswordDlg::TPasswordDlg(TPasswordLogin::Setup setup, QWidget* owner)
    : QDialog(owner, DialogBorder(false)),
      deviceCombo_(new QComboBox(this)),
      userEdit_(new QLineEdit("User", this)),
      passwordEdit_(new QLineEdit(this)),
      okButton_(new QPushButton("OK", this)),
      cancelButton_(new QPushButton("Cancel", this)),
      login_(*this, std::move(setup)) {
  setObjectName("PasswordDlg");
  setWindowTitle("Login");
  setModal(true);
  deviceCombo_->setObjectName("DeviceCombo");
  deviceCombo_->setMinimumContentsLength(24);
  userEdit_->setObjectName("UserEdit");
  passwordEdit_->setObjectName("PasswordEdit");
  passwordEdit_->setEchoMode(QLineEdit::Password);
  // 42 is the character code of "*", which replaces the style's own password character.
  passwordEdit_->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QFormLayout;
  fields->addRow("Device:", deviceCombo_);
  fields->addRow("ID:", userEdit_);
  fields->addRow("Password:", passwordEdit_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

LoginResult TPasswordDlg::Login(const std::string& id, std::unique_ptr<parameters::TDeviceServices>& services) {
  return login_.Login(id, services);
}

void TPasswordDlg::SetUserId(const std::string& id) { userEdit_->setText(QString::fromStdString(id)); }

std::string TPasswordDlg::UserId() const { return userEdit_->text().toStdString(); }

void TPasswordDlg::SetPassword(const std::string& password) {
  passwordEdit_->setText(QString::fromStdString(password));
}

std::string TPasswordDlg::Password() const { return passwordEdit_->text().toStdString(); }

void TPasswordDlg::FocusPassword() { passwordEdit_->setFocus(); }

void TPasswordDlg::SetDeviceLines(const std::vector<std::string>& lines) {
  deviceCombo_->clear();
  for (const std::string& line : lines) deviceCombo_->addItem(QString::fromStdString(line));
  // With no lines the index is -1 and SelectedDeviceLine gives an empty text.
  deviceCombo_->setCurrentIndex(lines.empty() ? -1 : 0);
}

std::string TPasswordDlg::SelectedDeviceLine() const { return deviceCombo_->currentText().toStdString(); }

// The size is settled before the dialog is placed, since the device lines may have changed since
// the last run. exec runs a nested event loop, so other commands can arrive before it returns;
// Escape counts as Cancel.
bool TPasswordDlg::ShowModal() {
  adjustSize();
  PlaceCentred(*this);
  return exec() == QDialog::Accepted;
}

}  // namespace dalu::shell
