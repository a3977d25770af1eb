#include "tools/type_help_box.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QListWidget>
#include <QVBoxLayout>

#include "tools/value_types.h"

namespace dalu::tools {

TTypeHelpBox::TTypeHelpBox(QWidget* parent) : QDialog(parent), typeList_(new QListWidget(this)) {
  setWindowTitle("Type Help");
  // The codes and names line up in columns only in a fixed-pitch font.
  typeList_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  for (const char* text : kDataTypeHelpTexts) typeList_->addItem(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(typeList_);
  layout->addWidget(buttons);
  resize(240, 200);
}

}  // namespace dalu::tools
