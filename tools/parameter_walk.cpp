/*
 * Visits parameters in print order and passes each one with its depth to a callback. WalkPrint
 * picks the starting point, WalkFolder recurses from there, and both ask VisibleAt before a visit.
 */
#include "tools/parameter_walk.h"

#include "parameters/access_filter.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"

namespace dalu::tools {

using parameters::TParameter;
using parameters::TParameterFactory;

bool VisibleAt(TParameter& parameter, std::uint16_t readMask) {
  // Climbs from the parameter to the root; the loop ends when the factory answers null for a
  // parent index.
  for (TParameter* p = &parameter; p != nullptr; p = p->Factory().GetParameter(p->ParentIndex())) {
    if (!parameters::PassesAccessFilter(*p, readMask)) return false;
  }
  return true;
}

void WalkFolder(TParameterFactory& factory, int first, int depth, std::uint16_t readMask,
                const PrintVisit& visit) {
  // A folder's index is one below `first`: the folder at 7 is walked with first 8 and asks for
  // ChildrenOf(7). A walk from 0 asks for ChildrenOf(-1), the top level.
  for (const int index : factory.ChildrenOf(first - 1)) {
    TParameter& parameter = *factory.GetParameter(index);
    if (!VisibleAt(parameter, readMask)) continue;
    visit(parameter, depth);
    if (parameter.IsFolder() && !parameter.IsSelection())
      WalkFolder(factory, index + 1, depth + 1, readMask, visit);
  }
}

TParameter* SelectedForPrint(const parameters::TParameterTree& tree) {
  int level = tree.LevelCount() - 1;
  // Steps back only one level. If the sole level has no selection, level becomes -1, and the null
  // test below relies on GetLevel answering null for it.
  if (level >= 0 && tree.GetSelection(level) == -1) --level;
  const parameters::TParameterTreeNodes* nodes = tree.GetLevel(level);
  return nodes == nullptr ? nullptr : nodes->GetParameter(tree.GetSelection(level));
}

void WalkPrint(forms::PrintRange range, const parameters::TParameterTree& tree,
               TParameterFactory& factory, std::uint16_t readMask, const PrintVisit& visit) {
  if (range == forms::PrintRange::All) {
    WalkFolder(factory, 0, 0, readMask, visit);
    return;
  }
  TParameter* selected = SelectedForPrint(tree);
  if (selected == nullptr || !VisibleAt(*selected, readMask)) return;
  visit(*selected, 0);
  if (selected->IsFolder() && !selected->HasDeviceValue())
    WalkFolder(factory, factory.IndexOfParameter(selected) + 1, 1, readMask, visit);
}

}  // namespace dalu::tools
