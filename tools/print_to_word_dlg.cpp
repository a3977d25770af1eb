/*
 * Translates the dialog's item numbers into the print range and access mask that a print needs.
 */
#include "tools/print_to_word_dlg.h"

#include "parameters/parameter_const.h"

namespace dalu::tools {

forms::PrintRange TPrintToWordDlg::Range() const {
  return printItem_ == 0 ? forms::PrintRange::All : forms::PrintRange::Selection;
}

std::uint16_t TPrintToWordDlg::ReadMask() const {
  // Same order as kPermissionItems; SetPermissionItem clamps to 0..2, which keeps the index
  // inside.
  constexpr std::uint16_t masks[] = {parameters::kUserRead, parameters::kServiceRead,
                                     parameters::kDeveloperRead};
  return masks[permissionItem_];
}

}  // namespace dalu::tools
