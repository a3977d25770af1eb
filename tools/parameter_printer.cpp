/*
 * Prints the parameter tree as indented lines with a header and footer on each page.
 * PrintButtonClick asks for the print choice, raises both busy states and runs Print, whose
 * failures it reports. Print prepares the title, job, font and layout in that order, then lets
 * WalkPrint hand the parameters to PrintLine. PrintLine, NewLine and BreakPage share y_ and
 * pageFull_, which carry the position from one line to the next. All drawing goes through Rule and
 * TextAt, which turn page coordinates into printer coordinates.
 */
#include "tools/parameter_printer.h"

#include <cstdlib>

#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "platform/forms/exception_barrier.h"
#include "platform/print/printer.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"
#include "tools/parameter_line_text.h"
#include "tools/parameter_print_host.h"
#include "tools/parameter_walk.h"

namespace dalu::tools {

using print::Pixels;

namespace {

constexpr const char* kBrand = "Corvak";

}  // namespace

ParameterPrintLayout LayoutFor(const print::Printer& printer) {
  ParameterPrintLayout layout;
  layout.pixelsPerInchX = Pixels(printer.LogPixelsX());
  layout.pixelsPerInchY = Pixels(printer.LogPixelsY());
  if (const auto offset = printer.Escape(print::EscapeCode::GetPrintingOffset)) {
    layout.offsetX = Pixels(offset->x);
    layout.offsetY = Pixels(offset->y);
  }
  const double inchX = layout.pixelsPerInchX;
  const double inchY = layout.pixelsPerInchY;
  // Distances are inches times resolution: at 600 pixels per inch the header rule lies at 540 and
  // one indent step is 150 pixels.
  layout.headerTop = Pixels(0.6 * inchY);
  layout.headerRule = Pixels(0.9 * inchY);
  layout.bottomMargin = Pixels(0.7 * inchY);
  layout.leftMargin = Pixels(0.8 * inchX);
  layout.rightMargin = Pixels(0.8 * inchX);
  layout.ruleGap = Pixels(0.04 * inchX);
  layout.indentStep = Pixels(0.25 * inchX);
  const auto page = printer.Escape(print::EscapeCode::GetPhysPageSize);
  layout.pageWidth = Pixels(page ? page->x : printer.PageWidth());
  layout.pageHeight = Pixels(page ? page->y : printer.PageHeight());
  return layout;
}

TParameterPrinter::TParameterPrinter(ParameterPrintHost& host)
    : TParameterPrinter(host, print::ThePrinter()) {}

TParameterPrinter::TParameterPrinter(ParameterPrintHost& host, print::Printer& printer)
    : host_(host), printer_(printer) {}

void TParameterPrinter::PrintButtonClick() {
  const std::optional<forms::PrintChoice> choice =
      forms::CurrentPrompts().Print(forms::PrintDialog{});
  if (!choice) return;
  // A job already running ends the click here, before the window goes busy or the printer choice
  // changes.
  if (printer_.Printing()) {
    forms::ShowMessage("Printer is busy!");
    return;
  }
  InspectorBusy busy(host_);
  if (!busy.Began()) return;
  const rtl::FlagGuard baseBusy = host_.BaseBusyGuard();
  try {
    printer_.Choose(*choice);
    Print(choice->range);
  } catch (...) {
    // By now unwinding has destroyed the PrintJob of Print, so the messages below appear after the
    // job has been left.
    const std::string message = forms::MessageOf(std::current_exception());
    // Ends the window's busy state before the dialogs open; the later call from the destructor
    // then does nothing. The base flag stays raised until the method returns.
    busy.End();
    forms::Beep(forms::BeepKind::Error);
    forms::ShowMessage(message);
    forms::Ask(forms::BoxType::Error, "Printing failed!", {forms::Button::Abort});
  }
}

void TParameterPrinter::Print(forms::PrintRange range) {
  parameters::TDeviceServices& services = host_.DeviceServices();
  parameters::TParameterFactory* factory = services.Factory();
  // Checked before the job exists, so this failure starts no print.
  if (factory == nullptr) throw rtl::Exception("Internal error: no device services available!");
  const parameters::TParameterTree& tree = host_.ParameterTree();
  title_ = services.ProductName() + " Parameter: ";
  if (range == forms::PrintRange::Selection) title_ += tree.PathText();

  print::PrintJob job(printer_);
  // The font needs the printer's resolution before any text is measured, because line spacing and
  // page breaks follow from its height.
  printer_.Canvas().Font().pixelsPerInch = printer_.LogPixelsY();
  layout_ = LayoutFor(printer_);
  printer_.Canvas().Font().size = kFontSize;
  PrintPageFrame();
  // The first line starts half a line below the header rule: a rule at 540 and an advance of 110
  // give 595. This relies on PrintPageFrame leaving the font at its former size.
  y_ = layout_.headerRule + LineAdvance() / 2;
  pageFull_ = false;
  WalkPrint(range, tree, *factory, services.ReadMask(),
            [this](parameters::TParameter& parameter, int depth) { PrintLine(parameter, depth); });
  job.End();
}

// The size steps cancel out, +4, -2 and -2: from 10 the brand prints at 14, the title at 12 and
// the footer at 10 again. Bold and italic are off afterwards, whatever they were before.
void TParameterPrinter::PrintPageFrame() {
  print::PrinterCanvas& canvas = printer_.Canvas();
  print::CanvasFont& font = canvas.Font();
  const int right = layout_.pageWidth - layout_.rightMargin;
  Rule(layout_.headerRule - layout_.ruleGap);

  font.bold = true;
  font.italic = true;
  font.size += 4;
  TextAt(right - canvas.TextWidth(kBrand), layout_.headerTop, kBrand);
  // Measured while the brand's size is still set. The title is lowered by the difference of the
  // two heights, so 90 and 77 move it down 13 pixels.
  const int brandHeight = canvas.TextHeight("A");
  font.size -= 2;

  // The title stands on the base line of the brand word.
  font.bold = false;
  font.italic = false;
  const int titleHeight = canvas.TextHeight("A");
  TextAt(layout_.leftMargin, layout_.headerTop + brandHeight - titleHeight, title_);
  font.size -= 2;

  Rule(layout_.pageHeight - layout_.bottomMargin - layout_.ruleGap);
  const std::string page = "Page " + std::to_string(printer_.PageNumber());
  // The midpoint between the two margins, less half the text width, which centres the page number
  // even when the margins differ.
  TextAt((layout_.pageWidth + layout_.leftMargin - layout_.rightMargin) / 2 -
             canvas.TextWidth(page) / 2,
         layout_.pageHeight - layout_.bottomMargin, page);
}

// A page break comes before the line that no longer fits, so that no page
// holds only its frame.
void TParameterPrinter::PrintLine(parameters::TParameter& parameter, int depth) {
  // The text is fetched before the page break, so a failed read does not begin a new page.
  const std::string text = ParameterLineText(parameter);
  if (pageFull_) BreakPage();
  // Must follow BreakPage, since the page frame switches bold off. A selection stays plain even
  // when it is a folder.
  printer_.Canvas().Font().bold = parameter.IsFolder() && !parameter.IsSelection();
  TextAt(layout_.leftMargin + depth * layout_.indentStep, y_, text);
  NewLine();
}

void TParameterPrinter::NewLine() {
  const int advance = LineAdvance();
  y_ += advance;
  // Looks ahead by 1.2 lines from the new position. With an advance of 100 and a limit of 6000, a
  // line at 5880 still fits, while 5881 marks the page as full. The break itself waits for another
  // line, so the last line leaves no empty page behind.
  pageFull_ = y_ + rtl::Trunc(1.2 * advance) > layout_.pageHeight - layout_.bottomMargin;
}

void TParameterPrinter::BreakPage() {
  y_ = layout_.headerRule + LineAdvance() / 2;
  // The new page must begin before the frame is drawn; otherwise the frame would land on the old
  // page.
  printer_.NewPage();
  PrintPageFrame();
  pageFull_ = false;
}

// A third more than the character height of the font.
int TParameterPrinter::LineAdvance() {
  // The sign of the font height is dropped and the result is cut to whole pixels: a height of -83
  // gives 110.
  return rtl::Trunc(1.333333 * std::abs(printer_.Canvas().Font().Height()));
}

void TParameterPrinter::Rule(int y) {
  print::PrinterCanvas& canvas = printer_.Canvas();
  canvas.MoveTo(layout_.leftMargin - layout_.offsetX, y - layout_.offsetY);
  canvas.LineTo(layout_.pageWidth - layout_.rightMargin - layout_.offsetX, y - layout_.offsetY);
}

void TParameterPrinter::TextAt(int x, int y, const std::string& text) {
  // With a printing offset of 100, a page position of 480 is drawn at 380, which keeps margins
  // measured from the paper's edge.
  printer_.Canvas().TextOut(x - layout_.offsetX, y - layout_.offsetY, text);
}

}  // namespace dalu::tools
