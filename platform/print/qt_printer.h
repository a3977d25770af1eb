#pragma once

#include <QPainter>
#include <QPrinter>

#include "platform/print/printer.h"

namespace dalu::print {

// The canvas of a Qt paint device; draws while its painter is active.
class QtCanvas : public PrinterCanvas {
public:
  QtCanvas(QPaintDevice& device, QPainter& painter) : device_(device), painter_(painter) {}

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  void StretchDraw(const QRect& rect, const QImage& image) override;

private:
  QFont CurrentFont() const;
  QPainter& ActivePainter();

  QPaintDevice& device_;
  QPainter& painter_;
  QPoint penPosition_;
};

// The desktop's printer (QPrinter): the default printer until the print
// dialog chooses another or a PDF file. The escapes answer from the paper
// and page rectangles, so the printing offset is where the printable area
// begins on the paper.
class QtPrinter : public Printer {
public:
  // PDF files are made at this resolution; page sizes stay well inside the
  // 16 bits of a page layout.
  static constexpr int kPdfResolution = 600;

  QtPrinter();

  int PageWidth() const override;
  int PageHeight() const override;
  std::optional<DevicePoint> Escape(EscapeCode code) const override;
  int LogPixelsX() const override;
  int LogPixelsY() const override;
  PrinterCanvas& Canvas() override { return canvas_; }

protected:
  void SelectOutput(const forms::PrintChoice& choice) override;
  void StartDocument() override;
  void StartPage() override;
  void FinishDocument() override;
  void DiscardDocument() override;

private:
  QPrinter printer_{QPrinter::HighResolution};
  QPainter painter_;
  QtCanvas canvas_{printer_, painter_};
};

}  // namespace dalu::print
