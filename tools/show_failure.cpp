/*
 * Catches whatever a command throws, turns it into text through MessageOf and hands that to
 * ShowError.
 */
#include "tools/show_failure.h"

#include <exception>

#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"

namespace dalu::tools {

void ShowingFailure(const std::function<void()>& command) {
  try {
    command();
  } catch (...) {
    forms::ShowError(forms::MessageOf(std::current_exception()));
  }
}

}  // namespace dalu::tools
