#pragma once

class QWidget;

namespace dalu::print {

class Printer;

// Prints what the form shows, as one page: its picture scaled to the
// printable area with its proportions kept, from the top left corner.
void PrintScaled(Printer& printer, QWidget& form);

}  // namespace dalu::print
