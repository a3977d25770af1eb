/*
 * Prints a multi trigger table as pages with a header, a body and a footer. PrintMultiTable asks
 * for the printer and guards the job, and PrintPages lays out the sections and runs them. The body
 * repeatedly asks TMultiRowBuilder for the next row and draws it. The position in the printout is
 * the pair Phase and Counter in TMultiPage, which outlives a single page, so each page resumes
 * where the last one stopped. Phases 0 to 4 give the general data, 5 the input table, 6 the state
 * table, and 7 means done.
 */
#include "curves/multi_printout.h"

#include <algorithm>

#include "curves/drive_types.h"
#include "curves/multi_editor.h"
#include "curves/multi_vocabulary.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/prompts.h"
#include "platform/print/printer.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

namespace {

// Both tables count their steps alike: 0 is the title, 1 the column headings, and entries start at
// 2. For the inputs, counters 2 to 17 stand for entries 0 to 15, so 18 is the end.
constexpr int kInputHeadingCounter = 1;
constexpr int kFirstEntryCounter = 2;
constexpr int kEndOfInputs = 18;
constexpr int kSmallestFont = 1;

print::PrinterCanvas& CanvasOf(TPrinterManager& manager) { return manager.Printer().Canvas(); }

std::string Shown(double value) { return rtl::FormatFloat("0.###", value); }

std::string OnOff(bool on) { return on ? "ON" : "OFF"; }

// The highest bit comes first, to match the heading DCBA: entry 6 gives 0110, so C and B are set.
std::string Binary(int entry) {
  std::string digits;
  for (int bit = 3; bit >= 0; --bit) digits += (entry >> bit & 1) != 0 ? '1' : '0';
  return digits;
}

std::string Hex(int entry) { return std::string(1, "0123456789ABCDEF"[entry & 15]); }

// The three value cells of a state row from the low 16 bits of each value.
std::array<std::string, 3> ValueCells(const TMultiCell& cell, int type) {
  const int code = cell.Command;
  const int d = TypeRow(type);
  const TCommandTexts& texts = CommandTexts(code, d);
  const TValueRecord& scales = ValueLimits(ScaleRecord(code, d));
  // The casts bring back the sign of a 16-bit value: 0xFFFF prints as -1, not 65535.
  const std::array<int, 3> raw{static_cast<std::int16_t>(cell.Value1 & 0xFFFF),
                               static_cast<std::int16_t>(cell.Value2 & 0xFFFF),
                               static_cast<std::int16_t>(cell.Value3 & 0xFFFF)};
  const auto scaled = [&](int k, double scale) { return Shown(raw[k] * scale) + " " + std::string(texts.Unit[k]); };
  const bool magnet = type == MotorMagnet;
  switch (code) {
    case cmdNoOperation:
    case cmdFreeze:
    case cmdUnfreeze: return {"-", "-", "-"};
    case cmdCurve:
    case cmdRecipe:
    case cmdCurveActPos: return {"Curve Nr. " + std::to_string(raw[0]), "-", "-"};
    // The only value a stop uses is the third, and a magnet has none.
    case cmdStop: return {"-", "-", magnet ? "-" : scaled(2, scales[2].Scale)};
    case cmdMoveHomePos:
    case cmdRedefinePos: return {scaled(0, scales[0].Scale), "-", "-"};
    case cmdSetCurrent:
    case cmdSetCurOffset: return {scaled(0, kCurrentScale), "-", "-"};
    case cmdStartCam:
    case cmdStartCamActPos:
      return {"Curve Nr. " + std::to_string(raw[0]), "Delay " + std::to_string(raw[1]),
              "Length " + std::to_string(raw[2])};
    default:
      // For a magnet, each command that reaches this branch has one value, except cmdSetCP, which
      // shows all three.
      if (magnet && code != cmdSetCP) return {scaled(0, scales[0].Scale), "-", "-"};
      return {scaled(0, scales[0].Scale), scaled(1, scales[1].Scale), scaled(2, scales[2].Scale)};
  }
}

}  // namespace

// Relates the real page to one of 2480 by 3507 pixels at 300 per inch, for which both factors are
// 1. Resolution alone cancels out: 600 per inch and 4960 pixels give 0.5 * 2 = 1. A page half as
// wide gives 0.5, and the millimetre measures shrink with it.
double PageFactorX(const TPrinterManager& manager) {
  return 300.0 / manager.Printer().LogPixelsX() * (manager.PageRect().Right / 2480.0);
}

double PageFactorY(const TPrinterManager& manager) {
  return 300.0 / manager.Printer().LogPixelsY() * (manager.PageRect().Bottom / 3507.0);
}

TMultiRowBuilder::TMultiRowBuilder(const TMultiEditor& editor, const TMultiPrintTexts& texts,
                                   TPrinterManager& manager)
    : editor_(editor), texts_(texts), manager_(manager), sx_(PageFactorX(manager)), sy_(PageFactorY(manager)) {}

// Each figure is the right edge of a column and the left edge of the next. Filling starts at index
// 1, so the first column still begins at ColumnX[0]; positions past the list keep the even spacing
// from BuildPrintRow.
void TMultiRowBuilder::SetColumns(TPrintRow& row, std::initializer_list<double> millimetres) {
  int i = 1;
  for (double mm : millimetres) row.ColumnX[i++] = manager_.MmToPixelsX(mm * sx_);
}

// A narrow page would shrink the font to nothing; it stops at one point.
void TMultiRowBuilder::Fit(const std::string& text, int width) {
  // This only shrinks, and the smaller size stays on the canvas for the following rows until a
  // section sets its own size.
  print::CanvasFont& font = CanvasOf(manager_).Font();
  while (font.size > kSmallestFont && CanvasOf(manager_).TextWidth(text) >= width) --font.size;
}

// Produces one row and moves Phase and Counter on to the next. The cell texts go to page.Row, the
// layout to row, and the font's bold flag on return tells the body whether this is a heading row.
void TMultiRowBuilder::BuildPrintRow(TMultiPage& page, TPrintRow& row, bool bodyAtTop) {
  page.Row.clear();
  row = {};
  const std::int16_t step = manager_.MmToPixelsX(35 * sx_);
  // DrawRow reads x[i + 1] for cells up to index 8, so positions up to 9 must be filled.
  for (int i = 1; i < 10; ++i) row.ColumnX[i] = print::Pixels(row.ColumnX[i - 1] + step);
  CanvasOf(manager_).Font().bold = false;
  if (page.Phase <= 4) return GeneralRow(page, row);
  if (page.Phase == 5) return InputTableRow(page, row);
  if (page.Phase == 6) return StateTableRow(page, row, bodyAtTop);
  // Reached once the state table is through: the row stays empty and nothing is drawn for it.
  page.SetFinished(true);
}

void TMultiRowBuilder::GeneralRow(TMultiPage& page, TPrintRow& row) {
  std::vector<std::string>& cells = page.Row;
  const auto next = [&](int phase) {
    row.ExtraLines = 1;
    page.Phase = phase;
    page.Counter = 0;
  };
  switch (page.Phase) {
    case 0: {
      print::CanvasFont& font = CanvasOf(manager_).Font();
      // The first column is drawn in bold, so its widest label must be measured in bold too.
      font.bold = true;
      Fit("Number of states ", row.ColumnX[1]);
      font.bold = false;
      if (page.Counter == 0) {
        cells = {"Name:", editor_.Name()};
        row.ExtraLines = 1;
        page.Counter = 1;
        return;
      }
      std::string version = "(" + texts_.Caption;
      for (const std::string& text : texts_.Versions) version += ", " + text;
      cells = {"Version:", version + ")"};
      return next(1);
    }
    case 1:
    case 2: {
      const bool inputs = page.Phase == 1;
      const TSignal& signal = editor_.Signals()[page.Counter];
      cells = {page.Counter == 0 ? (inputs ? "Inputs:" : "Triggers:") : "",
               std::string("Trigger ") + "ABCD"[page.Counter] + ": " + OnOff(inputs ? signal.Input : signal.Trigger)};
      if (++page.Counter == 4) next(page.Phase + 1);
      return;
    }
    case 3: {
      const int port = page.Counter + 1;
      std::string drive = "No drive";
      // The first header with this port decides the drive; ports count from 1, the counter from 0.
      const TColHeadersList& headers = editor_.Headers();
      for (int col = 0; col < headers.Count(); ++col) {
        if (headers.GetPort(col) == port) {
          drive = DriveTypeName(TypeRow(headers.GetDriveType(col)));
          break;
        }
      }
      cells = {page.Counter == 0 ? "Drives:" : "", std::string(PortName(port)) + " - " + drive};
      // At least one line is printed, even when the port count is 0.
      if (++page.Counter == std::max(editor_.PortCount(), 1)) next(4);
      return;
    }
    default:
      cells = {"Number of states:", std::to_string(editor_.StateCount())};
      return next(5);
  }
}

void TMultiRowBuilder::InputTableRow(TMultiPage& page, TPrintRow& row) {
  SetColumns(row, {38, 53, 68, 83, 118});
  if (page.Counter == 0) {
    page.Row = {"Input table:"};
    row.ExtraLines = 1;
    page.Counter = 1;
    return;
  }
  if (page.Counter == kInputHeadingCounter) {
    page.Row = {"", "DCBA", "HEX", "DEC", "COMMAND"};
    row.Frames = {0, 10, 10, 10, 8};
    CanvasOf(manager_).Font().bold = true;
    page.Counter = kFirstEntryCounter;
    return;
  }
  // Disabled entries are passed over within the call. With only entry 3 enabled, the counter goes
  // from 2 to 5, prints that entry and becomes 6; the next call runs on to 18 and returns an empty
  // row that closes the table. The bound is tested first, so the index never passes 15.
  const auto& inputs = editor_.InputRows();
  while (page.Counter < kEndOfInputs && !inputs[page.Counter - kFirstEntryCounter].Enabled) ++page.Counter;
  if (page.Counter < kEndOfInputs) {
    const int entry = page.Counter - kFirstEntryCounter;
    const TInputRow& input = inputs[entry];
    std::string command = TMultiEditor::InputItems()[input.Item];
    if (input.Item == TMultiEditor::kGotoState) command += " " + std::to_string(input.Spin);
    page.Row = {"", Binary(entry), Hex(entry), std::to_string(entry), command};
    row.Frames = {0, 2, 2, 2};
    ++page.Counter;
  }
  if (page.Counter == kEndOfInputs) {
    row.ExtraLines = 1;
    page.Phase = 6;
    page.Counter = 0;
    // The state table begins on a new page.
    row.PageDone = true;
  }
}

void TMultiRowBuilder::StateTableRow(TMultiPage& page, TPrintRow& row, bool bodyAtTop) {
  SetColumns(row, {15, 55, 85, 115, 150, 190});
  print::CanvasFont& font = CanvasOf(manager_).Font();
  font.bold = true;
  // Sample texts stand in for the widest cells, the first measured in bold as it will be drawn.
  // Since the size only falls, the tightest of the three columns decides it.
  Fit(" State 64 ", row.ColumnX[1]);
  font.bold = false;
  Fit(" Not Assigned - Stepper ", row.ColumnX[2] - row.ColumnX[1]);
  Fit(" Move Home Pos. ", row.ColumnX[3] - row.ColumnX[2]);
  if (page.Counter == 0) {
    page.Row = {"State table:"};
    row.ExtraLines = 1;
    page.Counter = 1;
    return;
  }
  // At the top of a continued page the headings are printed again and the counter stays put, so no
  // entry is lost. The title, at counter 0, has already returned above.
  if (page.Counter == kInputHeadingCounter || bodyAtTop) {
    page.Row = {"State", "Drive", "Command", "", "", ""};
    row.Frames = {10, 10, 8, 8, 8, 8};
    font.bold = true;
    if (page.Counter == kInputHeadingCounter) page.Counter = kFirstEntryCounter;
    return;
  }
  const int columns = editor_.ColumnCount();
  // Entries run through all columns of a state before the next state. With 3 columns, counter 6
  // gives n = 4, which is state 1, column 1.
  const int n = page.Counter - kFirstEntryCounter;
  StateRow(page, n / columns, n % columns);
  const bool lastColumn = n % columns == columns - 1;
  const bool lastState = n / columns == editor_.StateCount() - 1;
  // The last row of a state gets the extra mask bit that separates it from the next state; the
  // very last state goes without.
  if (lastColumn && !lastState) {
    row.Frames = {10, 10, 10, 10, 10, 8};
  } else {
    row.Frames = {2, 2, 2, 2, 2, 0};
  }
  // With 3 columns and 2 states the entries use counters 2 to 7; reaching 8 ends the table and the
  // whole printout.
  if (++page.Counter - kFirstEntryCounter >= columns * editor_.StateCount()) {
    page.SetFinished(true);
    page.Phase = 7;
    page.Counter = 0;
  }
}

void TMultiRowBuilder::StateRow(TMultiPage& page, int state, int column) {
  const TColHeader& header = editor_.Headers().Get(column);
  const TMultiCell cell = editor_.Cells().GetCell(column, state);
  // A negative index means the drive type has no vocabulary, and the command cell stays empty.
  const int t = VocabularyColumn(header.DriveType);
  const std::string command = t >= 0 ? std::string(CommandName(CommandRow(cell.Command, t), t)) : "";
  const auto values = ValueCells(cell, header.DriveType);
  page.Row = {column == 0 ? "State " + std::to_string(state) : "",
              std::string(PortName(header.Port)) + " - " + std::string(DriveTypeName(TypeRow(header.DriveType))),
              command, values[0], values[1], values[2]};
}

TTextLineSection::TTextLineSection(std::string leftText, std::string centerText, std::string rightText,
                                   const TPrintRect& rect, TPrinterManager& manager)
    : TPageSection(rect, manager),
      LeftText(std::move(leftText)),
      RightText(std::move(rightText)),
      CenterText(std::move(centerText)) {}

// Coordinates are relative to the section, so the line runs from 0 to the section's width.
void TTextLineSection::LineAcross(int y) {
  MoveToSection(0, y);
  LineToSection(Rect().Right - Rect().Left, y);
}

double TTextLineSection::Sy() const { return PageFactorY(Manager()); }

void THeaderSection::Draw(TPage&) {
  print::PrinterCanvas& canvas = CanvasOf(Manager());
  canvas.Font().size = rtl::Round(12 * Sy());
  canvas.SetPenWidth(Manager().MmToPixelsX(0.1 * Sy()));
  WriteAligned(Left, LeftText);
  WriteAligned(Centred, CenterText);
  canvas.Font().bold = canvas.Font().italic = true;
  WriteAligned(Right, RightText);
  canvas.Font().bold = canvas.Font().italic = false;
  NewLine();
  LineAcross(Line());
}

TFooterSection::TFooterSection(std::string date, std::string homepage, const TPrintRect& rect,
                               TPrinterManager& manager)
    : TTextLineSection("", "", "", rect, manager), date_(std::move(date)), homepage_(std::move(homepage)) {}

// The texts are put together at each drawing, because the page number and the finished state
// change from page to page. Finished is set while the body builds its rows, so the footer has to
// be drawn after the body.
void TFooterSection::Draw(TPage& page) {
  print::PrinterCanvas& canvas = CanvasOf(Manager());
  LineAcross(0);
  NewLine();
  CenterText = "Page " + std::to_string(Manager().Printer().PageNumber()) + " - Printed: " + date_;
  LeftText = "Homepage: " + homepage_;
  canvas.Font().bold = canvas.Font().italic = false;
  canvas.Font().size = rtl::Round(10 * Sy());
  WriteAligned(Left, LeftText);
  WriteAligned(Centred, CenterText);
  RightText = page.Finished() ? "" : "(Continued)";
  WriteAligned(Right, RightText);
}

TBodySection::TBodySection(TMultiRowBuilder& rows, int columnCount, const TPrintRect& rect,
                           TPrinterManager& manager)
    : TPageSection(rect, manager), rows_(rows), columnCount_(columnCount), sy_(PageFactorY(manager)) {}

// A state is kept on one page when the body can hold one; a page on which
// not one row fits ends the job instead of printing empty pages for ever.
void TBodySection::Draw(TPage& page) {
  // The cast is unchecked: this section may only be put on a TMultiPage.
  auto& multi = static_cast<TMultiPage&>(page);
  print::PrinterCanvas& canvas = CanvasOf(Manager());
  canvas.Font().size = rtl::Round(12 * sy_);
  canvas.Font().bold = canvas.Font().italic = false;
  // Kept to find out at the end whether this page made any progress.
  const int startPhase = multi.Phase;
  const int startCounter = multi.Counter;
  const int sectionLines = RemainingLines();
  bool pageDone = false;
  while (RemainingLines() > 0 && !pageDone) {
    // Building the row may already move on to the next phase, but the pens must follow the phase
    // the row belongs to.
    const int phase = multi.Phase;
    const bool stateRow = phase == 6 && multi.Counter >= 2 && Line() != 0;
    TPrintRow row;
    rows_.BuildPrintRow(multi, row, Line() == 0);
    DrawRow(multi, row, phase, canvas.Font().bold);
    for (int i = 0; i <= row.ExtraLines; ++i) NewLine();
    pageDone = row.PageDone;
    // Ends the page early when a state has just been completed and the next would not fit whole.
    // With 5 columns and 4 lines left, the page stops. The section must hold more than
    // columnCount_ lines, as the repeated heading takes one; otherwise states are split.
    if (stateRow && multi.Phase == 6 && sectionLines > columnCount_ && RemainingLines() < columnCount_ &&
        (multi.Counter - 2) % columnCount_ == 0) {
      pageDone = true;
    }
  }
  // A body of one line in the middle of the state table would print only the repeated heading,
  // leave the counter alone and come back for ever.
  if (!multi.Finished() && multi.Phase == startPhase && multi.Counter == startCounter) {
    throw rtl::Exception("The page is too small to print the table.");
  }
}

void TBodySection::DrawRow(const TMultiPage& page, const TPrintRow& row, int phase, bool heading) {
  print::PrinterCanvas& canvas = CanvasOf(Manager());
  TPrinterManager& manager = Manager();
  const int y = Line();
  const int h = LineHeight();
  const int thin = manager.MmToPixelsX(0.1 * sy_);
  const int thick = manager.MmToPixelsX(0.4 * sy_);
  const auto& x = row.ColumnX;
  for (int i = 0; i < static_cast<int>(page.Row.size()) && i < 9; ++i) {
    // Heading rows keep the bold font they were built with; in other rows only the first cell is
    // bold.
    if (!heading) canvas.Font().bold = i == 0;
    const int frames = row.Frames[i];
    if ((frames & TPrintRow::TopEdge) != 0) {
      MoveToSection(x[i], y);
      LineToSection(x[i + 1], y);
    }
    if ((frames & TPrintRow::LeftEdge) != 0) {
      MoveToSection(x[i], y);
      LineToSection(x[i], y + h);
    }
    if ((frames & TPrintRow::BottomEdge) != 0) {
      canvas.SetPenWidth(phase == 6 ? thick : thin);
      // A pen draws centred on its line, so the edge moves down by half the width: a pen of 4
      // pixels shifts it by 2.
      const int bottom = y + h + rtl::Round(canvas.PenWidth() / 2.0);
      MoveToSection(x[i], bottom);
      LineToSection(x[i + 1], bottom);
    }
    if ((frames & TPrintRow::RightEdge) != 0) {
      canvas.SetPenWidth(phase == 6 && i <= 1 ? thick : thin);
      MoveToSection(x[i + 1], y);
      LineToSection(x[i + 1], y + h);
    }
    // Back to the thin pen, since the next cell's top and left edges are drawn without setting a
    // width.
    canvas.SetPenWidth(thin);
    TextOutSection(x[i] + manager.MmToPixelsX(1 * sy_), y + manager.MmToPixelsY(0.5 * sy_), page.Row[i]);
  }
}

// Gives the texts in the order of the ids. Without services or a factory the list is empty, and
// missing parameters or empty texts are left out.
std::vector<std::string> VersionTexts(const TMultiEditor& editor) {
  std::vector<std::string> texts;
  parameters::TDeviceServices* services = editor.Services();
  if (services == nullptr || services->Factory() == nullptr) return texts;
  for (const std::uint16_t id : {3, 4, 5}) {
    parameters::TParameter* parameter = services->Factory()->FindParameter(id);
    if (parameter == nullptr) continue;
    const std::string text = parameter->GetText();
    if (!text.empty()) texts.push_back(text);
  }
  return texts;
}

namespace {

TPrintRect HeaderRect(TPrinterManager& manager, double sx, double sy) {
  const TPrintRect& printable = manager.PrintableRect();
  TPrintRect rect;
  rect.Left = std::max(manager.MmToPixelsX(10 * sx), printable.Left);
  // The width counts from the left edge actually used: if the printable area begins at 15 mm, the
  // right edge aims for 205 mm at factor 1, then is cut to the printable area.
  rect.Right = std::min(manager.MmToPixelsX(manager.PixelsToMmX(rect.Left) + 190 * sx), printable.Right);
  rect.Top = std::max(manager.MmToPixelsY(10 * sy), printable.Top);
  rect.Bottom = manager.MmToPixelsY(manager.PixelsToMmY(rect.Top) + 10 * sy);
  return rect;
}

TPrintRect FooterRect(TPrinterManager& manager, const TPrintRect& header, double sy) {
  TPrintRect rect = header;
  // The footer is placed from the bottom upwards, so a raised printable limit moves it up without
  // changing its height.
  rect.Bottom = std::min(manager.MmToPixelsY(285 * sy), manager.PrintableRect().Bottom);
  rect.Top = manager.MmToPixelsY(manager.PixelsToMmY(rect.Bottom) - 10 * sy);
  return rect;
}

TPrintRect BodyRect(TPrinterManager& manager, const TPrintRect& header, const TPrintRect& footer, double sy) {
  TPrintRect rect = header;
  // Leaves 10 mm free on both sides. At factor 1 and with no printable limit in the way, the
  // header takes 10 to 20 mm, the body 30 to 265 and the footer 275 to 285.
  rect.Top = manager.MmToPixelsY(manager.PixelsToMmY(header.Bottom) + 10 * sy);
  rect.Bottom = manager.MmToPixelsY(manager.PixelsToMmY(footer.Top) - 10 * sy);
  return rect;
}

void PrintPages(print::Printer& printer, const TMultiEditor& editor, const TMultiPrintTexts& texts) {
  printer.Canvas().Font() = {};
  printer.Canvas().Font().name = "Arial";
  TPrinterManager manager(printer);
  printer.BeginDoc();
  printer.Canvas().Font().pixelsPerInch = printer.LogPixelsY();
  const double sx = PageFactorX(manager);
  const double sy = PageFactorY(manager);
  TMultiPage page;
  const TPrintRect header = HeaderRect(manager, sx, sy);
  const TPrintRect footer = FooterRect(manager, header, sy);
  THeaderSection headerSection("Multitrigger Table", "", "Corvak", header, manager);
  TMultiRowBuilder rows(editor, texts, manager);
  TBodySection body(rows, editor.ColumnCount(), BodyRect(manager, header, footer, sy), manager);
  TFooterSection footerSection(texts.Date, texts.Homepage, footer, manager);
  // The page gets pointers to local sections, so these must stay alive until Print returns.
  page.AddSection(&headerSection);
  page.AddSection(&body);
  page.AddSection(&footerSection);
  manager.SetPage(&page);
  manager.Print();
  printer.EndDoc();
}

}  // namespace

// A cancelled dialog prints nothing, and a job already running is left alone.
void PrintMultiTable(const TMultiEditor& editor, const TMultiPrintTexts& texts) {
  const auto choice = forms::CurrentPrompts().Print({.selectionEnabled = false});
  if (!choice) return;
  print::Printer& printer = print::ThePrinter();
  if (printer.Printing()) return forms::ShowMessage("Printer is busy!");
  try {
    // Choosing the printer is inside the try, so a failure there is shown as well; no document is
    // open then, hence the Printing test before EndDoc.
    printer.Choose(*choice);
    PrintPages(printer, editor, texts);
  } catch (const std::exception& error) {
    // What was printed comes out; the error is told.
    if (printer.Printing()) printer.EndDoc();
    forms::ShowMessage(error.what());
  }
}

}  // namespace dalu::curves
