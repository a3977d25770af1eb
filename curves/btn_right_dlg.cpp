/*
 * Asks the user for a whole number between two limits in a modal dialog. AskNumber fills the
 * dialog through Init, runs it, and reads the number back only if it was accepted. The spin edit
 * stores text and limits but no number: Value() converts the text anew on each call. The text is
 * checked when the edit loses the focus and again on accept, and the flag checking_ keeps these
 * checks from nesting.
 */
#include "curves/btn_right_dlg.h"

#include <algorithm>

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "curves/value_check.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/flag_guard.h"
#include "shell/dialog_frame.h"
#include "shell/program_form.h"

namespace dalu::curves {

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
}

// Only the limits change; a text that lies outside them stays as it is. The repaint lets the
// arrows follow the new limits.
void TSpinEdit::SetRange(int minValue, int maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
  update();
}

int TSpinEdit::Value() const { return ValueInRange(Text().toStdString(), minValue_, maxValue_); }

void TSpinEdit::SetValue(int value) { SetText(QString::number(value)); }

QString TSpinEdit::Text() const { return lineEdit()->text(); }

void TSpinEdit::SetText(const QString& text) {
  lineEdit()->setText(text);
  update();
}

void TSpinEdit::stepBy(int steps) {
  // The sum is formed in long long, so that a step beyond the range of int cannot overflow before
  // it is clamped: 98 plus 10 with a maximum of 100 gives 100.
  const long long next = static_cast<long long>(Value()) + steps;
  // std::clamp is undefined when its upper bound is below the lower one. With such limits std::max
  // raises the upper bound, and the result is minValue_.
  SetValue(static_cast<int>(std::clamp<long long>(next, minValue_, std::max(minValue_, maxValue_))));
  lineEdit()->selectAll();
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
  // The digits are optional, so that an empty text or a lone "-" is possible while typing; "1.5"
  // is refused. The limits are not tested here but in SpinEditValueExit.
  static const QRegularExpression wholeNumber("^\\s*[-+]?\\d*\\s*$");
  return wholeNumber.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  StepEnabled enabled = StepNone;
  if (Value() < maxValue_) enabled |= StepUpEnabled;
  if (Value() > minValue_) enabled |= StepDownEnabled;
  return enabled;
}

TBtnRightDlg::TBtnRightDlg(QWidget* parent)
    : QDialog(parent, shell::DialogBorder(false)),
      labelText_(new QLabel(this)),
      spinEditValue_(new TSpinEdit(this)),
      label1_(new QLabel(this)),
      okBtn_(new QPushButton("OK", this)),
      cancelBtn_(new QPushButton("Cancel", this)) {
  setObjectName("BtnRightDlg");
  setWindowTitle("Dialog");
  QFont bold("MS Sans Serif");
  bold.setPixelSize(11);
  bold.setBold(true);
  setFont(bold);
  setFixedSize(391, 97);

  auto* bevel1 = new QFrame(this);
  bevel1->setObjectName("Bevel1");
  bevel1->setFrameShape(QFrame::Box);
  bevel1->setFrameShadow(QFrame::Sunken);
  bevel1->setGeometry(6, 8, 298, 81);
  labelText_->setObjectName("LabelText");
  labelText_->setGeometry(11, 14, 290, 18);
  spinEditValue_->setObjectName("SpinEditValue");
  spinEditValue_->setGeometry(11, 37, 65, 22);
  label1_->setObjectName("Label1");
  label1_->setGeometry(11, 65, 290, 18);
  okBtn_->setObjectName("OKBtn");
  okBtn_->setGeometry(310, 8, 75, 25);
  okBtn_->setDefault(true);
  cancelBtn_->setObjectName("CancelBtn");
  cancelBtn_->setGeometry(310, 38, 75, 25);
  // Without this, Cancel would take over the role of default button from OK when it gets the
  // focus.
  cancelBtn_->setAutoDefault(false);
  connect(okBtn_, &QPushButton::clicked, this, &TBtnRightDlg::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &TBtnRightDlg::reject);
  spinEditValue_->installEventFilter(this);
  // The inner line edit is a separate object, so it needs the filter too for Enter to be caught
  // there.
  spinEditValue_->findChild<QLineEdit*>()->installEventFilter(this);
}

// The maximum comes before the minimum here and in AskNumber, but SetRange takes the minimum
// first; as all are int, a swap would compile unnoticed.
void TBtnRightDlg::Init(int value, int maximum, int minimum, const std::string& caption, const std::string& text,
                        const std::string& secondText) {
  setWindowTitle(QString::fromStdString(caption));
  labelText_->setText(QString::fromStdString(text));
  label1_->setText(QString::fromStdString(secondText));
  spinEditValue_->SetRange(minimum, maximum);
  spinEditValue_->SetValue(value);
  spinEditValue_->setFocus();
}

int TBtnRightDlg::GetValue() const { return spinEditValue_->Value(); }

void TBtnRightDlg::SpinEditValueExit() {
  // The message box takes the focus and can cause another FocusOut while the check still runs; the
  // flag ends that inner call.
  if (checking_) return;
  const rtl::FlagGuard guard(checking_);
  try {
    const TValueCheck check = CheckValueText(spinEditValue_->Text().toStdString(), spinEditValue_->MinValue(),
                                             spinEditValue_->MaxValue());
    // An empty message means that the text can stay; otherwise the user sees the message first and
    // then the replacement value.
    if (check.message.empty()) return;
    forms::ShowMessage(check.message);
    spinEditValue_->SetValue(check.value);
  } catch (const std::exception& error) {
    spinEditValue_->SetValue(GetValue());
    forms::ShowError(error.what());
  }
}

void TBtnRightDlg::accept() {
  // Accepting does not depend on a FocusOut having come before, so the text is checked here as
  // well. The dialog closes even when the value was replaced, and AskNumber then returns the
  // replacement.
  SpinEditValueExit();
  QDialog::accept();
}

bool TBtnRightDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter in the spin edit does not close the dialog.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  if (event->type() == QEvent::FocusOut && watched == spinEditValue_) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching to another window or opening a popup menu does not count as leaving the edit, so
    // no message appears then.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      forms::Guarded([this] { SpinEditValueExit(); });
    }
  }
  // The focus event is passed on, so the edit still handles it as usual.
  return QDialog::eventFilter(watched, event);
}

TBtnRightDlg& CreateBtnRightDlg(QWidget* mainWindow) { return shell::TProgramForm<TBtnRightDlg>::Create(mainWindow); }

TBtnRightDlg& BtnRightDlg() { return shell::TProgramForm<TBtnRightDlg>::Get("The value dialog"); }

std::optional<int> AskNumber(int value, int maximum, int minimum, const std::string& caption,
                             const std::string& text, const std::string& secondText) {
  TBtnRightDlg& dialog = BtnRightDlg();
  dialog.Init(value, maximum, minimum, caption, text, secondText);
  // Cancel gives no value at all, which the caller can tell from every number, 0 included.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.GetValue();
}

}  // namespace dalu::curves
