#pragma once

#include <cstdint>
#include <functional>

#include "platform/forms/prompts.h"

namespace dalu::parameters {
class TParameter;
class TParameterFactory;
class TParameterTree;
}  // namespace dalu::parameters

namespace dalu::tools {

// The order in which the prints show the parameter tree, at the level that
// `readMask` stands for, whatever level the controller's device services
// are logged in at.

// The parameter and every folder above it pass the access filter.
bool VisibleAt(parameters::TParameter& parameter, std::uint16_t readMask);

using PrintVisit = std::function<void(parameters::TParameter& parameter, int depth)>;

// From the parameter at `first` to the last of its folder: each visible
// parameter at `depth`; folders that are not selections are followed by
// their contents one level deeper. A selection shows its choice in its own
// line; the contents of an invisible folder are invisible too.
void WalkFolder(parameters::TParameterFactory& factory, int first, int depth,
                std::uint16_t readMask, const PrintVisit& visit);

// The parameter selected on the deepest level of the tree, or on the level
// above when the deepest has no selection; nil when nothing is selected.
parameters::TParameter* SelectedForPrint(const parameters::TParameterTree& tree);

// A whole print: "All" walks the tree from the factory's first parameter;
// "Selection" shows the selected parameter and, for a folder without device
// value, its contents one level deeper.
void WalkPrint(forms::PrintRange range, const parameters::TParameterTree& tree,
               parameters::TParameterFactory& factory, std::uint16_t readMask,
               const PrintVisit& visit);

}  // namespace dalu::tools
