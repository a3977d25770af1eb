// The page printing framework on the recording printer.

#include <gtest/gtest.h>

#include "curves/page_printing.h"
#include "tests/print/recording_printer.h"

namespace dalu::curves {
namespace {

using print::DevicePoint;
using print::test::RecordingPrinter;

// An empty optional stands for a printer that does not answer the matching escape, which is how
// the tests reach the fallbacks.
RecordingPrinter::Metrics Metrics(std::optional<DevicePoint> offset,
                                  std::optional<DevicePoint> paper = DevicePoint{2480, 3508}) {
  RecordingPrinter::Metrics metrics;
  metrics.printingOffset = offset;
  metrics.physicalPage = paper;
  return metrics;
}

// A section that writes one text at its origin and records its passes.
class MarkSection : public TPageSection {
public:
  using TPageSection::TPageSection;
  void Draw(TPage&) override {
    // Recorded before NewLine moves on, so a pass that began without a line reset would leave a
    // nonzero entry.
    linesAtDraw.push_back(Line());
    TextOutSection(0, 0, "mark");
    NewLine();
  }
  std::vector<int> linesAtDraw;
};

// A page that is finished after a number of passes.
class CountedPage : public TPage {
public:
  explicit CountedPage(int passes) : passes_(passes) {}
  // Counts its own calls, which is why checks_ is mutable in a const method. It relies on being
  // asked once after each pass: with passes_ at 3 the answers are false, false, true, which makes
  // three pages.
  bool Finished() const override { return ++checks_ >= passes_; }

private:
  int passes_;
  mutable int checks_ = 0;
};

TEST(PrinterManager, TheRectanglesComeFromTheEscapesOrTheirFallbacks) {
  struct Case {
    const char* what;
    RecordingPrinter::Metrics metrics;
    TPrintRect page;
    TPrintRect printable;
  };
  // The rectangles read left, top, right, bottom. The printable one spans 2400 by 3400 from the
  // offset, so it ends at 40 + 2400 = 2440 and 54 + 3400 = 3454. Without an offset it equals the
  // page rectangle, and without a physical size the page rectangle falls back to 2400 by 3400 at
  // the origin.
  const Case cases[] = {
      {"both escapes", Metrics(DevicePoint{40, 54}), {0, 0, 2480, 3508}, {40, 54, 2440, 3454}},
      {"no offset", Metrics(std::nullopt), {0, 0, 2480, 3508}, {0, 0, 2480, 3508}},
      {"no physical size",
       Metrics(DevicePoint{40, 54}, std::nullopt),
       {0, 0, 2400, 3400},
       {40, 54, 2440, 3454}},
      {"neither", Metrics(std::nullopt, std::nullopt), {0, 0, 2400, 3400}, {0, 0, 2400, 3400}},
  };
  for (const Case& c : cases) {
    RecordingPrinter printer(c.metrics);
    TPrinterManager manager(printer);
    EXPECT_EQ(manager.PageRect(), c.page) << c.what;
    EXPECT_EQ(manager.PrintableRect(), c.printable) << c.what;
    EXPECT_EQ(manager.Page(), nullptr);
  }
}

TEST(PageSection, SectionAndPageCoordinatesMapToTheDevice) {
  struct Case {
    const char* what;
    std::optional<DevicePoint> offset;
    TDevicePoint sectionOrigin;
    TDevicePoint pageOrigin;
  };
  // Device coordinates start at the printing offset, so the offset is subtracted: the section at
  // 100, 200 lands on 100 - 50 = 50 and 200 - 60 = 140. The page origin itself then lies at -50,
  // -60, outside the printable area.
  const Case cases[] = {
      {"without escape 13", std::nullopt, {100, 200}, {0, 0}},
      {"offset 50, 60", DevicePoint{50, 60}, {50, 140}, {-50, -60}},
  };
  for (const Case& c : cases) {
    RecordingPrinter printer(Metrics(c.offset));
    TPrinterManager manager(printer);
    MarkSection section({100, 200, 500, 900}, manager);
    EXPECT_EQ(section.SectionToDevice(0, 0), c.sectionOrigin) << c.what;
    EXPECT_EQ(section.PageToDevice(0, 0), c.pageOrigin) << c.what;
    printer.BeginDoc();
    section.TextOutSection(0, 0, "s");
    section.TextOutPage(10, 20, "p");
    // Each line starts in one coordinate system and ends in the other, so both kinds of call have
    // to move the same device pen.
    section.MoveToSection(5, 6);
    section.LineToPage(300, 400);
    section.MoveToPage(1, 2);
    section.LineToSection(7, 8);
    printer.EndDoc();
    const auto& drawn = printer.Drawings();
    // Two texts and two lines: a move is not recorded on its own but appears as the start point of
    // the line after it. The assertion stops the test before the indexing below could run past the
    // end.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(TDevicePoint(drawn[0].x, drawn[0].y), c.sectionOrigin) << c.what;
    EXPECT_EQ(TDevicePoint(drawn[1].x, drawn[1].y),
              TDevicePoint(c.pageOrigin.x + 10, c.pageOrigin.y + 20));
    EXPECT_EQ(TDevicePoint(drawn[2].x, drawn[2].y),
              TDevicePoint(c.sectionOrigin.x + 5, c.sectionOrigin.y + 6));
    EXPECT_EQ(TDevicePoint(drawn[2].toX, drawn[2].toY),
              TDevicePoint(c.pageOrigin.x + 300, c.pageOrigin.y + 400));
    EXPECT_EQ(TDevicePoint(drawn[3].x, drawn[3].y),
              TDevicePoint(c.pageOrigin.x + 1, c.pageOrigin.y + 2));
    EXPECT_EQ(TDevicePoint(drawn[3].toX, drawn[3].toY),
              TDevicePoint(c.sectionOrigin.x + 7, c.sectionOrigin.y + 8));
  }
}

TEST(PageSection, LineHeightIsAThirdMoreThanTheCharacterHeight) {
  RecordingPrinter printer(Metrics(std::nullopt));
  TPrinterManager manager(printer);
  // The height is size times resolution over 72, 12 * 300 / 72 = 50, negative in the font's
  // convention for character height. A third more is 66.67, cut to 66.
  printer.Canvas().Font().pixelsPerInch = 300;
  printer.Canvas().Font().size = 12;
  ASSERT_EQ(printer.Canvas().Font().Height(), -50);
  MarkSection section({0, 0, 400, 700}, manager);
  EXPECT_EQ(section.LineHeight(), 66);
  // 700 / 66 is 10.6, and only whole lines count.
  EXPECT_EQ(section.RemainingLines(), 10);
  section.NewLine();
  EXPECT_EQ(section.Line(), 66);
  while (section.Line() < 100) section.NewLine();
  // The loop ends on the first multiple of 66 that reaches 100. From there (700 - 132) / 66 = 8.6
  // leaves 8 lines.
  EXPECT_EQ(section.Line(), 132);
  EXPECT_EQ(section.RemainingLines(), 8);
  section.ResetLine();
  EXPECT_EQ(section.Line(), 0);
}

// A section 700 high with its line at 100: 600 / 66 whole lines.
class LineAt100 : public MarkSection {
public:
  using MarkSection::MarkSection;
  // Measures from the first whole line at or beyond 100, which is exactly 100 at a line height of
  // 50 but 132 at 66.
  int RemainingFrom100() {
    while (Line() < 100) NewLine();
    return RemainingLines();
  }
  // The base class has to go through this virtual method both when it advances the line and when
  // it counts the remaining ones; otherwise the two would disagree for a section with its own line
  // height.
  int LineHeight() override { return shorter ? 50 : MarkSection::LineHeight(); }
  bool shorter = false;
};

TEST(PageSection, RemainingLinesFollowTheLineHeightOfTheSection) {
  RecordingPrinter printer(Metrics(std::nullopt));
  TPrinterManager manager(printer);
  printer.Canvas().Font().pixelsPerInch = 300;
  printer.Canvas().Font().size = 12;
  LineAt100 section({0, 100, 400, 800}, manager);
  section.shorter = true;
  EXPECT_EQ(section.RemainingFrom100(), 12) << "(700 - 100) / 50";
  // Without the reset the line would stay at 100, the loop would not step, and 600 / 66 would give
  // 9 instead of 8.
  section.ResetLine();
  section.shorter = false;
  EXPECT_EQ(section.RemainingFrom100(), 8) << "line 132: (700 - 132) / 66";
  // A font shrunk to nothing leaves no lines instead of dividing by zero.
  printer.Canvas().Font().size = 0;
  EXPECT_EQ(section.LineHeight(), 0);
  EXPECT_EQ(section.RemainingLines(), 0);
}

TEST(PageSection, WriteAlignedPlacesTheTextOnTheCurrentLine) {
  struct Case {
    // 0 aligns left, 1 right and 2 in the centre; for the other values nothing is drawn.
    int alignment;
    std::optional<int> x;
  };
  // One character 101 pixels wide in a section 400 wide.
  const Case cases[] = {{0, 0}, {1, 299}, {2, 149}, {3, std::nullopt}, {-1, std::nullopt}};
  for (const Case& c : cases) {
    RecordingPrinter printer(Metrics(std::nullopt));
    TPrinterManager manager(printer);
    printer.Canvas().Font().pixelsPerInch = 72;
    // At 72 pixels per inch the size equals the height in pixels. The resulting odd text width
    // shows the rounding of the centred case: (400 - 101) / 2 = 149.5 is cut to 149, while right
    // alignment gives 400 - 101 = 299.
    printer.Canvas().Font().size = 201;
    MarkSection section({1000, 500, 1400, 3000}, manager);
    printer.BeginDoc();
    ASSERT_EQ(printer.Canvas().TextWidth("W"), 101);
    // Moves off the first line so that the check of y also proves that the current line is added
    // to the top of the section.
    section.NewLine();
    section.WriteAligned(c.alignment, "W");
    printer.EndDoc();
    if (!c.x) {
      EXPECT_TRUE(printer.Drawings().empty()) << c.alignment;
      continue;
    }
    ASSERT_EQ(printer.Drawings().size(), 1u);
    EXPECT_EQ(printer.Drawings()[0].x, 1000 + *c.x) << c.alignment;
    EXPECT_EQ(printer.Drawings()[0].y, 500 + section.Line()) << c.alignment;
  }
}

TEST(PrinterManager, PrintsPagesUntilThePageIsFinished) {
  RecordingPrinter printer(Metrics(std::nullopt));
  TPrinterManager manager(printer);
  MarkSection header({0, 0, 2480, 300}, manager);
  MarkSection body({0, 300, 2480, 3000}, manager);
  CountedPage page(3);
  // The page and the manager receive pointers to locals of this test, which have to live until
  // Print has returned. The sections are drawn in the order in which they are added.
  page.AddSection(&header);
  page.AddSection(&body);
  manager.SetPage(&page);
  printer.BeginDoc();
  manager.Print();
  printer.EndDoc();
  // BeginDoc already opens the first page, so Print may start a new one only between passes: two
  // new pages for three passes.
  EXPECT_EQ(printer.Pages(), 3);
  std::vector<std::pair<int, int>> marks;
  for (const auto& text : printer.Texts()) marks.emplace_back(text.page, text.y);
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{
                       {1, 0}, {1, 300}, {2, 0}, {2, 300}, {3, 0}, {3, 300}}));
  EXPECT_EQ(body.linesAtDraw, (std::vector<int>{0, 0, 0})) << "every pass starts at the first line";
}

TEST(PrinterManager, WithoutAPageNothingIsPrinted) {
  RecordingPrinter printer;
  TPrinterManager manager(printer);
  printer.BeginDoc();
  manager.Print();
  printer.EndDoc();
  EXPECT_TRUE(printer.Drawings().empty());
  EXPECT_EQ(printer.Pages(), 1);
}

TEST(PrinterManager, MillimetresAndPixelsAtTheResolutionOfEachAxis) {
  RecordingPrinter::Metrics metrics;
  // The axes differ so that a conversion using the resolution of the wrong axis gives a wrong
  // number.
  metrics.logPixelsX = 300;
  metrics.logPixelsY = 600;
  RecordingPrinter printer(metrics);
  TPrinterManager manager(printer);
  EXPECT_EQ(manager.MmToPixelsX(25.4), 300);
  EXPECT_EQ(manager.MmToPixelsY(25.4), 600);
  EXPECT_EQ(manager.MmToPixelsX(10), 118);  // 118.11
  EXPECT_EQ(manager.MmToPixelsY(10), 236);  // 236.22
  EXPECT_EQ(manager.MmToPixelsX(-1), -11);  // -11.81, toward zero
  EXPECT_DOUBLE_EQ(manager.PixelsToMmX(300), 25.4);
  // 300 pixels at 600 per inch are half an inch.
  EXPECT_DOUBLE_EQ(manager.PixelsToMmY(300), 12.7);
}

}  // namespace
}  // namespace dalu::curves
