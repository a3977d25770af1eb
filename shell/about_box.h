#pragma once

#include <QDialog>

class QPushButton;

namespace dalu::shell {

// The About box of the Help menu, shown modally; "&Ok" closes it.
class TAboutBox : public QDialog {
public:
  explicit TAboutBox(QWidget* owner = nullptr);

  QPushButton& OkButton() const { return *okButton_; }

private:
  QPushButton* okButton_;
};

}  // namespace dalu::shell
