/*
 * Builds the modal print dialog and decides which dialog the program gets. The kept choices live
 * in the base class: ShowModal copies them into the radio buttons, runs the dialog and copies them
 * back only after OK. An installed dialog takes precedence over the form, which is then not even
 * created.
 */
#include "tools/print_to_word_form.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <utility>

namespace dalu::tools {

namespace {

TPrintToWordDlg* installed = nullptr;

// A radio group of the form: its items one below the other.
template <std::size_t N>
QGroupBox* RadioGroup(QWidget* parent, const char* caption, const QRect& place,
                      const char* const (&items)[N], QRadioButton* (&buttons)[N]) {
  auto* group = new QGroupBox(caption, parent);
  group->setGeometry(place);
  // Without a caption the buttons start higher. The three permission buttons sit at 20, 42 and 64,
  // so the last ends at 84 in a box 92 high.
  const int top = caption[0] == '\0' ? 10 : 20;
  for (std::size_t i = 0; i < N; ++i) {
    buttons[i] = new QRadioButton(items[i], group);
    buttons[i]->setGeometry(12, top + static_cast<int>(i) * 22, place.width() - 24, 20);
  }
  return group;
}

}  // namespace

TPrintToWordForm::TPrintToWordForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kCaption);
  setFixedSize(208, 214);
  QFont bold = font();
  bold.setPixelSize(11);
  bold.setBold(true);
  setFont(bold);
  printGroup_ = RadioGroup(this, "", QRect(8, 8, 192, 62), kPrintItems, printItems_);
  permissionGroup_ = RadioGroup(this, kPermissionCaption, QRect(8, 80, 192, 92), kPermissionItems,
                                permissionItems_);
  okBtn_ = new QPushButton("OK", this);
  okBtn_->setGeometry(8, 182, 92, 25);
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton("Cancel", this);
  cancelBtn_->setGeometry(108, 182, 92, 25);
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  ShowChoices();
}

void TPrintToWordForm::ShowChoices() {
  printItems_[PrintItem()]->setChecked(true);
  permissionItems_[PermissionItem()]->setChecked(true);
}

void TPrintToWordForm::TakeChoices() {
  for (int i = 0; i < 2; ++i) {
    if (printItems_[i]->isChecked()) SetPrintItem(i);
  }
  for (int i = 0; i < 3; ++i) {
    if (permissionItems_[i]->isChecked()) SetPermissionItem(i);
  }
}

bool TPrintToWordForm::ShowModal() {
  // The form is reused, so buttons changed before a Cancel still show the discarded choice until
  // they are reset here.
  ShowChoices();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Subtracting the form's own centre turns the screen's centre into the top left corner that
    // move expects.
    move(screen->availableGeometry().center() - rect().center());
  }
  if (exec() != QDialog::Accepted) return false;
  TakeChoices();
  return true;
}

TPrintToWordDlg& ThePrintToWordDlg() {
  if (installed != nullptr) return *installed;
  // Lives as long as the program and is never destroyed: a widget must not
  // outlive the application object.
  static TPrintToWordForm* const form = new TPrintToWordForm;
  return *form;
}

TPrintToWordDlg* SetPrintToWordDlg(TPrintToWordDlg* dialog) {
  // Handing back the previous pointer lets a caller restore it later.
  return std::exchange(installed, dialog);
}

}  // namespace dalu::tools
