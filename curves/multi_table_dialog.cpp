/*
 * Runs one editing session on the program's single form: the table is loaded before the modal
 * dialog opens, and anything but Ok skips the store and answers false.
 */
#include "curves/multi_table_dialog.h"

#include "curves/multi.h"
#include "curves/multi_form.h"
#include "shell/program_form.h"

namespace dalu::curves {

TMultiForm& CreateMultiForm(QWidget* mainWindow) { return shell::TProgramForm<TMultiForm>::Create(mainWindow); }

TMultiForm& MultiForm() { return shell::TProgramForm<TMultiForm>::Get("The multitrigger table editor"); }

bool EditTable(TMulti& table, parameters::TDeviceServices* services) {
  TMultiForm& form = MultiForm();
  form.Editor().LoadFromMulti(table, services);
  const bool ok = form.exec() == QDialog::Accepted;
  // Runs after Cancel too, so the next session starts on the first page.
  form.ShowFirstPage();
  if (ok) form.Editor().StoreToMulti(table);
  return ok;
}

}  // namespace dalu::curves
