#pragma once

#include <optional>
#include <string>

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

class TCurve;
class TMulti;

// The modal dialogs the curve inspector opens, which live once for the
// program run: the curve editor, the table editor and the number dialog.
// Each editor works on the copy it is given and answers true for OK.
class TCurveDialogs {
public:
  virtual ~TCurveDialogs() = default;
  virtual bool EditCurve(TCurve& curve, parameters::TDeviceServices* services) = 0;
  virtual bool EditTable(TMulti& table, parameters::TDeviceServices* services) = 0;
  // The whole number chosen, or nothing for Cancel.
  virtual std::optional<int> AskNumber(int value, int maximum, int minimum, const std::string& caption,
                                       const std::string& text, const std::string& secondText) = 0;
};

// The program's dialogs (not owned); raises when none are installed.
TCurveDialogs& CurveDialogs();
TCurveDialogs* SetCurveDialogs(TCurveDialogs* dialogs);

}  // namespace dalu::curves
