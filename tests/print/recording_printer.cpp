/*
 * Keeps print output in memory as a list of records instead of sending it to a device. The canvas
 * turns a drawing call into a Drawing stamped with the current page, font and pen, and passes it
 * to Record, which accepts it only while a job is running. The job hooks maintain the page number
 * used for that stamp, and the records outlast the job so that tests can read them afterwards.
 */
#include "tests/print/recording_printer.h"

#include <cstdlib>

#include "platform/rtl/exception.h"

namespace dalu::print::test {

RecordingPrinter::RecordingPrinter(Metrics metrics) : metrics_(metrics) {
  canvas_.Font().pixelsPerInch = metrics_.logPixelsY;
}

std::optional<DevicePoint> RecordingPrinter::Escape(EscapeCode code) const {
  return code == EscapeCode::GetPhysPageSize ? metrics_.physicalPage : metrics_.printingOffset;
}

int RecordingPrinter::CharWidth(const CanvasFont& font) {
  // Adding one before halving rounds up: a height of -83 gives 84 / 2 = 42.
  return (std::abs(font.Height()) + 1) / 2;
}

// Multiplying first keeps the precision: a height of -42 gives 210 / 4 = 52, while dividing first
// would give 50.
int RecordingPrinter::LineHeight(const CanvasFont& font) { return std::abs(font.Height()) * 5 / 4; }

std::vector<RecordingPrinter::Drawing> RecordingPrinter::Texts() const {
  std::vector<Drawing> texts;
  for (const Drawing& drawing : drawings_) {
    if (drawing.kind == Drawing::Kind::Text) texts.push_back(drawing);
  }
  return texts;
}

std::vector<RecordingPrinter::Drawing> RecordingPrinter::TextsOnPage(int page) const {
  std::vector<Drawing> texts;
  for (const Drawing& drawing : Texts()) {
    if (drawing.page == page) texts.push_back(drawing);
  }
  return texts;
}

void RecordingPrinter::StartDocument() {
  drawings_.clear();
  // The first page belongs to the start of the document; StartPage counts only the later ones.
  pages_ = 1;
}

void RecordingPrinter::StartPage() {
  // Throws before counting, so pages_ stays at the last page that was really started. An unset
  // failingPage_ equals no number.
  if (failingPage_ == pages_ + 1) throw rtl::Exception("Out of paper");
  ++pages_;
}

void RecordingPrinter::Record(const Drawing& drawing) {
  if (!Printing()) throw rtl::Exception("Printer is not currently printing");
  drawings_.push_back(drawing);
}

RecordingPrinter::Drawing RecordingPrinter::Recorder::Begun(Drawing::Kind kind, int x,
                                                            int y) const {
  Drawing drawing;
  drawing.kind = kind;
  drawing.page = printer_.pages_;
  drawing.x = x;
  drawing.y = y;
  // The font is copied, so later changes to the canvas font leave this record as it was.
  drawing.font = Font();
  drawing.penWidth = PenWidth();
  return drawing;
}

void RecordingPrinter::Recorder::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void RecordingPrinter::Recorder::LineTo(int x, int y) {
  Drawing line = Begun(Drawing::Kind::Line, penX_, penY_);
  line.toX = x;
  line.toY = y;
  printer_.Record(line);
  // The pen moves to the end point, so a following LineTo continues from there.
  MoveTo(x, y);
}

void RecordingPrinter::Recorder::TextOut(int x, int y, const std::string& text) {
  Drawing drawing = Begun(Drawing::Kind::Text, x, y);
  drawing.text = text;
  printer_.Record(drawing);
}

int RecordingPrinter::Recorder::TextWidth(const std::string& text) {
  // Counts bytes: "Pump" at a height of -42 is 4 * 21 = 84 wide.
  return static_cast<int>(text.size()) * CharWidth(Font());
}

int RecordingPrinter::Recorder::TextHeight(const std::string&) { return LineHeight(Font()); }

void RecordingPrinter::Recorder::StretchDraw(const QRect& rect, const QImage&) {
  Drawing image = Begun(Drawing::Kind::Image, rect.left(), rect.top());
  // QRect::right() is left + width - 1, so the sum is used to get the corner just past the image.
  image.toX = rect.left() + rect.width();
  image.toY = rect.top() + rect.height();
  printer_.Record(image);
}

}  // namespace dalu::print::test
