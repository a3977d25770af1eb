/*
 * Plays the user's part with prepared answers. Each request is copied into its typed list and
 * logged as one line in the shared event list, and then the oldest answer is taken from the queue
 * for its sort of dialog. Boxes, file dialogs and print dialogs have separate queues, while open
 * and save dialogs share one. An empty queue goes to the process-wide handler and then gives a
 * fallback result, so the caller can carry on.
 */
#include "platform/forms/scripted_prompts.h"

#include <iostream>
#include <utility>

namespace dalu::forms {

namespace {

// The function-local static is built on first use, so it does not depend on initialization order
// across files. It is returned by reference so that a new handler can be assigned over it.
std::function<void(const std::string&)>& UnexpectedHandler() {
  static std::function<void(const std::string&)> handler = [](const std::string& what) {
    std::cerr << "unexpected prompt: " << what << '\n';
  };
  return handler;
}

void ReportUnexpected(const std::string& what) { UnexpectedHandler()(what); }

// An Error box with the text "Disk full" and the buttons Retry and Cancel gives "Error: Disk full
// [Retry, Cancel]".
std::string Describe(const MessageBox& box) {
  std::string line = BoxTypeName(box.type) + ": " + box.text + " [";
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    if (i > 0) line += ", ";
    line += ButtonName(box.buttons[i]);
  }
  return line + "]";
}

}  // namespace

// Replaces the handler for the whole process, not for one instance. It must hold a callable,
// because calling an empty std::function throws.
void SetUnexpectedPromptHandler(std::function<void(const std::string&)> handler) {
  UnexpectedHandler() = std::move(handler);
}

std::string ButtonName(Button button) {
  switch (button) {
    case Button::Ok: return "OK";
    case Button::Cancel: return "Cancel";
    case Button::Yes: return "Yes";
    case Button::No: return "No";
    case Button::Abort: return "Abort";
    case Button::Retry: return "Retry";
    case Button::Ignore: return "Ignore";
    case Button::All: return "All";
  }
  return "?";
}

std::string BoxTypeName(BoxType type) {
  switch (type) {
    case BoxType::Warning: return "Warning";
    case BoxType::Error: return "Error";
    case BoxType::Information: return "Information";
    case BoxType::Confirmation: return "Confirmation";
    case BoxType::Plain: return "Message";
  }
  return "?";
}

// Instances may nest if they are destroyed in reverse order of construction, because each one puts
// back the pointer it found here.
ScriptedPrompts::ScriptedPrompts() : previous_(SetPrompts(this)) {}

ScriptedPrompts::~ScriptedPrompts() {
  // Restored before reporting, so a handler that prompts reaches the earlier prompts and not this
  // object.
  SetPrompts(previous_);
  if (PendingAnswers() > 0) {
    ReportUnexpected(std::to_string(PendingAnswers()) + " queued answer(s) never asked for");
  }
}

void ScriptedPrompts::Answer(Button button) { answers_.push_back(button); }

// An empty optional is queued like any other answer and means that the user cancels; it also
// counts as pending until a dialog takes it.
void ScriptedPrompts::AnswerFile(std::optional<std::string> fileName) {
  fileAnswers_.push_back(std::move(fileName));
}

void ScriptedPrompts::AnswerPrint(std::optional<PrintChoice> choice) {
  printAnswers_.push_back(std::move(choice));
}

Button ScriptedPrompts::Show(const MessageBox& box) {
  // Recorded before the queue is looked at, so an unexpected box still shows up in Boxes() and
  // Events().
  boxes_.push_back(box);
  events_.push_back(Describe(box));
  if (answers_.empty()) {
    ReportUnexpected("box " + Describe(box));
    return EscapeButton(box.buttons);
  }
  const Button answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void ScriptedPrompts::Beep(BeepKind kind) {
  beeps_.push_back(kind);
  events_.push_back(kind == BeepKind::Error ? "error beep" : "beep");
}

std::optional<std::string> ScriptedPrompts::OpenFile(const FileDialog& dialog) {
  return NextFile("open", dialog);
}

std::optional<std::string> ScriptedPrompts::SaveFile(const FileDialog& dialog) {
  return NextFile("save", dialog);
}

std::optional<std::string> ScriptedPrompts::NextFile(const char* kind, const FileDialog& dialog) {
  dialogs_.push_back(dialog);
  const std::string event = std::string(kind) + ": " + dialog.title;
  events_.push_back(event);
  if (fileAnswers_.empty()) {
    ReportUnexpected("file dialog " + event);
    return std::nullopt;
  }
  // The value is moved out first, because pop_front destroys the element.
  auto answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

std::optional<PrintChoice> ScriptedPrompts::Print(const PrintDialog& dialog) {
  printDialogs_.push_back(dialog);
  events_.push_back("print");
  if (printAnswers_.empty()) {
    ReportUnexpected("print dialog");
    return std::nullopt;
  }
  auto answer = std::move(printAnswers_.front());
  printAnswers_.pop_front();
  return answer;
}

std::vector<std::string> ScriptedPrompts::Texts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes_) texts.push_back(box.text);
  return texts;
}

}  // namespace dalu::forms
