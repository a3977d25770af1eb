// The printer's job states, the canvas font and a form printed to the page,
// on the recording printer.

#include <gtest/gtest.h>

#include <QLabel>

#include "platform/print/print_scaled.h"
#include "platform/print/printer.h"
#include "platform/rtl/exception.h"
#include "tests/print/recording_printer.h"
#include "tests/support/error_of.h"

namespace dalu::print::test {
namespace {

using dalu::test::ErrorOf;

// Walks one job through its states: calls that need a job fail before BeginDoc, and calls that
// need an idle printer fail after it.
TEST(Printer, AJobCountsItsPagesAndRefusesWhatDoesNotFitItsState) {
  RecordingPrinter printer;
  EXPECT_EQ(ErrorOf([&] { printer.NewPage(); }), "Printer is not currently printing");
  EXPECT_EQ(ErrorOf([&] { printer.EndDoc(); }), "Printer is not currently printing");
  EXPECT_EQ(ErrorOf([&] { printer.Canvas().TextOut(0, 0, "x"); }),
            "Printer is not currently printing");
  printer.BeginDoc();
  EXPECT_TRUE(printer.Printing());
  EXPECT_EQ(printer.PageNumber(), 1);
  EXPECT_EQ(ErrorOf([&] { printer.BeginDoc(); }), "Printing in progress");
  EXPECT_EQ(ErrorOf([&] { printer.Choose(forms::PrintChoice{}); }), "Printing in progress");
  // The refused choice must not have reached SelectOutput, where the recording printer notes it.
  EXPECT_TRUE(printer.Choices().empty());
  printer.NewPage();
  printer.NewPage();
  // BeginDoc opens page 1 by itself, so two calls of NewPage lead to page 3.
  EXPECT_EQ(printer.PageNumber(), 3);
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.Pages(), 3);
  EXPECT_EQ(printer.FinishedJobs(), 1);
  // Without a running job Abort does nothing, so DiscardDocument is not called and the count stays
  // at zero.
  printer.Abort();
  EXPECT_EQ(printer.AbortedJobs(), 0);
}

TEST(Printer, AJobLeftWithoutItsEndIsAborted) {
  RecordingPrinter printer;
  // Page 2 is the one the first NewPage starts. Its exception skips job.End(), so the PrintJob is
  // destroyed during unwinding and has to abort the job.
  printer.FailAtPage(2);
  EXPECT_EQ(ErrorOf([&] {
              PrintJob job(printer);
              printer.NewPage();
              job.End();
            }),
            "Out of paper");
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.AbortedJobs(), 1);
  EXPECT_EQ(printer.FinishedJobs(), 0);
  {
    // The failing page is still set, but this job ends on page 1 and never reaches it. It shows
    // that the printer is usable again after the abort.
    PrintJob job(printer);
    job.End();
  }
  EXPECT_EQ(printer.FinishedJobs(), 1);
  EXPECT_EQ(printer.AbortedJobs(), 1);
}

// The height is size * pixelsPerInch / 72, rounded and negated: 10 * 300 / 72 = 41.67 gives -42.
// The remarks in the table show the quotient before rounding.
TEST(Printer, FontHeightIsTheSizeOverThePixelsPerInch) {
  struct Case {
    int size;
    int pixelsPerInch;
    int height;
  };
  const Case cases[] = {
      {10, 300, -42},  // 41.67
      {10, 600, -83},  // 83.33
      {14, 300, -58},  // 58.33
      {12, 72, -12},   // exact
      {3, 60, -2},     // 2.5: halves go to the even neighbour
      {9, 96, -12},    // exact
      {0, 600, 0},
  };
  for (const Case& c : cases) {
    CanvasFont font;
    font.size = c.size;
    font.pixelsPerInch = c.pixelsPerInch;
    EXPECT_EQ(font.Height(), c.height) << c.size << " pt at " << c.pixelsPerInch;
  }
}

// The fraction is dropped before the range counts: 32767.9 still fits as 32767, while 32768 is
// refused.
TEST(Printer, PixelsTruncateAndRefuseWhatSixteenBitsCannotHold) {
  EXPECT_EQ(Pixels(123.9), 123);
  EXPECT_EQ(Pixels(-5.5), -5);
  EXPECT_EQ(Pixels(32767.9), 32767);
  EXPECT_EQ(Pixels(-32768), -32768);
  EXPECT_THROW(Pixels(32768), rtl::EConvertError);
  EXPECT_THROW(Pixels(-40000), rtl::EConvertError);
}

TEST(Printer, TheInstalledPrinterIsTheProgramsPrinter) {
  RecordingPrinter printer;
  Printer* previous = SetPrinter(&printer);
  EXPECT_EQ(&ThePrinter(), &printer);
  // The local printer dies with this test, so the previous one must be put back or the global
  // pointer would dangle.
  SetPrinter(previous);
  EXPECT_NE(&ThePrinter(), &printer);
}

// The smaller of the two ratios sets the scale. For 200 x 100 these are 2400 / 200 = 12 and 3400 /
// 100 = 34, so the form is drawn at 12 times, 2400 x 1200. For 100 x 400 they are 24 and 8.5, and
// the height decides.
TEST(PrintScaled, TheFormFillsThePageWidthOrHeightWithItsProportions) {
  struct Case {
    int width;
    int height;
    QRect drawn;
  };
  // The page is 2400 x 3400.
  const Case cases[] = {
      {200, 100, QRect(0, 0, 2400, 1200)},
      {100, 400, QRect(0, 0, 850, 3400)},
      {240, 340, QRect(0, 0, 2400, 3400)},
  };
  for (const Case& c : cases) {
    QLabel form("form");
    form.resize(c.width, c.height);
    RecordingPrinter printer;
    PrintScaled(printer, form);
    ASSERT_EQ(printer.Drawings().size(), 1u);
    const auto& image = printer.Drawings()[0];
    EXPECT_EQ(image.kind, RecordingPrinter::Drawing::Kind::Image);
    // A QRect made from two points includes both, while toX and toY lie one past the last pixel,
    // hence the - 1: toX 2400 gives the right edge 2399 and the width 2400.
    EXPECT_EQ(QRect(QPoint(image.x, image.y), QPoint(image.toX - 1, image.toY - 1)), c.drawn)
        << c.width << " x " << c.height;
    EXPECT_EQ(printer.Pages(), 1);
    EXPECT_EQ(printer.FinishedJobs(), 1);
    EXPECT_FALSE(printer.Printing());
  }
}

}  // namespace
}  // namespace dalu::print::test
