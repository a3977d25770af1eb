/*
 * Drives a QPrinter through one QPainter that the printer and its canvas share. StartDocument
 * makes the painter active and FinishDocument or DiscardDocument ends it; lines, text and images
 * can be drawn only in between, while text can be measured at other times too. Choosing an output
 * also updates the canvas font's pixels per inch, so that point sizes fit the new device.
 */
#include "platform/print/qt_printer.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPrinterInfo>

#include "platform/rtl/exception.h"

namespace dalu::print {

QFont QtCanvas::CurrentFont() const {
  QFont font(QString::fromStdString(Font().name));
  // Height() is negative, so its negation is the pixel size: 83 for 10 points at 600 pixels per
  // inch. Qt rejects a pixel size below 1, hence the lower bound.
  font.setPixelSize(std::max(1, -Font().Height()));
  font.setBold(Font().bold);
  font.setItalic(Font().italic);
  return font;
}

QPainter& QtCanvas::ActivePainter() {
  if (!painter_.isActive()) throw rtl::Exception("Printer is not currently printing");
  return painter_;
}

// Only remembers the position, so it needs no active painter; LineTo does the drawing.
void QtCanvas::MoveTo(int x, int y) { penPosition_ = QPoint(x, y); }

void QtCanvas::LineTo(int x, int y) {
  QPainter& painter = ActivePainter();
  painter.setPen(QPen(Qt::black, PenWidth()));
  painter.drawLine(penPosition_, QPoint(x, y));
  penPosition_ = QPoint(x, y);
}

void QtCanvas::TextOut(int x, int y, const std::string& text) {
  QPainter& painter = ActivePainter();
  const QFont font = CurrentFont();
  painter.setFont(font);
  painter.setPen(Qt::black);
  // Qt places text by its baseline, so the ascent is added to y to make y the top edge. The
  // metrics are taken for the print device, because those of the screen would not match its
  // resolution.
  painter.drawText(QPoint(x, y + QFontMetrics(font, &device_).ascent()),
                   QString::fromStdString(text));
}

int QtCanvas::TextWidth(const std::string& text) {
  return QFontMetrics(CurrentFont(), &device_).horizontalAdvance(QString::fromStdString(text));
}

// The height comes from the font alone and is that of one line, whatever the text.
int QtCanvas::TextHeight(const std::string&) {
  return QFontMetrics(CurrentFont(), &device_).height();
}

void QtCanvas::StretchDraw(const QRect& rect, const QImage& image) {
  ActivePainter().drawImage(rect, image);
}

// Replaces the canvas font's default of 96 with the device's own value, so that text is sized
// correctly before an output has been chosen.
QtPrinter::QtPrinter() { Canvas().Font().pixelsPerInch = LogPixelsY(); }

void QtPrinter::SelectOutput(const forms::PrintChoice& choice) {
  // An output file takes precedence over a printer name. The format is set explicitly, so a file
  // name without a .pdf suffix still produces a PDF.
  if (!choice.outputFile.empty()) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(kPdfResolution);
    printer_.setOutputFileName(QString::fromStdString(choice.outputFile));
  } else {
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(choice.printerName.empty()
                                ? QPrinterInfo::defaultPrinterName()
                                : QString::fromStdString(choice.printerName));
  }
  // The new output can have another resolution, and a stale value would give text of the wrong
  // size.
  Canvas().Font().pixelsPerInch = LogPixelsY();
}

int QtPrinter::PageWidth() const {
  return printer_.pageRect(QPrinter::DevicePixel).toRect().width();
}

int QtPrinter::PageHeight() const {
  return printer_.pageRect(QPrinter::DevicePixel).toRect().height();
}

std::optional<DevicePoint> QtPrinter::Escape(EscapeCode code) const {
  const QRect paper = printer_.paperRect(QPrinter::DevicePixel).toRect();
  if (paper.isEmpty()) return std::nullopt;
  switch (code) {
    case EscapeCode::GetPhysPageSize: return DevicePoint{paper.width(), paper.height()};
    case EscapeCode::GetPrintingOffset: {
      // The subtraction also holds when the paper's corner is not the origin: a page corner at (0,
      // 0) and a paper corner at (-100, -100) give the offset (100, 100).
      const QPoint offset =
          printer_.pageRect(QPrinter::DevicePixel).toRect().topLeft() - paper.topLeft();
      return DevicePoint{offset.x(), offset.y()};
    }
  }
  return std::nullopt;
}

int QtPrinter::LogPixelsX() const { return printer_.logicalDpiX(); }
int QtPrinter::LogPixelsY() const { return printer_.logicalDpiY(); }

void QtPrinter::StartDocument() {
  // Throwing here keeps BeginDoc from marking the job as begun.
  if (!painter_.begin(&printer_)) {
    const QString where = printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName()
                                                                         : printer_.printerName();
    throw rtl::Exception("Cannot print on " +
                         (where.isEmpty() ? "no printer" : where.toStdString()));
  }
}

void QtPrinter::StartPage() {
  if (!printer_.newPage()) throw rtl::Exception("The printer cannot start a new page");
}

void QtPrinter::FinishDocument() {
  if (!painter_.end()) throw rtl::Exception("The printer did not finish the print");
}

// A PDF engine cannot abort: the file it leaves is removed, so that no
// half print looks like a whole one.
void QtPrinter::DiscardDocument() {
  // The abort has to come before the painter ends, since ending the painter completes the
  // document.
  printer_.abort();
  if (painter_.isActive()) painter_.end();
  // Removed after the painter has ended, when the engine has finished writing the file.
  if (printer_.outputFormat() == QPrinter::PdfFormat) QFile::remove(printer_.outputFileName());
}

}  // namespace dalu::print
