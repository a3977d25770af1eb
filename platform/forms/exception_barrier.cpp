/*
 * Catches whatever a callback throws, turns it into text and passes that to one replaceable
 * handler shared by the whole process.
 */
#include "platform/forms/exception_barrier.h"

#include <iostream>

#include "platform/forms/prompts.h"

namespace dalu::forms {
namespace {

void WriteToStandardError(const std::string& message) { std::cerr << message << '\n'; }

// A function-local static is built at first use, so other static objects may use it during their
// own initialisation.
ErrorHandler& CurrentHandler() {
  static ErrorHandler handler = WriteToStandardError;
  return handler;
}

}  // namespace

std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "Unknown error";
  }
}

bool Guarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (...) {
    const std::string message = MessageOf(std::current_exception());
    // The handler can throw too, for example when ShowError finds no prompts installed; the
    // message then goes to standard error.
    try {
      CurrentHandler()(message);
    } catch (...) {
      WriteToStandardError(message);
    }
    return false;
  }
}

ErrorHandler SetErrorHandler(ErrorHandler handler) {
  ErrorHandler previous = std::move(CurrentHandler());
  // An empty handler brings back the default, since calling an empty std::function throws.
  CurrentHandler() = handler ? std::move(handler) : ErrorHandler(WriteToStandardError);
  return previous;
}

void ShowErrorsThroughPrompts() {
  SetErrorHandler([](const std::string& message) { ShowError(message); });
}

}  // namespace dalu::forms
