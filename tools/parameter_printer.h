#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/prompts.h"

namespace dalu::parameters {
class TParameter;
}

namespace dalu::print {
class Printer;
}

namespace dalu::tools {

class ParameterPrintHost;

// The layout of a parameter print in printer pixels, worked out from the
// printer's resolution so that the print looks the same on every printer.
// Positions are page coordinates: drawing subtracts the printing offset.
struct ParameterPrintLayout {
  std::int16_t pixelsPerInchX = 0;
  std::int16_t pixelsPerInchY = 0;
  std::int16_t offsetX = 0;
  std::int16_t offsetY = 0;
  std::int16_t headerTop = 0;
  std::int16_t headerRule = 0;
  std::int16_t bottomMargin = 0;
  std::int16_t leftMargin = 0;
  std::int16_t rightMargin = 0;
  std::int16_t ruleGap = 0;
  std::int16_t indentStep = 0;
  std::int16_t pageWidth = 0;
  std::int16_t pageHeight = 0;
  bool operator==(const ParameterPrintLayout&) const = default;
};

// The layout for a printer: the printing offset and the physical page from
// its escapes, or 0, 0 and its page size when the driver does not answer.
ParameterPrintLayout LayoutFor(const print::Printer& printer);

// The inspector's print button: the parameter tree of the window's
// controller, or the selected part of it, one line per parameter with its
// value, folders bold and their contents indented, under a page header
// with the brand word, the product and the path, above a footer with the
// page number.
class TParameterPrinter {
public:
  static constexpr int kFontSize = 10;

  // Prints on the program's printer unless a printer is given.
  explicit TParameterPrinter(ParameterPrintHost& host);
  TParameterPrinter(ParameterPrintHost& host, print::Printer& printer);

  // PrintButtonClick: the print dialog, then the print while the window is
  // busy; a failure ends the job and is shown.
  void PrintButtonClick();

  const ParameterPrintLayout& Layout() const { return layout_; }

private:
  void Print(forms::PrintRange range);
  void PrintPageFrame();
  void PrintLine(parameters::TParameter& parameter, int depth);
  void NewLine();
  void BreakPage();
  int LineAdvance();
  void Rule(int y);
  void TextAt(int x, int y, const std::string& text);

  ParameterPrintHost& host_;
  print::Printer& printer_;
  ParameterPrintLayout layout_;
  std::string title_;
  int y_ = 0;
  // The last line filled the page: the next one starts a new page.
  bool pageFull_ = false;
};

}  // namespace dalu::tools
