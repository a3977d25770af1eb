#include "curves/curve_windows.h"

#include "curves/curve_form.h"
#include "shell/window_registry.h"

namespace dalu::curves {

void RegisterCurveWindows(shell::TWindowRegistry& registry) { shell::RegisterWindow<TMdiCurveForm>(registry); }

}  // namespace dalu::curves
