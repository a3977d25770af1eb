/*
 * Prints a page made of sections and converts between section, physical-page and device
 * coordinates. The manager's constructor reads the printer's geometry once; Print then has the
 * page draw its sections, on a further printer page each time, until the page reports that it is
 * finished. Each section keeps a pixel offset for its current line, which is reset before each
 * drawing and moved on by NewLine. The manager and the sections are held by reference or pointer
 * without being owned, so they must outlive their users.
 */
#include "curves/page_printing.h"

#include "platform/print/printer.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

using print::Pixels;

TPrinterManager::TPrinterManager(print::Printer& printer) : printer_(printer) {
  if (const auto size = printer.Escape(print::EscapeCode::GetPhysPageSize)) {
    pageRect_ = {0, 0, Pixels(size->x), Pixels(size->y)};
  } else {
    pageRect_ = {0, 0, Pixels(printer.PageWidth()), Pixels(printer.PageHeight())};
  }
  printableRect_ = pageRect_;
  if (const auto offset = printer.Escape(print::EscapeCode::GetPrintingOffset)) {
    // With an offset of 100 and a printer page width of 4700, the printable area runs from 100 to
    // 4800 in physical-page pixels.
    const std::int16_t left = Pixels(pageRect_.Left + offset->x);
    const std::int16_t top = Pixels(pageRect_.Top + offset->y);
    printableRect_ = {left, top, Pixels(left + printer.PageWidth()),
                      Pixels(top + printer.PageHeight())};
  }
}

void TPrinterManager::Print() {
  // Without a page nothing is drawn. Otherwise the sections are drawn once before Finished is
  // asked, and drawing has to bring Finished to true, since nothing else ends the loop.
  if (page_ == nullptr) return;
  page_->DrawSections(*this);
  while (!page_->Finished()) {
    printer_.NewPage();
    page_->DrawSections(*this);
  }
}

// Dots per inch and 25.4 mm per inch: 300 pixels at 600 dpi are 12.7 mm.
double TPrinterManager::PixelsToMmX(std::int16_t pixels) const {
  return pixels / static_cast<double>(printer_.LogPixelsX()) * 25.4;
}

double TPrinterManager::PixelsToMmY(std::int16_t pixels) const {
  return pixels / static_cast<double>(printer_.LogPixelsY()) * 25.4;
}

std::int16_t TPrinterManager::MmToPixelsX(double millimetres) const {
  return Pixels(millimetres / 25.4 * printer_.LogPixelsX());
}

std::int16_t TPrinterManager::MmToPixelsY(double millimetres) const {
  return Pixels(millimetres / 25.4 * printer_.LogPixelsY());
}

void TPage::DrawSections(TPrinterManager&) {
  for (TPageSection* section : sections_) {
    section->ResetLine();
    section->Draw(*this);
  }
}

TPageSection::TPageSection(const TPrintRect& rect, TPrinterManager& manager)
    : rect_(rect), manager_(manager) {}

// A section at left 200 with a printable area starting at 100 puts x = 10 at device x 110.
TDevicePoint TPageSection::SectionToDevice(int x, int y) const {
  const TPrintRect& printable = manager_.PrintableRect();
  return {rect_.Left + x - printable.Left, rect_.Top + y - printable.Top};
}

TDevicePoint TPageSection::PageToDevice(int x, int y) const {
  const TPrintRect& page = manager_.PageRect();
  const TPrintRect& printable = manager_.PrintableRect();
  return {x + page.Left - printable.Left, y + page.Top - printable.Top};
}

void TPageSection::ResetLine() { line_ = 0; }

void TPageSection::TextOutSection(int x, int y, const std::string& text) {
  const TDevicePoint at = SectionToDevice(x, y);
  manager_.Printer().Canvas().TextOut(at.x, at.y, text);
}

void TPageSection::TextOutPage(int x, int y, const std::string& text) {
  const TDevicePoint at = PageToDevice(x, y);
  manager_.Printer().Canvas().TextOut(at.x, at.y, text);
}

void TPageSection::LineToSection(int x, int y) {
  const TDevicePoint to = SectionToDevice(x, y);
  manager_.Printer().Canvas().LineTo(to.x, to.y);
}

void TPageSection::LineToPage(int x, int y) {
  const TDevicePoint to = PageToDevice(x, y);
  manager_.Printer().Canvas().LineTo(to.x, to.y);
}

void TPageSection::MoveToSection(int x, int y) {
  const TDevicePoint to = SectionToDevice(x, y);
  manager_.Printer().Canvas().MoveTo(to.x, to.y);
}

void TPageSection::MoveToPage(int x, int y) {
  const TDevicePoint to = PageToDevice(x, y);
  manager_.Printer().Canvas().MoveTo(to.x, to.y);
}

void TPageSection::WriteAligned(int alignment, const std::string& text) {
  const int width = rect_.Right - rect_.Left;
  const int textWidth = manager_.Printer().Canvas().TextWidth(text);
  // For a section 1000 wide and a text 300 wide, Right starts at 700 and Centred at 350. A text
  // wider than the section gets a negative start and sticks out on the left.
  switch (alignment) {
    case Left: TextOutSection(0, line_, text); break;
    case Right: TextOutSection(width - textWidth, line_, text); break;
    case Centred: TextOutSection((width - textWidth) / 2, line_, text); break;
    default: break;
  }
}

int TPageSection::LineHeight() {
  // A font height given as a character height is negative, so the sign is turned: -12 gives
  // -15.999996, cut to -15, hence 15 pixels.
  return -rtl::Trunc(manager_.Printer().Canvas().Font().Height() * 1.333333);
}

void TPageSection::NewLine() { line_ = Pixels(line_ + LineHeight()); }

// A font shrunk to nothing has no line height: no line fits, so a caller's
// loop over the remaining lines ends.
int TPageSection::RemainingLines() {
  const int height = LineHeight();
  if (height <= 0) return 0;
  // A section 100 high at line offset 30 with 15-pixel lines has 70 / 15 = 4 lines left. The
  // result turns negative once the offset is a full line or more below the bottom.
  return (rect_.Bottom - rect_.Top - line_) / height;
}

}  // namespace dalu::curves
