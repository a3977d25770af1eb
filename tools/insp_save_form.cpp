/*
 * Builds the small modal form for choosing a classification and decides which dialog the program
 * uses. TheInspSaveDlg answers the installed dialog if there is one, else a single form that is
 * reused. Each use of the form refills the combo box, centres the form and waits for OK or Cancel.
 */
#include "tools/insp_save_form.h"

#include <utility>

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace dalu::tools {
namespace {

// Whoever installs a dialog must keep it alive until it is replaced, as only the pointer is held.
TInspSaveDlg* installed = nullptr;

}  // namespace

TInspSaveForm::TInspSaveForm(QWidget* parent) : QDialog(parent) {
  setObjectName("InspSaveDlg");
  setWindowTitle(kCaption);
  setFixedSize(240, 90);
  QFont bold = font();
  bold.setPixelSize(11);
  bold.setBold(true);
  setFont(bold);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::StyledPanel);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(8, 8, 224, 38);
  configCombo_ = new QComboBox(this);
  configCombo_->setObjectName("ConfigCombo");
  configCombo_->setGeometry(24, 16, 193, 22);
  okBtn_ = new QPushButton("OK", this);
  okBtn_->setObjectName("OKBtn");
  okBtn_->setDefault(true);
  okBtn_->setGeometry(44, 56, 75, 25);
  cancelBtn_ = new QPushButton("Cancel", this);
  cancelBtn_->setObjectName("CancelBtn");
  cancelBtn_->setGeometry(124, 56, 75, 25);
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
}

void TInspSaveForm::Prepare(const std::string& caption, const std::vector<std::string>& names) {
  setWindowTitle(QString::fromStdString(caption));
  configCombo_->clear();
  for (const std::string& name : names) configCombo_->addItem(QString::fromStdString(name));
  // With no names the index is -1, and ChooseClassification then answers nothing even after OK.
  configCombo_->setCurrentIndex(names.empty() ? -1 : 0);
}

std::optional<int> TInspSaveForm::ChooseClassification(const std::string& caption,
                                                       const std::vector<std::string>& names) {
  Prepare(caption, names);
  // On a 1920 x 1080 screen at the origin, the centre (959, 539) less the form's own (119, 44)
  // puts the form at (840, 495).
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  if (exec() != QDialog::Accepted || configCombo_->currentIndex() < 0) return std::nullopt;
  return configCombo_->currentIndex();
}

TInspSaveDlg& TheInspSaveDlg() {
  if (installed != nullptr) return *installed;
  // Lives as long as the program and is never destroyed: a widget must not
  // outlive the application object.
  static TInspSaveForm* const form = new TInspSaveForm;
  return *form;
}

// The returned pointer lets a caller put the previous dialog back; nullptr means none was
// installed.
TInspSaveDlg* SetInspSaveDlg(TInspSaveDlg* dialog) { return std::exchange(installed, dialog); }

}  // namespace dalu::tools
