#pragma once

#include <optional>
#include <string>

#include <QAbstractSpinBox>
#include <QDialog>

class QLabel;
class QPushButton;

namespace dalu::curves {

// A spin edit that, unlike QSpinBox, keeps any whole number typed into it,
// so that the dialog's range check sees the number and names the limit.
class TSpinEdit : public QAbstractSpinBox {
public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  void SetRange(int minValue, int maxValue);
  // The typed number within the range (the minimum for no number).
  int Value() const;
  void SetValue(int value);
  QString Text() const;
  void SetText(const QString& text);

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

protected:
  StepEnabled stepEnabled() const override;

private:
  int minValue_ = 0;
  int maxValue_ = 100;
};

// The small dialog that asks for one whole number in a range: a caption,
// a text above the spin edit and a second text below it.
class TBtnRightDlg : public QDialog {
public:
  explicit TBtnRightDlg(QWidget* parent = nullptr);

  void Init(int value, int maximum, int minimum, const std::string& caption, const std::string& text,
            const std::string& secondText);
  int GetValue() const;

  QLabel& LabelText() const { return *labelText_; }
  QLabel& Label1() const { return *label1_; }
  TSpinEdit& SpinEditValue() const { return *spinEditValue_; }
  QPushButton& OKBtn() const { return *okBtn_; }
  QPushButton& CancelBtn() const { return *cancelBtn_; }

  // The range check when the spin edit is left: a number outside the range
  // is named in a message and replaced by the limit.
  void SpinEditValueExit();

  void accept() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLabel* labelText_;
  TSpinEdit* spinEditValue_;
  QLabel* label1_;
  QPushButton* okBtn_;
  QPushButton* cancelBtn_;
  bool checking_ = false;
};

// Creates the program's value dialog at start-up, owned by the main window;
// a second call answers the dialog made first.
TBtnRightDlg& CreateBtnRightDlg(QWidget* mainWindow);
// The program's value dialog. Raises when CreateBtnRightDlg has not run.
TBtnRightDlg& BtnRightDlg();
// Asks through the program's value dialog: the number chosen, or nothing
// for Cancel.
std::optional<int> AskNumber(int value, int maximum, int minimum, const std::string& caption,
                             const std::string& text, const std::string& secondText);

}  // namespace dalu::curves
