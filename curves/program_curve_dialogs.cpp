/*
 * Passes each request of the dialog interface on to the free function that runs the matching form,
 * and hands its answer back unchanged.
 */
#include "curves/program_curve_dialogs.h"

#include "curves/btn_right_dlg.h"
#include "curves/form_edit_curve.h"
#include "curves/multi_table_dialog.h"

namespace dalu::curves {

bool TProgramCurveDialogs::EditCurve(TCurve& curve, parameters::TDeviceServices* services) {
  // The namespace must be spelled out: a plain EditCurve would find this member first and call
  // itself. EditTable and AskNumber need it likewise.
  return curves::EditCurve(curve, services);
}

bool TProgramCurveDialogs::EditTable(TMulti& table, parameters::TDeviceServices* services) {
  return curves::EditTable(table, services);
}

std::optional<int> TProgramCurveDialogs::AskNumber(int value, int maximum, int minimum, const std::string& caption,
                                                   const std::string& text, const std::string& secondText) {
  return curves::AskNumber(value, maximum, minimum, caption, text, secondText);
}

}  // namespace dalu::curves
