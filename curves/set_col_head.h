#pragma once

#include <optional>

#include <QDialog>

#include "curves/multi_editor.h"

class QComboBox;
class QPushButton;

namespace dalu::curves {

// "Set Port and Drive Type": the port and drive type of a table column.
class TSetColHead : public QDialog {
public:
  explicit TSetColHead(QWidget* parent = nullptr);

  // Shows the question modally; nothing for Cancel.
  std::optional<TColumnChoice> Ask(const TColumnQuestion& question);

  QComboBox* PortCbo() const { return portCbo_; }
  QComboBox* TypeCbo() const { return typeCbo_; }
  QPushButton* OkButton() const { return okButton_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QComboBox* portCbo_;
  QComboBox* typeCbo_;
  QPushButton* okButton_;
};

}  // namespace dalu::curves
