/*
 * Splits colour values into channels and passes the chart's requests for points on to the bound
 * handlers.
 */
#include "shell/graph_object.h"

namespace dalu::shell {

QColor ColorOf(std::uint32_t bgr) {
  // The lowest byte is red: 0x000000FF becomes QColor(255, 0, 0).
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

void TGraphObject::SetFirst(double x) {
  if (OnSetFirst) OnSetFirst(x);
}

void TGraphObject::GetValue(double& x, double& y, bool& usesY2, bool& valid) {
  if (active_ && OnGetValue) OnGetValue(x, y, valid);
  usesY2 = y2Axis_;
}

}  // namespace dalu::shell
