#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/prompts.h"

namespace dalu::forms {

// Prompts for tests: boxes and file dialogs take queued answers, and every
// box, beep and dialog is recorded in order. A box or dialog without a queued
// answer is unexpected: it is reported to the unexpected-prompt handler
// (the test runner fails the test) and answered as if closed.
// Constructing one installs it; destroying it puts the previous prompts back
// and reports answers that were never asked for.
class ScriptedPrompts : public Prompts {
public:
  ScriptedPrompts();
  ~ScriptedPrompts() override;
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  // The next box is answered with `button`.
  void Answer(Button button);
  // The next file dialog is answered with `fileName`, or cancelled.
  void AnswerFile(std::optional<std::string> fileName);
  // The next print dialog is answered with `choice`, or cancelled.
  void AnswerPrint(std::optional<PrintChoice> choice);

  Button Show(const MessageBox& box) override;
  void Beep(BeepKind kind) override;
  std::optional<std::string> OpenFile(const FileDialog& dialog) override;
  std::optional<std::string> SaveFile(const FileDialog& dialog) override;
  std::optional<PrintChoice> Print(const PrintDialog& dialog) override;

  const std::vector<MessageBox>& Boxes() const { return boxes_; }
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;
  const std::vector<BeepKind>& Beeps() const { return beeps_; }
  const std::vector<FileDialog>& FileDialogs() const { return dialogs_; }
  const std::vector<PrintDialog>& PrintDialogs() const { return printDialogs_; }
  // Boxes, beeps and dialogs in the order they came, one line each:
  // "beep", "error beep", "Error: text [OK]", "open: title", "save: title",
  // "print".
  const std::vector<std::string>& Events() const { return events_; }
  // Queued answers not used yet.
  std::size_t PendingAnswers() const {
    return answers_.size() + fileAnswers_.size() + printAnswers_.size();
  }

private:
  std::optional<std::string> NextFile(const char* kind, const FileDialog& dialog);

  Prompts* previous_;
  std::deque<Button> answers_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::deque<std::optional<PrintChoice>> printAnswers_;
  std::vector<MessageBox> boxes_;
  std::vector<BeepKind> beeps_;
  std::vector<FileDialog> dialogs_;
  std::vector<PrintDialog> printDialogs_;
  std::vector<std::string> events_;
};

// Where unexpected prompts are reported; the default writes to standard error.
void SetUnexpectedPromptHandler(std::function<void(const std::string& what)> handler);

// "OK", "Cancel", "Yes" ...; "Warning", "Error" ...
std::string ButtonName(Button button);
std::string BoxTypeName(BoxType type);

}  // namespace dalu::forms
