// The parameter print on the recording printer: layout, page frame, lines,
// page breaks, the range and the failure path.

#include <gtest/gtest.h>

#include "platform/forms/scripted_prompts.h"
#include "tests/print/recording_printer.h"
#include "tests/tools/print_fixture.h"
#include "tools/parameter_printer.h"

namespace dalu::tools::test {
namespace {

using forms::PrintRange;
using print::DevicePoint;
using print::test::RecordingPrinter;
using Drawing = RecordingPrinter::Drawing;

// Only the range is set; the other fields keep the defaults of forms::PrintChoice.
forms::PrintChoice Choice(PrintRange range) {
  forms::PrintChoice choice;
  choice.range = range;
  return choice;
}

std::vector<std::string> TextsOf(const std::vector<Drawing>& drawings) {
  std::vector<std::string> texts;
  for (const Drawing& drawing : drawings) texts.push_back(drawing.text);
  return texts;
}

// The parameter lines of a page: what is neither brand, title nor footer.
std::vector<Drawing> LinesOn(const RecordingPrinter& printer, int page) {
  // The frame texts are told apart by their wording alone, so a parameter line that began with
  // "Page " would be dropped too. The title is matched by its start, because a selection adds its
  // path behind it.
  std::vector<Drawing> lines;
  for (const Drawing& text : printer.TextsOnPage(page)) {
    if (text.text == "Corvak" || text.text.starts_with("Z100-KX Parameter: ") ||
        text.text.starts_with("Page "))
      continue;
    lines.push_back(text);
  }
  return lines;
}

// A print on the recording printer (300 dpi; paper 2480 x 3508 with the
// printable area from 40, 54) of a controller at the developer level.
struct PrintFixture {
  // Members are built in the order of their declaration: the controller needs its values and
  // access level before the host builds a tree from the services, and printer_ comes last because
  // it takes the host and the recording printer.
  explicit PrintFixture(const std::string& description = PrintTree())
      : controller(description), host(controller.services) {}

  void Click(PrintRange range) {
    // The answer is queued first, because the click asks for the print dialog before it returns.
    prompts.AnswerPrint(Choice(range));
    printer_.PrintButtonClick();
  }

  PrintedController controller;
  TestHost host;
  RecordingPrinter printer;
  forms::ScriptedPrompts prompts;
  TParameterPrinter printer_{host, printer};
};

TEST(ParameterPrintLayout, FollowsTheResolutionAndFallsBackWhenEscapesFail) {
  struct Case {
    const char* what;
    RecordingPrinter::Metrics metrics;
    ParameterPrintLayout layout;
  };
  // Twice the resolution doubles every number of the 300 dpi case, for example 0.8 x 600 = 480 for
  // the margins and 0.25 x 600 = 150 for the indent.
  RecordingPrinter::Metrics dpi600{
      600, 600, 4800, 6800, DevicePoint{4960, 7016}, DevicePoint{80, 108}};
  RecordingPrinter::Metrics noPhysical;
  // Without the physical size the page counts as 2400 x 3400, the printable area, while the offset
  // of 40, 54 stays in use.
  noPhysical.physicalPage.reset();
  RecordingPrinter::Metrics noOffset;
  noOffset.printingOffset.reset();
  // Different resolutions across and down show which one each number follows: 180, 270 and 210
  // come from the 300 down, the margins, the rule gap and the indent from the 203 across.
  RecordingPrinter::Metrics thermal{203, 300, 1600, 3000, std::nullopt, std::nullopt};
  const Case cases[] = {
      {"300 dpi", {}, {300, 300, 40, 54, 180, 270, 210, 240, 240, 12, 75, 2480, 3508}},
      {"600 dpi", dpi600, {600, 600, 80, 108, 360, 540, 420, 480, 480, 24, 150, 4960, 7016}},
      {"no physical page size",
       noPhysical,
       {300, 300, 40, 54, 180, 270, 210, 240, 240, 12, 75, 2400, 3400}},
      {"no printing offset",
       noOffset,
       {300, 300, 0, 0, 180, 270, 210, 240, 240, 12, 75, 2480, 3508}},
      // 0.8 x 203 = 162.4, 0.04 x 203 = 8.12, 0.25 x 203 = 50.75: taken toward zero.
      {"203 x 300 dpi without escapes",
       thermal,
       {203, 300, 0, 0, 180, 270, 210, 162, 162, 8, 50, 1600, 3000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutFor(RecordingPrinter(c.metrics)), c.layout) << c.what;
  }
}

TEST(ParameterPrint, ThePageFrameStandsWhereTheLayoutPutsIt) {
  PrintFixture f;
  f.Click(PrintRange::All);
  const std::vector<Drawing> texts = f.printer.TextsOnPage(1);
  // The three frame texts are drawn before the lines and are read by index below, so the test has
  // to stop here if there are fewer.
  ASSERT_GE(texts.size(), 3u);
  // The brand word ends at the right margin (2480 - 240): six characters of
  // 29 pixels at 14 points; the title shares its base line (72 - 62 pixels
  // lower), the page number is centred between the margins; all less the
  // printing offset (40, 54).
  const Drawing& brand = texts[0];
  EXPECT_EQ(brand.text, "Corvak");
  EXPECT_EQ(std::make_pair(brand.x, brand.y), std::make_pair(2240 - 174 - 40, 180 - 54));
  EXPECT_TRUE(brand.font.bold && brand.font.italic);
  EXPECT_EQ(brand.font.size, 14);
  const Drawing& title = texts[1];
  EXPECT_EQ(title.text, "Z100-KX Parameter: ");
  // The title starts at the left margin, 200 after the offset. Its top is at 136, ten pixels below
  // the brand's 126, because the smaller font rises less above the shared base line.
  EXPECT_EQ(std::make_pair(title.x, title.y), std::make_pair(240 - 40, 180 + 72 - 62 - 54));
  EXPECT_FALSE(title.font.bold || title.font.italic);
  EXPECT_EQ(title.font.size, 12);
  const Drawing& page = texts[2];
  EXPECT_EQ(page.text, "Page 1");
  // 63 is half the text width: six characters of 21 pixels at 10 points make 126, so the text
  // starts at 1137. Its top is 210 above the lower paper edge, 3244 after the offset.
  EXPECT_EQ(std::make_pair(page.x, page.y), std::make_pair(1240 - 63 - 40, 3508 - 210 - 54));
  EXPECT_EQ(page.font.size, 10);

  std::vector<std::pair<int, int>> rules;
  for (const Drawing& line : f.printer.Drawings()) {
    // Drawings() mixes texts and rules of the whole job, hence the filter. Both rules run from
    // margin to margin: 240 - 40 = 200 to 2240 - 40 = 2200.
    if (line.kind != Drawing::Kind::Line || line.page != 1) continue;
    EXPECT_EQ(line.x, 200);
    EXPECT_EQ(line.toX, 2200);
    EXPECT_EQ(line.y, line.toY);
    rules.emplace_back(line.y, line.page);
  }
  // The header rule lies 12 pixels above 270, at 204 after the offset, and the footer rule 12
  // above the page number, at 3232. The header rule must be drawn first, as the vectors are
  // compared in order.
  EXPECT_EQ(rules,
            (std::vector<std::pair<int, int>>{{270 - 12 - 54, 1}, {3508 - 210 - 12 - 54, 1}}));
}

TEST(ParameterPrint, AllPrintsTheVisibleTreeIndentedWithFoldersBold) {
  PrintFixture f;
  f.Click(PrintRange::All);
  EXPECT_EQ(f.printer.Pages(), 1);
  EXPECT_EQ(f.printer.FinishedJobs(), 1);
  const std::vector<Drawing> lines = LinesOn(f.printer, 1);
  // The list also fixes what does not print: "Service only" is missing at the developer level, and
  // Manual and Automatic get no lines of their own, while each bit of Options does. The blank at
  // the end of texts such as "Current: 3 " belongs to the expected output.
  EXPECT_EQ(TextsOf(lines), (std::vector<std::string>{"Product: Z100-KX/04",
                                                      "System",
                                                      "Speed: 3.5 mm",
                                                      "Offset: -1.5 mm",
                                                      "Name: Pump 1",
                                                      "Rate: 4.5 mm",
                                                      "Uptime: Type?",
                                                      "Mode: Automatic",
                                                      "Options:",
                                                      "Brake: On",
                                                      "Fan: Off",
                                                      "Label: Hello",
                                                      "Status word: 65535",
                                                      "Developer only: 4 ",
                                                      "Drive A",
                                                      "Motor",
                                                      "Sensor",
                                                      "Temperature: 41 ",
                                                      "Current: 3 ",
                                                      "Tuning",
                                                      "Gain: 12 "}));
  struct Expected {
    std::string text;
    int depth;
    bool bold;
  };
  // Mode carries the folder flag in the description just as Options does, yet it prints as a plain
  // value; the bit set heads lines of its own and is bold.
  const Expected expected[] = {{"System", 0, true},
                               {"Speed: 3.5 mm", 1, false},
                               {"Mode: Automatic", 1, false},
                               {"Options:", 1, true},
                               {"Brake: On", 2, false},
                               {"Sensor", 2, true},
                               {"Temperature: 41 ", 3, false},
                               {"Gain: 12 ", 2, false}};
  for (const Expected& e : expected) {
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const Drawing& d) { return d.text == e.text; });
    ASSERT_NE(line, lines.end()) << e.text;
    // Each folder above a line adds 75 pixels. Temperature lies under Drive A, Motor and Sensor,
    // so its x is 240 + 225 - 40 = 425.
    EXPECT_EQ(line->x, 240 + 75 * e.depth - 40) << e.text;
    EXPECT_EQ(line->font.bold, e.bold) << e.text;
    EXPECT_EQ(line->font.size, 10) << e.text;
  }
  // Lines 55 pixels apart (a third more than the 42-pixel characters), the
  // first half a line below the header rule.
  for (size_t i = 0; i < lines.size(); ++i) {
    // The step is the same at every depth and around folders: the 21st line stands at 297 + 55 x
    // 20 - 54 = 1343.
    EXPECT_EQ(lines[i].y, 270 + 27 + 55 * static_cast<int>(i) - 54) << lines[i].text;
  }
}

// A folder of n values: with the product and the folder n + 2 lines, 54 to
// a page at 300 dpi.
std::string LongTree(int values) {
  // The product takes list index 0 and the folder index 1, so value i sits at i + 2 and points on
  // to i + 3; the last one ends the list with -1. For two values the next indices are 3 and -1.
  std::string records = Record(0xC000, 0, 16, 0, 0x0055, 0, -1, "Long");
  for (int i = 0; i < values; ++i) {
    records += Record(static_cast<uint16_t>(0xC001 + i), static_cast<uint16_t>(0x100 + 2 * i), 16,
                      0, 0x0315, 0, i + 1 < values ? i + 3 : -1, "Value " + std::to_string(i + 1));
  }
  return PrintDescription(records);
}

TEST(ParameterPrint, ALongTreeBreaksOntoPagesEachWithItsFrameAndNumber) {
  struct Case {
    int values;
    std::vector<int> linesPerPage;
  };
  const Case cases[] = {
      {52, {54}},
      {53, {54, 1}},
      {106, {54, 54}},  // no page with only its frame after the last line
      {107, {54, 54, 1}},
  };
  for (const Case& c : cases) {
    PrintFixture f(LongTree(c.values));
    f.Click(PrintRange::All);
    // The page count must match before linesPerPage is indexed by the page below.
    ASSERT_EQ(f.printer.Pages(), static_cast<int>(c.linesPerPage.size())) << c.values;
    int printed = 0;
    for (int page = 1; page <= f.printer.Pages(); ++page) {
      const auto texts = TextsOf(f.printer.TextsOnPage(page));
      ASSERT_GE(texts.size(), 3u);
      EXPECT_EQ(texts[0], "Corvak");
      EXPECT_EQ(texts[1], "Z100-KX Parameter: ");
      EXPECT_EQ(texts[2], "Page " + std::to_string(page));
      const auto lines = LinesOn(f.printer, page);
      EXPECT_EQ(static_cast<int>(lines.size()), c.linesPerPage[page - 1])
          << c.values << " page " << page;
      if (!lines.empty()) {
        // Every page starts again at the position of the first line; a full one ends at 3212 - 54
        // = 3158.
        EXPECT_EQ(lines.front().y, 297 - 54);
        EXPECT_EQ(lines.back().y, 297 + 55 * (static_cast<int>(lines.size()) - 1) - 54);
      }
      printed += static_cast<int>(lines.size());
    }
    // The sum catches a line lost or repeated at a page break.
    EXPECT_EQ(printed, c.values + 2);
    // PrintedController writes device words only for the low ids of this tree, so the last value
    // still reads 0.
    EXPECT_EQ(TextsOf(LinesOn(f.printer, f.printer.Pages())).back(),
              "Value " + std::to_string(c.values) + ": 0 ");
  }
}

TEST(ParameterPrint, SelectionOfAValuePrintsTheFrameWithItsPathAndOneLine) {
  PrintFixture f;
  // Showing a parameter makes it the selection that the click then prints.
  f.host.tree.ShowParameter(f.controller.Parameter(0xC001));
  f.Click(PrintRange::Selection);
  EXPECT_EQ(TextsOf(f.printer.TextsOnPage(1)),
            (std::vector<std::string>{"Corvak", "Z100-KX Parameter: \\System\\Speed", "Page 1",
                                      "Speed: 3.5 mm"}));
  EXPECT_EQ(f.printer.Pages(), 1);
  const Drawing line = f.printer.TextsOnPage(1).back();
  // The line is not indented although Speed lies inside System: x is 240 - 40 = 200, and y is 297
  // - 54 = 243 as for the first line of a full print.
  EXPECT_EQ(std::make_pair(line.x, line.y), std::make_pair(200, 243));
}

TEST(ParameterPrint, SelectionOfAFolderPrintsItAndItsContentsOneStepIn) {
  PrintFixture f;
  f.host.tree.ShowParameter(f.controller.Parameter(0x8002));  // Sensor, its contents unselected
  f.Click(PrintRange::Selection);
  const auto lines = LinesOn(f.printer, 1);
  ASSERT_EQ(TextsOf(lines), (std::vector<std::string>{"Sensor", "Temperature: 41 "}));
  // Depth counts from the selected folder, not from the root: Sensor lies two folders deep but
  // starts at 200, and its content is one step in at 275.
  EXPECT_EQ(lines[0].x, 200);
  EXPECT_TRUE(lines[0].font.bold);
  EXPECT_EQ(lines[1].x, 275);
}

TEST(ParameterPrint, SelectionOfAChoiceOrOfNothing) {
  PrintFixture f;
  f.host.tree.ShowParameter(f.controller.Parameter(0xC006));
  f.Click(PrintRange::Selection);
  EXPECT_EQ(TextsOf(LinesOn(f.printer, 1)), std::vector<std::string>{"Mode: Automatic"});

  // A second fixture, since the first one has a selection by now. Printing nothing is no error:
  // the job still finishes.
  PrintFixture nothing;
  nothing.Click(PrintRange::Selection);
  EXPECT_EQ(nothing.printer.TextsOnPage(1).size(), 3u) << "the frame alone";
  EXPECT_EQ(nothing.printer.FinishedJobs(), 1);
}

TEST(ParameterPrint, TheWindowIsBusyForThePrintAndAPrintRunningRefusesAnother) {
  PrintFixture f;
  int reads = 0;
  // The hook runs before each controller read, thus in the middle of the print, where both busy
  // signs must be set.
  f.controller.link.onRead = [&] {
    ++reads;
    EXPECT_TRUE(f.host.working);
    EXPECT_TRUE(f.host.baseBusy);
    // Only the first read clicks again, so one refusal is expected; the OK answers its message.
    if (reads == 1) {
      // A second click through the wait for the controller.
      f.prompts.Answer(forms::Button::Ok);
      f.Click(PrintRange::All);
    }
  };
  f.Click(PrintRange::All);
  // The hook expects a busy window and refers to the local counter, so it is removed as soon as
  // the print is over.
  f.controller.link.onRead = nullptr;
  EXPECT_GT(reads, 0);
  // The second dialog is still shown and answered, and the refusal follows it. begun stays 1,
  // because BeginBusy counts only the calls it accepts.
  EXPECT_EQ(f.prompts.Events(),
            (std::vector<std::string>{"print", "print", "Message: Printer is busy! [OK]"}));
  EXPECT_EQ(f.host.begun, 1);
  EXPECT_EQ(f.host.ended, 1);
  EXPECT_FALSE(f.host.working || f.host.baseBusy);
  EXPECT_EQ(f.printer.FinishedJobs(), 1);
  ASSERT_EQ(f.printer.Choices().size(), 1u);
}

TEST(ParameterPrint, ACancelledDialogPrintsNothing) {
  PrintFixture f;
  f.prompts.AnswerPrint(std::nullopt);
  // Called directly, as Click would queue a choice. The busy state is entered only after the
  // dialog, so a cancel leaves begun at 0.
  f.printer_.PrintButtonClick();
  EXPECT_EQ(f.host.begun, 0);
  EXPECT_EQ(f.printer.FinishedJobs() + f.printer.AbortedJobs(), 0);
}

TEST(ParameterPrint, AFailedReadEndsTheJobAndTheNextPrintWorks) {
  PrintFixture f;
  // Gain is the last line of the tree, so the job is already open when its read fails.
  f.controller.link.FailAt(f.controller.AddressOf(0x8006));  // Gain
  f.prompts.Answer(forms::Button::Ok);
  f.prompts.Answer(forms::Button::Abort);
  f.Click(PrintRange::All);
  const auto events = f.prompts.Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1], "error beep");
  EXPECT_TRUE(events[2].starts_with("Message: ")) << events[2];
  // The wording of the cause is left open; the length only shows that there is one.
  EXPECT_GT(events[2].size(), std::string("Message:  [OK]").size());
  EXPECT_EQ(events[3], "Error: Printing failed! [Abort]");
  EXPECT_FALSE(f.printer.Printing());
  EXPECT_EQ(f.printer.AbortedJobs(), 1);
  // The busy state must be given back after a failure too, or the next click would be refused.
  EXPECT_EQ(f.host.ended, 1);
  EXPECT_FALSE(f.host.working || f.host.baseBusy);

  f.host.tree.ShowParameter(f.controller.Parameter(0xC001));
  f.Click(PrintRange::Selection);
  EXPECT_EQ(f.printer.FinishedJobs(), 1);
  EXPECT_EQ(TextsOf(LinesOn(f.printer, 1)), std::vector<std::string>{"Speed: 3.5 mm"});
  // Four events come from the failed print and one "print" from this one.
  EXPECT_EQ(f.prompts.Events().size(), 5u) << "no \"Printer is busy!\"";
}

TEST(ParameterPrint, APrinterFailureIsShownTheSameWay) {
  // 60 values make 62 lines, 54 and 8, so the failure comes after a complete first page.
  PrintFixture f(LongTree(60));
  f.printer.FailAtPage(2);
  f.prompts.Answer(forms::Button::Ok);
  f.prompts.Answer(forms::Button::Abort);
  f.Click(PrintRange::All);
  EXPECT_EQ(f.prompts.Events(),
            (std::vector<std::string>{"print", "error beep", "Message: Out of paper [OK]",
                                      "Error: Printing failed! [Abort]"}));
  EXPECT_EQ(f.printer.AbortedJobs(), 1);
}

}  // namespace
}  // namespace dalu::tools::test
