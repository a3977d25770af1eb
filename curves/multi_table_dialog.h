#pragma once

#include <QPointer>

class QWidget;

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

class TMulti;
class TMultiForm;

// The table editor of the program run, as the curve dialogs open it: one
// "Edit Multi Trigger Table" with its "Set Port and Drive Type", whose copy
// buffer lives from one table to the next.
class TMultiTableDialog {
public:
  // `mainWindow` owns the dialog; its caption heads the printout.
  explicit TMultiTableDialog(QWidget* mainWindow = nullptr);
  ~TMultiTableDialog();
  TMultiTableDialog(const TMultiTableDialog&) = delete;
  TMultiTableDialog& operator=(const TMultiTableDialog&) = delete;

  // Loads the table, shows the dialog modally, returns the tab strip to
  // its first page, and stores the table on Ok (answering true).
  bool EditTable(TMulti& table, parameters::TDeviceServices* services);

  TMultiForm& Form() { return *form_; }

private:
  QPointer<TMultiForm> form_;
};

}  // namespace dalu::curves
