#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "platform/print/printer.h"

namespace dalu::print::test {

// A printer for tests: fixed metrics, escapes that answer or fail as the
// test says, and every drawing call recorded with the page it went to.
// A character is half the font's character height wide (rounded up), a
// text line five quarters of it high, so tests can work positions out.
class RecordingPrinter : public Printer {
public:
  struct Metrics {
    int logPixelsX = 300;
    int logPixelsY = 300;
    int pageWidth = 2400;
    int pageHeight = 3400;
    // Nothing: the driver does not answer that escape.
    std::optional<DevicePoint> physicalPage = DevicePoint{2480, 3508};
    std::optional<DevicePoint> printingOffset = DevicePoint{40, 54};
  };

  struct Drawing {
    enum class Kind { Line, Text, Image };
    Kind kind = Kind::Text;
    int page = 0;
    int x = 0;  // a line's start, a text's or an image's top left corner
    int y = 0;
    int toX = 0;  // a line's end, an image's bottom right corner
    int toY = 0;
    std::string text;
    CanvasFont font;
    int penWidth = 0;
  };

  explicit RecordingPrinter(Metrics metrics);
  RecordingPrinter() : RecordingPrinter(Metrics{}) {}

  int PageWidth() const override { return metrics_.pageWidth; }
  int PageHeight() const override { return metrics_.pageHeight; }
  std::optional<DevicePoint> Escape(EscapeCode code) const override;
  int LogPixelsX() const override { return metrics_.logPixelsX; }
  int LogPixelsY() const override { return metrics_.logPixelsY; }
  PrinterCanvas& Canvas() override { return canvas_; }

  // The drawing calls of the last job; cleared when a job begins.
  const std::vector<Drawing>& Drawings() const { return drawings_; }
  std::vector<Drawing> Texts() const;
  std::vector<Drawing> TextsOnPage(int page) const;
  // The pages of the last job, and how it ended.
  int Pages() const { return pages_; }
  int FinishedJobs() const { return finishedJobs_; }
  int AbortedJobs() const { return abortedJobs_; }
  const std::vector<forms::PrintChoice>& Choices() const { return choices_; }
  // The next page that a job starts raises, as a printer out of paper does.
  void FailAtPage(int page) { failingPage_ = page; }

  static int CharWidth(const CanvasFont& font);
  static int LineHeight(const CanvasFont& font);

protected:
  void SelectOutput(const forms::PrintChoice& choice) override { choices_.push_back(choice); }
  void StartDocument() override;
  void StartPage() override;
  void FinishDocument() override { ++finishedJobs_; }
  void DiscardDocument() override { ++abortedJobs_; }

private:
  class Recorder : public PrinterCanvas {
  public:
    explicit Recorder(RecordingPrinter& printer) : printer_(printer) {}
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;
    void StretchDraw(const QRect& rect, const QImage& image) override;

  private:
    Drawing Begun(Drawing::Kind kind, int x, int y) const;

    RecordingPrinter& printer_;
    int penX_ = 0;
    int penY_ = 0;
  };

  void Record(const Drawing& drawing);

  Metrics metrics_;
  Recorder canvas_{*this};
  std::vector<Drawing> drawings_;
  std::vector<forms::PrintChoice> choices_;
  int pages_ = 0;
  int finishedJobs_ = 0;
  int abortedJobs_ = 0;
  std::optional<int> failingPage_;
};

}  // namespace dalu::print::test
