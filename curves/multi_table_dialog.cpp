#include "curves/multi_table_dialog.h"

#include "curves/multi.h"
#include "curves/multi_form.h"

namespace dalu::curves {

TMultiTableDialog::TMultiTableDialog(QWidget* mainWindow) : form_(new TMultiForm(mainWindow)) {}

// A form its main window has already taken with it is gone.
TMultiTableDialog::~TMultiTableDialog() { delete form_.data(); }

bool TMultiTableDialog::EditTable(TMulti& table, parameters::TDeviceServices* services) {
  form_->Editor().LoadFromMulti(table, services);
  const bool ok = form_->exec() == QDialog::Accepted;
  form_->ShowFirstPage();
  if (ok) form_->Editor().StoreToMulti(table);
  return ok;
}

}  // namespace dalu::curves
