#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "curves/page_printing.h"

namespace dalu::curves {

class TMultiEditor;

// What the printout shows besides the editor's content.
struct TMultiPrintTexts {
  std::string Caption;  // the main window's
  std::vector<std::string> Versions;  // the texts of parameters 3, 4 and 5 that are not empty
  std::string Date;
  std::string Homepage;
};

// The progress through the document from one printed page to the next.
class TMultiPage : public TPage {
public:
  int Phase = 0;
  int Counter = 0;
  std::vector<std::string> Row;

  void SetFinished(bool value) { finished_ = value; }
};

// One row of the body: cell i spans ColumnX[i] to ColumnX[i + 1].
struct TPrintRow {
  enum Frame { LeftEdge = 1, RightEdge = 2, TopEdge = 4, BottomEdge = 8 };
  std::array<std::int16_t, 10> ColumnX{};
  std::array<int, 9> Frames{};
  int ExtraLines = 0;
  bool PageDone = false;
};

// The rows of the printout, one call a row: general settings, the input
// table, then the state table. A heading row leaves the canvas font bold.
class TMultiRowBuilder {
public:
  TMultiRowBuilder(const TMultiEditor& editor, const TMultiPrintTexts& texts, TPrinterManager& manager);

  // `bodyAtTop`: the row is the first of a body (a continuation page
  // repeats the state table's heading there).
  void BuildPrintRow(TMultiPage& page, TPrintRow& row, bool bodyAtTop);

private:
  void GeneralRow(TMultiPage& page, TPrintRow& row);
  void InputTableRow(TMultiPage& page, TPrintRow& row);
  void StateTableRow(TMultiPage& page, TPrintRow& row, bool bodyAtTop);
  void StateRow(TMultiPage& page, int state, int column);
  void SetColumns(TPrintRow& row, std::initializer_list<double> millimetres);
  // Shrinks the font by points until `text` is narrower than `width`.
  void Fit(const std::string& text, int width);

  const TMultiEditor& editor_;
  const TMultiPrintTexts& texts_;
  TPrinterManager& manager_;
  double sx_;
  double sy_;
};

// A header or footer line with a left, a centred and a right text.
class TTextLineSection : public TPageSection {
public:
  TTextLineSection(std::string leftText, std::string centerText, std::string rightText, const TPrintRect& rect,
                   TPrinterManager& manager);

  std::string LeftText, RightText, CenterText;

protected:
  void LineAcross(int y);
  double Sy() const;
};

class THeaderSection : public TTextLineSection {
public:
  using TTextLineSection::TTextLineSection;
  void Draw(TPage& page) override;
};

class TFooterSection : public TTextLineSection {
public:
  TFooterSection(std::string date, std::string homepage, const TPrintRect& rect, TPrinterManager& manager);
  void Draw(TPage& page) override;

private:
  std::string date_;
  std::string homepage_;
};

class TBodySection : public TPageSection {
public:
  TBodySection(TMultiRowBuilder& rows, int columnCount, const TPrintRect& rect, TPrinterManager& manager);
  void Draw(TPage& page) override;

private:
  void DrawRow(const TMultiPage& page, const TPrintRow& row, int phase, bool heading);

  TMultiRowBuilder& rows_;
  int columnCount_;
  double sy_;
};

// The page factors: the page relative to an A4 page at 300 dots per inch.
double PageFactorX(const TPrinterManager& manager);
double PageFactorY(const TPrinterManager& manager);

// The print button: the print dialog, then the whole job. Errors end the
// job and are shown.
void PrintMultiTable(const TMultiEditor& editor, const TMultiPrintTexts& texts);

// The non-empty texts of parameters 3, 4 and 5 of the editor's controller.
std::vector<std::string> VersionTexts(const TMultiEditor& editor);

}  // namespace dalu::curves
