#pragma once

#include <exception>
#include <functional>
#include <string>

namespace dalu::forms {

// No exception may cross the event loop: every slot, timer handler and DDE
// callback runs its body through Guarded. An error that escapes the body is
// handed to the barrier's handler (a window shows it with the error beep)
// and Guarded answers false.
using ErrorHandler = std::function<void(const std::string& message)>;

bool Guarded(const std::function<void()>& body);

// The handler in use; the default writes the message to standard error.
// Answers the previous handler.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// How a program with windows shows what the barrier catches: the error beep
// and an error box with the message, through the program's prompts.
void ShowErrorsThroughPrompts();

// The text shown for an error caught at the barrier.
std::string MessageOf(const std::exception_ptr& error);

}  // namespace dalu::forms
