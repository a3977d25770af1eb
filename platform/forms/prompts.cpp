/*
 * Routes message boxes and beeps to the one installed Prompts object. SetPrompts has to come
 * first, and the object must stay alive until it is replaced.
 */
#include "platform/forms/prompts.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/exception.h"

namespace dalu::forms {

namespace {

Prompts* installed = nullptr;

bool Has(const std::vector<Button>& buttons, Button button) {
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

}  // namespace

Prompts& CurrentPrompts() {
  if (installed == nullptr) throw rtl::Exception("No prompts installed");
  return *installed;
}

Prompts* SetPrompts(Prompts* prompts) { return std::exchange(installed, prompts); }

// Position matters only for the last choice: {Yes, No, Cancel} gives Cancel, {Yes, No} gives No
// and {Abort, Retry, Ignore} gives Ignore. An empty list gives Ok.
Button EscapeButton(const std::vector<Button>& buttons) {
  if (Has(buttons, Button::Cancel)) return Button::Cancel;
  if (Has(buttons, Button::No)) return Button::No;
  return buttons.empty() ? Button::Ok : buttons.back();
}

Button Ask(BoxType type, const std::string& text, std::vector<Button> buttons) {
  return CurrentPrompts().Show(MessageBox{type, text, std::move(buttons)});
}

void ShowMessage(const std::string& text) { Ask(BoxType::Plain, text, {Button::Ok}); }

void ShowError(const std::string& text) {
  // Comes first because Ask returns only when the box has been answered.
  Beep(BeepKind::Error);
  Ask(BoxType::Error, text, {Button::Ok});
}

void Beep(BeepKind kind) { CurrentPrompts().Beep(kind); }

}  // namespace dalu::forms
