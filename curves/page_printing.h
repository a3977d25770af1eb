#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dalu::print {
class Printer;
}

namespace dalu::curves {

// A rectangle in printer pixels.
struct TPrintRect {
  std::int16_t Left = 0;
  std::int16_t Top = 0;
  std::int16_t Right = 0;
  std::int16_t Bottom = 0;
  bool operator==(const TPrintRect&) const = default;
};

struct TDevicePoint {
  int x = 0;
  int y = 0;
  bool operator==(const TDevicePoint&) const = default;
};

class TPage;

// Prints a document as a run of pages. It knows the printer's physical page
// and its printable area within it; device coordinates start at the
// printable area's top left corner.
class TPrinterManager {
public:
  // The printer's font is set before; the escapes that the driver does not
  // answer fall back to the printer's page size and to no offset.
  explicit TPrinterManager(print::Printer& printer);

  print::Printer& Printer() const { return printer_; }
  const TPrintRect& PageRect() const { return pageRect_; }
  const TPrintRect& PrintableRect() const { return printableRect_; }
  TPage* Page() const { return page_; }
  void SetPage(TPage* page) { page_ = page; }

  // The page loop inside a job the caller has begun: the page's sections,
  // and again on a new printer page while the page is not finished.
  void Print();

  double PixelsToMmX(std::int16_t pixels) const;
  double PixelsToMmY(std::int16_t pixels) const;
  // Toward zero.
  std::int16_t MmToPixelsX(double millimetres) const;
  std::int16_t MmToPixelsY(double millimetres) const;

private:
  print::Printer& printer_;
  TPrintRect pageRect_;
  TPrintRect printableRect_;
  TPage* page_ = nullptr;
};

class TPageSection;

// The sections of a printed page in drawing order (not owned), and whether
// the document has been printed to its end.
class TPage {
public:
  virtual ~TPage() = default;

  void AddSection(TPageSection* section) { sections_.push_back(section); }
  const std::vector<TPageSection*>& Sections() const { return sections_; }
  // Each section from its first line.
  void DrawSections(TPrinterManager& manager);
  virtual bool Finished() const { return finished_; }

protected:
  bool finished_ = false;

private:
  std::vector<TPageSection*> sections_;
};

// A rectangle of the page (in physical-page coordinates) that draws itself
// line by line.
class TPageSection {
public:
  enum Alignment { Left = 0, Right = 1, Centred = 2 };

  TPageSection(const TPrintRect& rect, TPrinterManager& manager);
  virtual ~TPageSection() = default;

  const TPrintRect& Rect() const { return rect_; }
  std::int16_t Line() const { return line_; }
  TPrinterManager& Manager() const { return manager_; }

  // The section's content on one printed page.
  virtual void Draw(TPage& page) = 0;
  virtual void ResetLine();
  virtual void TextOutSection(int x, int y, const std::string& text);
  virtual void TextOutPage(int x, int y, const std::string& text);
  virtual void LineToSection(int x, int y);
  virtual void LineToPage(int x, int y);
  virtual void MoveToSection(int x, int y);
  virtual void MoveToPage(int x, int y);
  // On the current line; an unknown alignment writes nothing.
  virtual void WriteAligned(int alignment, const std::string& text);
  // A third more than the character height of the canvas font.
  virtual int LineHeight();
  virtual void NewLine();
  // Whole lines left below the current one; none for a font without height.
  virtual int RemainingLines();

  // Section and physical-page coordinates as device points.
  TDevicePoint SectionToDevice(int x, int y) const;
  TDevicePoint PageToDevice(int x, int y) const;

private:
  TPrintRect rect_;
  std::int16_t line_ = 0;
  TPrinterManager& manager_;
};

}  // namespace dalu::curves
