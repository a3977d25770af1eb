#pragma once

#include <optional>
#include <string>

#include "platform/forms/prompts.h"

class QImage;
class QRect;

namespace dalu::print {

// A printer coordinate: device pixels in the signed 16 bits that page
// layouts are computed in, taken toward zero. A value outside them raises
// EConvertError instead of wrapping round.
std::int16_t Pixels(double value);

// The canvas font as the form library's printer font: a size in points over
// the device's pixels per inch; its height is the negative character height
// in device pixels.
struct CanvasFont {
  std::string name = "Arial";
  int size = 10;
  int pixelsPerInch = 96;
  bool bold = false;
  bool italic = false;

  // -Round(size x pixels per inch / 72).
  int Height() const;
};

// Where a print draws, in device pixels from the top left corner of the
// printable area.
class PrinterCanvas {
public:
  virtual ~PrinterCanvas() = default;

  CanvasFont& Font() { return font_; }
  const CanvasFont& Font() const { return font_; }
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int width) { penWidth_ = width; }

  virtual void MoveTo(int x, int y) = 0;
  // A line from the pen position, which then moves there.
  virtual void LineTo(int x, int y) = 0;
  // The text with its top left corner at (x, y).
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
  virtual void StretchDraw(const QRect& rect, const QImage& image) = 0;

private:
  CanvasFont font_;
  int penWidth_ = 1;
};

// The printer escapes that answer the page geometry.
enum class EscapeCode { GetPhysPageSize = 12, GetPrintingOffset = 13 };

struct DevicePoint {
  int x = 0;
  int y = 0;
  bool operator==(const DevicePoint&) const = default;
};

// The program's printer: one print job at a time, page by page.
class Printer {
public:
  virtual ~Printer() = default;

  // Takes the printer and output file of the print dialog; raises
  // "Printing in progress" during a job.
  void Choose(const forms::PrintChoice& choice);

  // Starts a job on page 1; raises "Printing in progress" during a job.
  void BeginDoc();
  // Raise "Printer is not currently printing" outside a job.
  void NewPage();
  void EndDoc();
  // Ends the job and throws its pages away; nothing outside a job.
  void Abort();
  bool Printing() const { return printing_; }
  int PageNumber() const { return pageNumber_; }

  // The printable area.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  // GetPhysPageSize answers the paper's width and height, GetPrintingOffset
  // where the printable area begins on it; nothing when the driver does not
  // answer the escape.
  virtual std::optional<DevicePoint> Escape(EscapeCode code) const = 0;
  // GetDeviceCaps LOGPIXELSX and LOGPIXELSY.
  virtual int LogPixelsX() const = 0;
  virtual int LogPixelsY() const = 0;
  virtual PrinterCanvas& Canvas() = 0;

protected:
  virtual void SelectOutput(const forms::PrintChoice& choice) = 0;
  virtual void StartDocument() = 0;
  virtual void StartPage() = 0;
  virtual void FinishDocument() = 0;
  virtual void DiscardDocument() = 0;

private:
  void RequireIdle() const;
  void RequirePrinting() const;

  bool printing_ = false;
  int pageNumber_ = 0;
};

// A print job for a scope: begun on construction, ended by End; a scope
// left without End (an error) aborts it.
class PrintJob {
public:
  explicit PrintJob(Printer& printer);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  void End();

private:
  Printer& printer_;
  bool ended_ = false;
};

// The program's printer: the one installed, else the platform's printer,
// made on first use.
Printer& ThePrinter();
// Installs `printer` (not owned; nil for the platform's) and answers the
// previous one.
Printer* SetPrinter(Printer* printer);

}  // namespace dalu::print
