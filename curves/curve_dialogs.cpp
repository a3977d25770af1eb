/*
 * Keeps one global pointer to the installed dialogs; installing swaps it and returns the previous
 * one, so a caller can put it back.
 */
#include "curves/curve_dialogs.h"

#include <utility>

#include "platform/rtl/exception.h"

namespace dalu::curves {

namespace {

TCurveDialogs* installed = nullptr;

}  // namespace

TCurveDialogs& CurveDialogs() {
  if (installed == nullptr) throw rtl::Exception("No curve editor installed");
  return *installed;
}

TCurveDialogs* SetCurveDialogs(TCurveDialogs* dialogs) { return std::exchange(installed, dialogs); }

}  // namespace dalu::curves
