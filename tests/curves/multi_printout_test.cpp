/*
 * Prints tables to a recording printer and checks the drawn texts, lines, pages and jobs. A table
 * is loaded into the editor, the print dialog's answer is queued, and PrintMultiTable draws on the
 * printer set through SetPrinter; the tests then read the drawings back. That setting outlives a
 * single call, so tests that need another page size replace it and the fixture clears it at the
 * end.
 */
#include "curves/multi_printout.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "curves/drive_types.h"
#include "curves/multi.h"
#include "curves/multi_editor.h"
#include "curves/multi_vocabulary.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/curves/fake_multi_view.h"
#include "tests/curves/multi_fixture.h"
#include "tests/print/recording_printer.h"

namespace dalu::curves::test {
namespace {

using print::test::RecordingPrinter;

class MultiPrintoutTest : public ::testing::Test {
protected:
  MultiPrintoutTest() {
    // Editor and view refer to each other: the editor takes the view when it is built, and the
    // view gets the editor here, once both exist.
    view.Attach(editor);
    print::SetPrinter(&printer);
  }
  ~MultiPrintoutTest() override { print::SetPrinter(nullptr); }

  void Print() {
    prompts.AnswerPrint(forms::PrintChoice{});
    PrintMultiTable(editor, texts);
  }
  std::vector<std::string> TextsOn(int page) const {
    std::vector<std::string> lines;
    for (const auto& drawing : printer.TextsOnPage(page)) lines.push_back(drawing.text);
    return lines;
  }
  // Compares whole texts, so "State" counts the column heading but not "State 63".
  int Count(int page, const std::string& text) const {
    const auto lines = TextsOn(page);
    return static_cast<int>(std::ranges::count(lines, text));
  }
  bool Has(int page, const std::string& text) const { return Count(page, text) > 0; }

  forms::ScriptedPrompts prompts;
  FakeMultiView view;
  TMultiEditor editor{view};
  RecordingPrinter printer;
  TMultiPrintTexts texts{"Corvak-Dalu R1.3.12", {"SN 12"}, "26.12.2026", "www.dalu.example"};
  TMulti table = MakeTable({MotorCorvak, MotorMagnet}, 5);
};

TEST_F(MultiPrintoutTest, SettingsAndTheInputTableOnTheFirstPageThenTheStates) {
  table.SetName("Press");
  table.SetInputMask(0b0101);
  table.SetTriggerMask(0b0001);
  table.SetInput(5, InputGotoState(3));
  // The command's text depends on the drive type: in the Magnet column an absolute position of 100
  // comes out as "Abs. Current" with "2.34 A".
  table.SetCell(1, 0, {cmdAbsPosition, 100, 7, 7});
  table.SetCell(0, 1, {cmdCurve, 70000, 0, 0});
  editor.LoadFromMulti(table, nullptr);
  Print();
  ASSERT_EQ(printer.Pages(), 2);
  EXPECT_EQ(printer.FinishedJobs(), 1);
  const auto first = TextsOn(1);
  for (const char* text : {"Multitrigger Table", "Corvak", "Name:", "Press", "Version:",
                           "(Corvak-Dalu R1.3.12, SN 12)", "Inputs:", "Trigger A: ON", "Trigger B: OFF",
                           "Triggers:", "Drives:", "Drive A - Corvak", "Number of states:", "5", "Input table:",
                           "DCBA", "COMMAND", "Goto state 3", "Page 1 - Printed: 26.12.2026",
                           "Homepage: www.dalu.example", "(Continued)"}) {
    EXPECT_TRUE(Has(1, text)) << text;
  }
  // One port: one drive row. Inputs A and C: entries 0, 1, 4 and 5.
  EXPECT_FALSE(Has(1, "Drive B - No drive"));
  // Entries of the input table are picked out by their shape, four characters of only 0 and 1, in
  // the order they were drawn.
  std::vector<std::string> entries;
  for (const std::string& text : first) {
    if (text.size() == 4 && text.find_first_not_of("01") == std::string::npos && text != "DCBA") {
      entries.push_back(text);
    }
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"0000", "0001", "0100", "0101"}));
  EXPECT_FALSE(Has(1, "State table:"));

  EXPECT_TRUE(Has(2, "State table:"));
  EXPECT_TRUE(Has(2, "Abs. Current"));
  EXPECT_TRUE(Has(2, "2.34 A"));
  EXPECT_TRUE(Has(2, "Curve Nr. 4464"));  // the low 16 bits of 70000
  EXPECT_EQ(Count(2, "Drive A - Corvak"), 5);
  EXPECT_EQ(Count(2, "Drive A - Magnet"), 5);
  // Two columns by five states give ten cells with three values each. Only the current and the
  // curve number print as values, so 30 - 2 = 28 dashes remain; the two 7s of the current cell are
  // among them.
  EXPECT_EQ(Count(2, "-"), 10 * 3 - 2);
  EXPECT_FALSE(Has(2, "(Continued)"));
  EXPECT_TRUE(Has(2, "Page 2 - Printed: 26.12.2026"));
}

TEST_F(MultiPrintoutTest, AThickLineFollowsEveryStateButTheLast) {
  editor.LoadFromMulti(table, nullptr);
  Print();
  // 300 * 0.4 / 25.4 is 4.72, cut to 4 pixels.
  const int thick = 4;  // 0.4 mm at 300 dpi
  // A line is drawn in one piece per cell, so the pieces are counted by their height on the page.
  std::map<int, int> thickLinesAtY;
  for (const auto& drawing : printer.Drawings()) {
    if (drawing.page == 2 && drawing.kind == RecordingPrinter::Drawing::Kind::Line && drawing.penWidth == thick &&
        drawing.y == drawing.toY) {
      ++thickLinesAtY[drawing.y];
    }
  }
  // Under the heading (six cells) and under states 0 to 3 (six cells each).
  ASSERT_EQ(thickLinesAtY.size(), 5u);
  for (const auto& [y, lines] : thickLinesAtY) EXPECT_EQ(lines, 6) << y;
}

TEST_F(MultiPrintoutTest, StatesAreKeptTogetherAndContinuationPagesRepeatTheHeading) {
  table = MakeTable({MotorCorvak, MotorStepper, MotorCorvak}, 64);
  editor.LoadFromMulti(table, nullptr);
  Print();
  ASSERT_GE(printer.Pages(), 4);
  for (int page = 2; page <= printer.Pages(); ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(Count(page, "State"), 1);
    // A state has two Corvak rows and one Stepper row. Splitting a state between two pages would
    // break the ratio of 2 to 1 on both of them.
    EXPECT_EQ(Count(page, "Drive A - Corvak"), 2 * Count(page, "Drive A - Stepper"));
    EXPECT_EQ(Has(page, "(Continued)"), page < printer.Pages());
  }
  EXPECT_TRUE(Has(printer.Pages(), "State 63"));
}

TEST_F(MultiPrintoutTest, APageTooSmallForARowEndsTheJobWithAMessage) {
  // A printable area of 300 pixels on an A4 sheet leaves the body no line.
  RecordingPrinter tiny({.pageWidth = 2400, .pageHeight = 300});
  print::SetPrinter(&tiny);
  editor.LoadFromMulti(table, nullptr);
  // Meant for the message box; Print() itself queues the answer for the print dialog.
  prompts.Answer(forms::Button::Ok);
  Print();
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"The page is too small to print the table."}));
  EXPECT_EQ(tiny.FinishedJobs(), 1);
  EXPECT_FALSE(tiny.Printing());
  // Printing has to stop instead of starting page after page in search of room.
  EXPECT_LE(tiny.Pages(), 2);
}

TEST_F(MultiPrintoutTest, ABusyPrinterACancelledDialogAndAFailingPage) {
  editor.LoadFromMulti(table, nullptr);
  prompts.AnswerPrint(std::nullopt);
  // Called directly because Print() would queue an accepting answer for the dialog.
  PrintMultiTable(editor, texts);
  EXPECT_EQ(printer.FinishedJobs(), 0);

  printer.BeginDoc();
  prompts.Answer(forms::Button::Ok);
  Print();
  EXPECT_EQ(prompts.Texts().back(), "Printer is busy!");
  printer.EndDoc();

  printer.FailAtPage(2);
  prompts.Answer(forms::Button::Ok);
  Print();
  EXPECT_EQ(prompts.Texts().back(), "Out of paper");
  EXPECT_FALSE(printer.Printing());
  // The two jobs are the one opened by the test itself and the one that failed on page 2; the
  // cancelled and the refused print add none.
  EXPECT_EQ(printer.FinishedJobs(), 2);
}

// At 60 pixels the texts do not fit at a normal size, so the font shrinks until the lower limit of
// one point stops it.
TEST_F(MultiPrintoutTest, ANarrowPageStopsShrinkingTheFontAtOnePoint) {
  RecordingPrinter narrow({.pageWidth = 60, .pageHeight = 3400, .physicalPage = print::DevicePoint{60, 3508},
                           .printingOffset = std::nullopt});
  print::SetPrinter(&narrow);
  editor.LoadFromMulti(table, nullptr);
  Print();
  for (const auto& drawing : narrow.Drawings()) EXPECT_GE(drawing.font.size, 1);
  EXPECT_EQ(narrow.FinishedJobs(), 1);
}

}  // namespace
}  // namespace dalu::curves::test

namespace dalu::curves::test {
namespace {

// Parameters 3, 4 and 5 that are empty or missing are left out of the
// "Version:" row.
TEST(MultiPrintoutVersion, TakesTheTextsOfParameters3To5ThatAreNotEmpty) {
  FakeMultiView view;
  TMultiEditor editor(view);
  view.Attach(editor);
  TMulti table;
  // Without a device there are no parameters to read, so the list is empty.
  editor.LoadFromMulti(table, nullptr);
  EXPECT_TRUE(VersionTexts(editor).empty());
  TestController controller;  // 3 "SN 12", 4 empty, 5 "KM/motor"
  editor.LoadFromMulti(table, &controller.services);
  EXPECT_EQ(VersionTexts(editor), (std::vector<std::string>{"SN 12", "KM/motor"}));
}

}  // namespace
}  // namespace dalu::curves::test
