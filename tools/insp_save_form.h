#pragma once

#include <QDialog>

#include "tools/insp_save_dlg.h"

class QComboBox;
class QPushButton;

namespace dalu::tools {

// The dialog's form: "Save configuration", 240 x 90, the combo box of
// classifications above the OK and Cancel buttons.
class TInspSaveForm : public QDialog, public TInspSaveDlg {
public:
  static constexpr const char* kCaption = "Save configuration";

  explicit TInspSaveForm(QWidget* parent = nullptr);

  std::optional<int> ChooseClassification(const std::string& caption,
                                          const std::vector<std::string>& names) override;
  // Fills the combo box and sets the caption, as each use does before it
  // shows the dialog.
  void Prepare(const std::string& caption, const std::vector<std::string>& names);

  QComboBox* ConfigCombo() const { return configCombo_; }
  QPushButton* OKBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }

private:
  QComboBox* configCombo_;
  QPushButton* okBtn_;
  QPushButton* cancelBtn_;
};

}  // namespace dalu::tools
