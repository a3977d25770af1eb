#pragma once

namespace dalu::shell {
class TWindowRegistry;
}

namespace dalu::curves {

// Registers the curve tool windows (the curve inspector) by class name.
void RegisterCurveWindows(shell::TWindowRegistry& registry);

}  // namespace dalu::curves
