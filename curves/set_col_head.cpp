/*
 * Builds a modal dialog with a port list and a drive type list, and answers the user's choice. The
 * widgets are made once, while Ask refills the ports and sets the selection for each question, so
 * one dialog can serve many questions.
 */
#include "curves/set_col_head.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "curves/multi_vocabulary.h"

namespace dalu::curves {

TSetColHead::TSetColHead(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      portCbo_(new QComboBox(this)),
      typeCbo_(new QComboBox(this)),
      okButton_(new QPushButton("Ok", this)) {
  setWindowTitle("Set Port and Drive Type");
  setObjectName("SetColHead");
  portCbo_->setObjectName("PortCbo");
  typeCbo_->setObjectName("TypeCbo");
  // The list keeps the order of TypeChoice, so the type index that Ask returns is a position in
  // that array. The length is passed because a string_view need not end in a zero.
  for (const TTypeChoice& choice : TypeChoice()) typeCbo_->addItem(QString::fromUtf8(choice.Name.data(), choice.Name.size()));
  auto* cancel = new QPushButton("Cancel", this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Port:", this), 0, 0);
  grid->addWidget(portCbo_, 0, 1);
  grid->addWidget(new QLabel("Drive Type:", this), 1, 0);
  grid->addWidget(typeCbo_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 2, 0, 1, 2);
  portCbo_->setMinimumWidth(150);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<TColumnChoice> TSetColHead::Ask(const TColumnQuestion& question) {
  // The ports of the previous question must go first, or the new ones would be appended to them.
  portCbo_->clear();
  for (const std::string& port : question.Ports) portCbo_->addItem(QString::fromStdString(port));
  portCbo_->setCurrentIndex(question.PortIndex);
  typeCbo_->setCurrentIndex(question.TypeIndex);
  typeCbo_->setEnabled(question.TypeEnabled);
  const bool ok = exec() == Accepted;
  typeCbo_->setEnabled(true);
  if (!ok) return std::nullopt;
  // The port goes back as its text, the type as its list index.
  return TColumnChoice{portCbo_->currentText().toStdString(), typeCbo_->currentIndex()};
}

void TSetColHead::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  okButton_->setFocus();
}

}  // namespace dalu::curves
