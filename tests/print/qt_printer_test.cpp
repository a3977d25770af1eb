// The desktop's printer printing to a PDF file, read back with Ghostscript.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/print/qt_printer.h"
#include "platform/rtl/exception.h"
#include "tests/print/pdf_text.h"
#include "tests/support/test_env.h"

namespace dalu::print::test {
namespace {

// Only the output file is set; the other fields keep their defaults.
forms::PrintChoice PdfChoice(const std::filesystem::path& file) {
  forms::PrintChoice choice;
  choice.outputFile = file.string();
  return choice;
}

TEST(QtPrinter, PrintsPagesToAPdfFileWithoutAPrinter) {
  const auto pdf = dalu::test::TestRoot() / "two pages.pdf";
  QtPrinter printer;
  printer.Choose(PdfChoice(pdf));
  // The metrics are read before BeginDoc, so the choice alone must already have switched them to
  // those of the PDF output.
  EXPECT_EQ(printer.LogPixelsX(), QtPrinter::kPdfResolution);
  EXPECT_EQ(printer.LogPixelsY(), QtPrinter::kPdfResolution);
  const auto paper = printer.Escape(EscapeCode::GetPhysPageSize);
  const auto offset = printer.Escape(EscapeCode::GetPrintingOffset);
  // Has to be an ASSERT, because the lines below dereference both optionals.
  ASSERT_TRUE(paper && offset);
  // The printable area lies inside the paper.
  EXPECT_GE(offset->x, 0);
  EXPECT_GE(offset->y, 0);
  EXPECT_LE(offset->x + printer.PageWidth(), paper->x);
  EXPECT_LE(offset->y + printer.PageHeight(), paper->y);
  EXPECT_GT(printer.PageWidth(), 4000);

  printer.BeginDoc();
  PrinterCanvas& canvas = printer.Canvas();
  // The font works its height out from its own pixelsPerInch, so it must be given the printer's
  // vertical resolution before sizes mean anything on the page.
  canvas.Font().pixelsPerInch = printer.LogPixelsY();
  canvas.Font().size = 12;
  // At 600 pixels per inch, 12 points make 12 * 600 / 72 = 100 pixels.
  EXPECT_EQ(canvas.Font().Height(), -100);
  const int narrow = canvas.TextWidth("Pump");
  canvas.Font().bold = true;
  EXPECT_GT(canvas.TextWidth("Pump"), narrow);
  // A text line takes more room than the character height of 100.
  EXPECT_GT(canvas.TextHeight("A"), 100);
  canvas.TextOut(300, 300, "Speed: 1.5 m/s");
  canvas.MoveTo(300, 500);
  canvas.LineTo(3000, 500);
  printer.NewPage();
  canvas.TextOut(300, 300, "Page 2");
  // The file is read back only after the job has ended, when the document is complete.
  printer.EndDoc();

  const auto pages = PdfPageTexts(pdf);
  ASSERT_EQ(pages.size(), 2u);
  // Searches for the text instead of comparing the whole page, so the check does not depend on
  // what else the text device puts out.
  EXPECT_NE(pages[0].find("Speed: 1.5 m/s"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Page 2"), std::string::npos) << pages[1];
}

// Something is drawn before the abort, so the job has content to throw away.
TEST(QtPrinter, AnAbortedJobLeavesNoFile) {
  const auto pdf = dalu::test::TestRoot() / "aborted.pdf";
  QtPrinter printer;
  printer.Choose(PdfChoice(pdf));
  printer.BeginDoc();
  printer.Canvas().TextOut(100, 100, "half");
  printer.Abort();
  EXPECT_FALSE(printer.Printing());
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(QtPrinter, AFileThatCannotBeWrittenFailsTheStartOfTheJob) {
  QtPrinter printer;
  // Choose accepts the path although its folder does not exist; the error is due at BeginDoc,
  // which must also leave the printer idle.
  printer.Choose(PdfChoice(dalu::test::TestRoot() / "no such folder" / "x.pdf"));
  EXPECT_THROW(printer.BeginDoc(), rtl::Exception);
  EXPECT_FALSE(printer.Printing());
}

}  // namespace
}  // namespace dalu::print::test
