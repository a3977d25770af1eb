#include "curves/program_curve_dialogs.h"

#include "curves/btn_right_dlg.h"
#include "curves/form_edit_curve.h"
#include "platform/rtl/exception.h"

namespace dalu::curves {

bool TProgramCurveDialogs::EditCurve(TCurve& curve, parameters::TDeviceServices* services) {
  return curves::EditCurve(curve, services);
}

bool TProgramCurveDialogs::EditTable(TMulti&, parameters::TDeviceServices*) {
  throw rtl::Exception("The multitrigger table editor is not available");
}

std::optional<int> TProgramCurveDialogs::AskNumber(int value, int maximum, int minimum, const std::string& caption,
                                                   const std::string& text, const std::string& secondText) {
  return curves::AskNumber(value, maximum, minimum, caption, text, secondText);
}

}  // namespace dalu::curves
