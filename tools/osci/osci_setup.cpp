/*
 * Backs the drop-down lists with text lookup by selected index and refills variable boxes; Fill
 * leaves the index alone, so callers must choose again after it.
 */
#include "tools/osci/osci_setup.h"

#include "tools/variable_list.h"

namespace dalu::tools {

std::string TComboChoice::Text() const { return IndexValid() ? items[index] : std::string(); }

void TComboChoice::Blank() {
  // Clears only the text; the index stays valid.
  if (IndexValid()) items[index].clear();
}

void TVariableBox::Fill(const TVariableList& variables) {
  items.clear();
  for (int i = 0; i < variables.Count(); ++i) items.push_back(variables.Name(i));
  items.emplace_back(kNoneItem);
  items.emplace_back(kEditVarItem);
}

bool TVariableBox::IsVariableItem() const {
  const std::string text = Text();
  return !text.empty() && text != kNoneItem && text != kEditVarItem;
}

}  // namespace dalu::tools
