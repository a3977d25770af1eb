#pragma once

#include <QDialog>

class QListWidget;

namespace dalu::tools {

// The parameter grid's help on value types: the six type codes with their
// names, shown modally from a right press on the "Type" header.
class TTypeHelpBox : public QDialog {
public:
  explicit TTypeHelpBox(QWidget* parent = nullptr);

  QListWidget& TypeList() const { return *typeList_; }

private:
  QListWidget* typeList_;
};

}  // namespace dalu::tools
