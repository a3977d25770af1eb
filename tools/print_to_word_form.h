#pragma once

#include <QDialog>

#include "tools/print_to_word_dlg.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace dalu::tools {

// The dialog's form: "Print to Word", 208 x 214, two radio groups and the
// OK and Cancel buttons.
class TPrintToWordForm : public QDialog, public TPrintToWordDlg {
public:
  explicit TPrintToWordForm(QWidget* parent = nullptr);

  bool ShowModal() override;

  // Shows the kept choices in the radio groups, and takes them back.
  void ShowChoices();
  void TakeChoices();

  QGroupBox* PrintGroup() const { return printGroup_; }
  QGroupBox* PermissionGroup() const { return permissionGroup_; }
  QPushButton* OKBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }

private:
  QGroupBox* printGroup_;
  QGroupBox* permissionGroup_;
  QRadioButton* printItems_[2];
  QRadioButton* permissionItems_[3];
  QPushButton* okBtn_;
  QPushButton* cancelBtn_;
};

}  // namespace dalu::tools
