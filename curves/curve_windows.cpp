/*
 * Makes the windows and dialogs of the curves known to the window registry under their class
 * names. The registry gets functions that create a form for a given main window.
 */
#include "curves/curve_windows.h"

#include "curves/btn_right_dlg.h"
#include "curves/curve_form.h"
#include "curves/form_edit_curve.h"
#include "curves/multi_form.h"
#include "curves/multi_table_dialog.h"
#include "curves/set_col_head.h"
#include "curves/program_curve_dialogs.h"
#include "shell/window_registry.h"

namespace dalu::curves {

void RegisterCurveWindows(shell::TWindowRegistry& registry) {
  // The inspector reaches the editors through the program's dialogs.
  static TProgramCurveDialogs dialogs;
  // Only a pointer is handed over, so the dialogs object is static and outlives this call.
  SetCurveDialogs(&dialogs);
  shell::RegisterWindow<TMdiCurveForm>(registry);
  registry.RegisterGlobalForm("TFormEditCurve", [](QWidget* mainWindow) { return &CreateFormEditCurve(mainWindow); });
  registry.RegisterGlobalForm("TBtnRightDlg", [](QWidget* mainWindow) { return &CreateBtnRightDlg(mainWindow); });
  registry.RegisterGlobalForm("TMultiForm", [](QWidget* mainWindow) { return &CreateMultiForm(mainWindow); });
  // The column dialog belongs to the table editor, so asking for it goes through CreateMultiForm.
  registry.RegisterGlobalForm("TSetColHead",
                              [](QWidget* mainWindow) { return &CreateMultiForm(mainWindow).SetColHead(); });
}

}  // namespace dalu::curves
