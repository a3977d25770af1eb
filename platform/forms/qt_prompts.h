#pragma once

#include "platform/forms/prompts.h"

namespace dalu::forms {

// The prompts of a running program: Qt message boxes with the box's type
// and buttons, the desktop's beep, and Qt file dialogs.
class QtPrompts : public Prompts {
public:
  Button Show(const MessageBox& box) override;
  void Beep(BeepKind kind) override;
  std::optional<std::string> OpenFile(const FileDialog& dialog) override;
  std::optional<std::string> SaveFile(const FileDialog& dialog) override;
  std::optional<PrintChoice> Print(const PrintDialog& dialog) override;
};

// "desc|pattern|desc|pattern" as Qt's name filters ("desc (pattern)"), and
// the one of them that index (1-based) selects.
struct QtFilter {
  std::vector<std::string> filters;
  std::string selected;
};
QtFilter ToQtFilter(const std::string& filter, int index);

}  // namespace dalu::forms
