/*
 * Keeps the job state apart from the device: the public methods check and change printing_ and the
 * page number, and the virtual hooks do the device's work. PrintJob ties BeginDoc and EndDoc or
 * Abort to a scope.
 */
#include "platform/print/printer.h"

#include <limits>
#include <utility>

#include "platform/print/qt_printer.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"

namespace dalu::print {

namespace {

Printer* installed = nullptr;

}  // namespace

// 32767.9 becomes 32767, while 32768.0 throws.
std::int16_t Pixels(double value) {
  const std::int32_t pixels = rtl::Trunc(value);
  if (pixels < std::numeric_limits<std::int16_t>::min() ||
      pixels > std::numeric_limits<std::int16_t>::max()) {
    throw rtl::EConvertError("Printer coordinate out of range: " + std::to_string(pixels));
  }
  return static_cast<std::int16_t>(pixels);
}

// 10 points at 600 pixels per inch are 83.33 pixels, so the height is -83.
int CanvasFont::Height() const { return -rtl::Round(size * pixelsPerInch / 72.0); }

void Printer::RequirePrinting() const {
  if (!printing_) throw rtl::Exception("Printer is not currently printing");
}

void Printer::RequireIdle() const {
  if (printing_) throw rtl::Exception("Printing in progress");
}

void Printer::Choose(const forms::PrintChoice& choice) {
  RequireIdle();
  SelectOutput(choice);
}

void Printer::BeginDoc() {
  RequireIdle();
  // The state changes only after the device has started, so a failed start leaves the printer
  // idle.
  StartDocument();
  printing_ = true;
  pageNumber_ = 1;
}

void Printer::NewPage() {
  RequirePrinting();
  StartPage();
  ++pageNumber_;
}

void Printer::EndDoc() {
  RequirePrinting();
  // Cleared before the device finishes, so the printer is idle again even if FinishDocument
  // throws.
  printing_ = false;
  FinishDocument();
}

void Printer::Abort() {
  if (!printing_) return;
  printing_ = false;
  DiscardDocument();
}

PrintJob::PrintJob(Printer& printer) : printer_(printer) { printer_.BeginDoc(); }

PrintJob::~PrintJob() {
  if (!ended_) printer_.Abort();
}

void PrintJob::End() {
  // Set first, so the destructor does not abort when EndDoc throws.
  ended_ = true;
  printer_.EndDoc();
}

Printer& ThePrinter() {
  if (installed != nullptr) return *installed;
  // Lives as long as the program and is never destroyed: the printer must
  // not outlive the application object.
  static QtPrinter* const platform = new QtPrinter;
  return *platform;
}

Printer* SetPrinter(Printer* printer) { return std::exchange(installed, printer); }

}  // namespace dalu::print
