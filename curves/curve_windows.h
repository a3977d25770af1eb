#pragma once

namespace dalu::shell {
class TWindowRegistry;
}

namespace dalu::curves {

// Registers the curve tool windows (the curve inspector) and the global
// forms of the curves (the curve editor, the value dialog, the table editor
// and its column dialog) by class name.
void RegisterCurveWindows(shell::TWindowRegistry& registry);

}  // namespace dalu::curves
