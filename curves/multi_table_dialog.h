#pragma once

class QWidget;

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

class TMulti;
class TMultiForm;

// Creates the program's table editor at start-up, owned by the main window
// (whose caption heads the printout); its "Set Port and Drive Type" comes
// with it, and its copy buffer lives from one table to the next.
TMultiForm& CreateMultiForm(QWidget* mainWindow);
// The program's table editor. Raises when CreateMultiForm has not run.
TMultiForm& MultiForm();

// Loads the table, shows the editor modally, returns the tab strip to its
// first page, and stores the table on Ok (answering true).
bool EditTable(TMulti& table, parameters::TDeviceServices* services);

}  // namespace dalu::curves
