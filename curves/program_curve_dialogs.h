#pragma once

#include "curves/curve_dialogs.h"

namespace dalu::curves {

// The program's curve dialogs: the curve editor, the table editor and the
// number dialog, each the one form of the program run.
class TProgramCurveDialogs : public TCurveDialogs {
public:
  bool EditCurve(TCurve& curve, parameters::TDeviceServices* services) override;
  bool EditTable(TMulti& table, parameters::TDeviceServices* services) override;
  std::optional<int> AskNumber(int value, int maximum, int minimum, const std::string& caption,
                               const std::string& text, const std::string& secondText) override;
};

}  // namespace dalu::curves
