#pragma once

#include <cstdint>

#include "platform/forms/prompts.h"

namespace dalu::tools {

// The choices of the print through the word processor: the whole tree or
// the selection, and the access level whose view of the tree is printed.
// One dialog lives for the whole run and keeps the last choices.
class TPrintToWordDlg {
public:
  static constexpr const char* kCaption = "Print to Word";
  static constexpr const char* kPermissionCaption = "Print Permission";
  static constexpr const char* kPrintItems[] = {"All", "Selection"};
  static constexpr const char* kPermissionItems[] = {"User", "Service", "Developer"};

  virtual ~TPrintToWordDlg() = default;

  // Shows the dialog modally with the kept choices; true for OK, which
  // keeps the choices made.
  virtual bool ShowModal() = 0;

  // The item chosen in PrintGroup (0 "All", 1 "Selection") and in
  // PermissionGroup (0 "User", 1 "Service", 2 "Developer").
  int PrintItem() const { return printItem_; }
  int PermissionItem() const { return permissionItem_; }
  void SetPrintItem(int item) { printItem_ = item == 0 ? 0 : 1; }
  void SetPermissionItem(int item) { permissionItem_ = item < 0 ? 0 : item > 2 ? 2 : item; }

  forms::PrintRange Range() const;
  // The read mask of the chosen level: User 1, Service 4, Developer 16.
  std::uint16_t ReadMask() const;

private:
  int printItem_ = 1;
  int permissionItem_ = 0;
};

// The program's dialog: the one installed, else the form, made on first use
// (print_to_word_form.cpp).
TPrintToWordDlg& ThePrintToWordDlg();
// Installs `dialog` (not owned; nil for the form) and answers the previous.
TPrintToWordDlg* SetPrintToWordDlg(TPrintToWordDlg* dialog);

}  // namespace dalu::tools
