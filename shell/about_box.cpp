/*
 * Builds the modal About box entirely in its constructor: a title banner, a grid of facts and a
 * centred button that accepts the dialog. The widgets have the dialog as their parent and are
 * deleted with it.
 */
#include "shell/about_box.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dialog_frame.h"

namespace dalu::shell {

namespace {

QLabel* ProductTitle(QWidget* owner) {
  auto* title = new QLabel("Corvak-Dalu", owner);
  title->setObjectName("ProductName");
  QFont font = title->font();
  font.setPointSize(26);
  font.setBold(true);
  font.setItalic(true);
  title->setFont(font);
  title->setAlignment(Qt::AlignCenter);
  title->setAutoFillBackground(true);
  title->setStyleSheet("QLabel { background: black; color: white; padding: 14px 24px; }");
  return title;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner, DialogBorder(false)),
      okButton_(new QPushButton("&Ok", this)) {
  QLabel* title = ProductTitle(this);
  setObjectName("AboutBox");
  setWindowTitle("About");
  setModal(true);
  // Enter presses the button as well.
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  auto* facts = new QGridLayout;
  const char* const rows[][2] = {
      {"Version:", "1.3.12"}, {"Date:", "10.09.2003"}, {"Uses:", "Kimadalu Server, Version 2.2.1"}};
  // The bound is written out, so it must change together with the number of rows above.
  for (int row = 0; row < 3; ++row) {
    facts->addWidget(new QLabel(rows[row][0], this), row, 0);
    facts->addWidget(new QLabel(rows[row][1], this), row, 1);
  }
  // Spare width goes to the values, which keeps the labels' column narrow.
  facts->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(facts);
  layout->addLayout(CentredRow(*okButton_));
  // The dialog keeps to the size its contents ask for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace dalu::shell
