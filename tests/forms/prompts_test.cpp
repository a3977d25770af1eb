/*
 * Asks questions through the free functions and CurrentPrompts() while a ScriptedPrompts answers
 * from its queue, then compares the answers and the recorded events. Constructing a
 * ScriptedPrompts makes it the current one and destroying it puts the previous one back, so its
 * scope decides who answers. An answer has to be queued before the call that takes it. The tests
 * of EscapeButton and ToQtFilter need no prompts.
 */
#include "platform/forms/prompts.h"

#include <gtest/gtest.h>

#include "platform/forms/qt_prompts.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"

namespace dalu::forms {
namespace {

TEST(Prompts, WithoutInstalledPromptsAskingRaises) {
  // No ScriptedPrompts is alive here, so there is nothing to beep through.
  EXPECT_THROW(Beep(), rtl::Exception);
}

TEST(Prompts, ScriptedAnswersInOrderAndRecordsEverything) {
  ScriptedPrompts prompts;
  prompts.Answer(Button::No);
  // Taken only by OpenFile further down: a waiting file answer does not hold up the button answers
  // queued after it.
  prompts.AnswerFile("/tmp/a.cfg");
  EXPECT_EQ(Ask(BoxType::Warning, "Overwrite?", {Button::Yes, Button::No}), Button::No);
  prompts.Answer(Button::Ok);
  // Takes one answer but leaves two events, the error beep and then the box.
  ShowError("Export failed!");
  Beep();
  prompts.Answer(Button::Ok);
  ShowMessage("hello");
  FileDialog open;
  open.title = "Open";
  open.filter = "Cfg|*.cfg";
  EXPECT_EQ(CurrentPrompts().OpenFile(open), "/tmp/a.cfg");

  prompts.Answer(Button::Ok);
  ShowError("second");
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Overwrite?", "Export failed!", "hello", "second"}));
  EXPECT_EQ(prompts.Events(),
            (std::vector<std::string>{"Warning: Overwrite? [Yes, No]", "error beep", "Error: Export failed! [OK]",
                                      "beep", "Message: hello [OK]", "open: Open", "error beep",
                                      "Error: second [OK]"}));
  EXPECT_EQ(prompts.FileDialogs().at(0).filter, "Cfg|*.cfg");
  EXPECT_EQ(prompts.PendingAnswers(), 0u);
}

TEST(Prompts, ThePrintDialogTakesQueuedChoicesAndIsRecorded) {
  ScriptedPrompts prompts;
  PrintChoice selection;
  selection.range = PrintRange::Selection;
  selection.outputFile = "/tmp/print.pdf";
  prompts.AnswerPrint(selection);
  // A queued nullopt is an answer of its own, so the second Print returns it without being
  // reported as unexpected.
  prompts.AnswerPrint(std::nullopt);
  PrintDialog dialog;
  // Shows in the recorded dialog that the request is kept as passed; the queued Selection is
  // returned all the same.
  dialog.selectionEnabled = false;
  const auto first = CurrentPrompts().Print(dialog);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->range, PrintRange::Selection);
  EXPECT_EQ(first->outputFile, "/tmp/print.pdf");
  EXPECT_EQ(CurrentPrompts().Print(PrintDialog{}), std::nullopt);
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"print", "print"}));
  // Ends the test here if the size is wrong, as the next line indexes the vector.
  ASSERT_EQ(prompts.PrintDialogs().size(), 2u);
  EXPECT_FALSE(prompts.PrintDialogs()[0].selectionEnabled);
  EXPECT_EQ(prompts.PendingAnswers(), 0u);
}

TEST(Prompts, UnexpectedBoxIsReportedAndAnsweredAsClosed) {
  std::vector<std::string> reported;
  SetUnexpectedPromptHandler([&](const std::string& what) { reported.push_back(what); });
  {
    ScriptedPrompts prompts;
    EXPECT_EQ(Ask(BoxType::Confirmation, "Save file?", {Button::Yes, Button::No, Button::Cancel}),
              Button::Cancel);
    FileDialog save;
    save.title = "Save";
    EXPECT_EQ(CurrentPrompts().SaveFile(save), std::nullopt);
    EXPECT_EQ(CurrentPrompts().Print(PrintDialog{}), std::nullopt);
    // Nobody asks for this one, so the end of the block, where prompts is destroyed, reports it as
    // the fourth entry.
    prompts.Answer(Button::Yes);
  }
  // The handler stays installed after this test, so the lambda that refers to the local reported
  // is replaced by one that fails whichever test is running.
  SetUnexpectedPromptHandler([](const std::string& what) { ADD_FAILURE() << "unexpected prompt: " << what; });
  ASSERT_EQ(reported.size(), 4u);
  EXPECT_EQ(reported[0], "box Confirmation: Save file? [Yes, No, Cancel]");
  EXPECT_EQ(reported[1], "file dialog save: Save");
  EXPECT_EQ(reported[2], "print dialog");
  EXPECT_EQ(reported[3], "1 queued answer(s) never asked for");
}

TEST(Prompts, ScriptedPromptsPutThePreviousOnesBack) {
  ScriptedPrompts outer;
  {
    ScriptedPrompts inner;
    EXPECT_EQ(&CurrentPrompts(), &inner);
  }
  EXPECT_EQ(&CurrentPrompts(), &outer);
}

TEST(Prompts, EscapeButtonPrefersCancelThenNoThenTheLast) {
  struct Case {
    std::vector<Button> buttons;
    Button escape;
  };
  // Abort and Retry include neither Cancel nor No, so the last, Retry, is taken; an empty list
  // still answers Ok.
  const Case cases[] = {
      {{Button::Yes, Button::No, Button::Cancel}, Button::Cancel},
      {{Button::Yes, Button::No}, Button::No},
      {{Button::Abort, Button::Retry}, Button::Retry},
      {{Button::Ok}, Button::Ok},
      {{}, Button::Ok},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeButton(c.buttons), c.escape);
}

TEST(Prompts, FiltersBecomeQtNameFilters) {
  // The index counts from 1, so 2 selects the second pair, All. Its patterns are split at the
  // semicolon and joined with a space, and the first label keeps its own parentheses before the
  // added ones.
  const QtFilter filter = ToQtFilter("Configuration File (*.cfg)|*.cfg|All|*.txt;*.csv", 2);
  EXPECT_EQ(filter.filters,
            (std::vector<std::string>{"Configuration File (*.cfg) (*.cfg)", "All (*.txt *.csv)"}));
  EXPECT_EQ(filter.selected, "All (*.txt *.csv)");
  // There is only one pair, so index 3 selects nothing.
  EXPECT_EQ(ToQtFilter("Grid|*.grd", 3).selected, "");
}

}  // namespace
}  // namespace dalu::forms
