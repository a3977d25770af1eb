#pragma once

#include "platform/rtl/flag_guard.h"

namespace dalu::parameters {
class TDeviceServices;
class TParameterTree;
}  // namespace dalu::parameters

namespace dalu::tools {

// What the parameter inspector lends its two prints: its busy state (lists
// and buttons disabled with the hourglass), the busy flag of the tool-window
// base (the update timer skips the window, closing is refused), its
// controller and its tree.
class ParameterPrintHost {
public:
  virtual ~ParameterPrintHost() = default;

  // False when an operation of the window runs already.
  virtual bool BeginBusy() = 0;
  virtual void EndBusy() = 0;
  [[nodiscard]] virtual rtl::FlagGuard BaseBusyGuard() = 0;
  virtual parameters::TDeviceServices& DeviceServices() = 0;
  virtual parameters::TParameterTree& ParameterTree() = 0;
};

// BeginBusy for a scope: EndBusy when the scope ends, or earlier by End.
class InspectorBusy {
public:
  explicit InspectorBusy(ParameterPrintHost& host) : host_(host), began_(host.BeginBusy()) {}
  ~InspectorBusy() { End(); }
  InspectorBusy(const InspectorBusy&) = delete;
  InspectorBusy& operator=(const InspectorBusy&) = delete;

  bool Began() const { return began_; }
  void End() {
    if (!began_ || ended_) return;
    ended_ = true;
    host_.EndBusy();
  }

private:
  ParameterPrintHost& host_;
  bool began_;
  bool ended_ = false;
};

}  // namespace dalu::tools
