/*
 * Translates between the raw integers of a table cell and the words and scaled numbers a user
 * sees, per drive type. A drive type becomes either a column of the command list or a type row of
 * the texts and limits; the two orders differ and must not be mixed. Going out, raw values are
 * multiplied by a scale and formatted; coming in, typed text is checked against limits, then
 * divided by the same scale and rounded. The tables are constant and the functions keep no state,
 * so they can be called in any order.
 */
#include "curves/multi_vocabulary.h"

#include "curves/drive_types.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

namespace {

// A code does not sit in the same row for each drive type: Stop (4) is row 6 for Corvak and
// Stepper but row 4 for Magnet. Cells hold the code, so a row means nothing without its column.
struct TCommandEntry {
  std::string_view Name;
  int Code;
};

// Rows of the command list; columns Corvak, Stepper, Magnet.
constexpr std::array<std::array<TCommandEntry, 3>, kCommandRows> kCommands{{
    {{{"No Operation", 0}, {"No Operation", 0}, {"No Operation", 0}}},
    {{{"Abs. Position", 1}, {"Abs. Position", 1}, {"Abs. Current", 1}}},
    {{{"Rel. Position", 2}, {"Rel. Position", 2}, {"Rel. Current", 2}}},
    {{{"Curve", 3}, {"Curve", 3}, {"Curve", 3}}},
    {{{"Move Home Pos.", 5}, {"Move Home Pos.", 5}, {"Stop", 4}}},
    {{{"Redefine Pos.", 8}, {"Redefine Pos.", 8}, {"Freeze", 6}}},
    {{{"Stop", 4}, {"Stop", 4}, {"Unfreeze", 7}}},
    {{{"Freeze", 6}, {"Freeze", 6}, {"Set CP", 12}}},
    {{{"Unfreeze", 7}, {"Unfreeze", 7}, {"", 17}}},
    {{{"Set Current", 9}, {"Set Current", 9}, {"", 0}}},
    {{{"Set FF", 10}, {"Set CP", 12}, {"", 0}}},
    {{{"Set PID", 11}, {"", 17}, {"", 0}}},
    {{{"Set CP", 12}, {"", 0}, {"", 0}}},
    {{{"Set Cur. Offset", 13}, {"", 0}, {"", 0}}},
    {{{"Recipe", 14}, {"", 0}, {"", 0}}},
    {{{"Start Cam", 15}, {"", 0}, {"", 0}}},
    {{{"Start Cam ActPos", 16}, {"", 0}, {"", 0}}},
    {{{"Curve ActPos", 17}, {"Curve ActPos", 0}, {"Curve ActPos", 0}}},
}};

// Indexed by type row (1 Stepper, 2 Magnet, 3 Corvak), not by the command list's columns, which
// run Corvak, Stepper, Magnet.
constexpr std::array<std::string_view, 4> kDriveTypeNames{"No Drive", "Stepper", "Magnet", "Corvak"};
constexpr std::array<std::string_view, 5> kPortNames{"Not Assigned", "Drive A", "Drive B", "Drive C",
                                                     "Drive D"};
constexpr std::array<TTypeChoice, 3> kTypeChoice{{{"Corvak", MotorCorvak},
                                                  {"Magnet", MotorMagnet},
                                                  {"Stepper", MotorStepper}}};

constexpr TCommandTexts kNoTexts{};
constexpr TCommandTexts kCurveNumber{{"Curve number", "", ""}, {"", "", ""}};

// Found by the pair of code and type row. A pair without an entry, such as Stop on a Magnet, gets
// the empty texts.
struct TTextsEntry {
  int Code;
  int TypeRow;
  TCommandTexts Texts;
};

constexpr TTextsEntry kTexts[] = {
    {1, 1, {{"Position", "Speed", "Acc."}, {"Steps", "Steps/s", "Steps/s^2"}}},
    {1, 2, {{"Current", "Speed", "Acc."}, {"A", "", ""}}},
    {1, 3, {{"Position", "Speed", "Acc."}, {"mm", "m/s", "m/s^2"}}},
    {2, 1, {{"Increment", "Speed", "Acc."}, {"Steps", "Steps/s", "Steps/s^2"}}},
    {2, 2, {{"Increment", "", ""}, {"A", "", ""}}},
    {2, 3, {{"Increment", "Speed", "Acc."}, {"mm", "m/s", "m/s^2"}}},
    {3, 1, kCurveNumber},
    {3, 2, kCurveNumber},
    {3, 3, kCurveNumber},
    {4, 1, {{"", "", "Acc."}, {"", "", "Steps/s^2"}}},
    {4, 3, {{"", "", "Acc."}, {"", "", "m/s^2"}}},
    {5, 1, {{"Position", "", ""}, {"Steps", "", ""}}},
    {5, 3, {{"Position", "", ""}, {"mm", "", ""}}},
    {8, 1, {{"Position", "", ""}, {"Steps", "", ""}}},
    {8, 3, {{"Position", "", ""}, {"mm", "", ""}}},
    {9, 1, {{"Current", "", ""}, {"A", "", ""}}},
    {9, 3, {{"Current", "", ""}, {"A", "", ""}}},
    {10, 3, {{"FF Friction:", "FF Acc.:", "FF Dec.:"}, {"A", "mA/(m/s^2)", "mA/(m/s^2)"}}},
    {11, 3, {{"P:", "D:", "I:"}, {"A/mm", "A/(m/s)", "A/(mm*s)"}}},
    {12, 1, {{"Offset:", "Amplitude:", "Speed:"}, {"Steps", "%", "%"}}},
    {12, 2, {{"Offset:", "Amplitude:", "Speed:"}, {"A", "%", "%"}}},
    {12, 3, {{"Offset:", "Amplitude:", "Speed:"}, {"mm", "%", "%"}}},
    {13, 3, {{"Current", "", ""}, {"A", "", ""}}},
    {14, 3, {{"Curve Number", "", ""}, {"", "", ""}}},
    {15, 3, {{"Curve Number", "Delay", "Length"}, {"", "", ""}}},
    {16, 3, {{"Curve Number", "Delay", "Length"}, {"", "", ""}}},
    {17, 1, kCurveNumber},
    {17, 2, kCurveNumber},
    {17, 3, kCurveNumber},
};

// Scale 1 shows the raw number as it is. Both limits are 0, so a check against this entry accepts
// nothing but 0.
constexpr TValueLimit kUnit{1, 0, 0, 0};
// The scale is 100/4096, so raw 4096 reads as 100 %.
constexpr TValueLimit kPercent{0.0244140625, 100, 0, 100};

// Indexed by ScaleRecord's result: 0 to 3 are the type rows, 4 is Set FF, 5 is Set PID, and 8 to
// 11 are Set CP plus the type row. Inserting a record shifts these numbers and kCamRecord. Each
// limit holds scale, maximum, minimum and default, with the last three in shown units, not raw
// ones.
constexpr std::array<TValueRecord, 12> kValueLimits{{
    {kUnit, kUnit, kUnit},
    {{{0.125, 4032, -4032, 0},
      {0.038146972656, 937.4999, 0.038146972656, 156.25},
      {47.687172151, 73247.496423, 47.687172151, 6103.958}}},
    {{{0.0234, 2.9952, -2.9952, 0}, kUnit, kUnit}},
    {{{0.01953, 629.95968, -629.95968, 0},
      {0.000190734863, 4.6875, 0.002, 0.781},
      {0.238419, 366.211584, 0.238419, 30.518}}},
    {{{0.0234, 5.967, 0, 0}, {0.1, 3264, 0, 0}, {0.1, 3264, 0, 0}}},
    {{{0.00234, 76.377, 0, 1}, {0.015, 589.599, 0, 4}, {0.0457, 1491.647, 0, 0}}},
    {{{1, 64, 0, 1}, kUnit, kUnit}},
    {{{1, 63, 0, 1}, {1, 28672, 0, 0}, {1, 32767, 16, 1024}}},
    {kUnit, kUnit, kUnit},
    {{{0.125, 4032, -4032, 0}, kPercent, kPercent}},
    {{{0.0234, 2.9952, -2.9952, 0}, kPercent, kPercent}},
    {{{0.01953, 629.95968, -629.95968, 0}, kPercent, kPercent}},
}};

constexpr int kCamRecord = 7;

bool IsMagnet(int driveType) { return driveType == MotorMagnet; }

// Relies on the codes 0 to 17 being as many as the command rows; adding a code without a row, or
// the reverse, breaks this test.
bool Known(int code) { return code >= 0 && code < kCommandRows; }

// Commands whose first value is a curve number (a whole number 1..63).
bool TakesCurveNumber(int code) {
  return code == cmdCurve || code == cmdRecipe || code == cmdStartCam || code == cmdStartCamActPos ||
         code == cmdCurveActPos;
}

bool IsCam(int code) { return code == cmdStartCam || code == cmdStartCamActPos; }

bool IsCurrent(int code) { return code == cmdSetCurrent || code == cmdSetCurOffset; }

// The commands drawn and edited with three scaled values (and codes outside
// the vocabulary, which draw like them with empty labels).
bool HasThreeValues(int code) {
  return !Known(code) || code == cmdAbsPosition || code == cmdRelPosition || code == cmdSetFF ||
         code == cmdSetPID || code == cmdSetCP;
}

std::string Shown(double value) { return rtl::FormatFloat("0.###", value); }

// With no drive the type row is 0, so most commands land on the unit record and their values pass
// unscaled.
const TValueRecord& RecordOf(int code, int driveType) { return ValueLimits(ScaleRecord(code, TypeRow(driveType))); }

std::string ValueLine(const TCommandTexts& texts, int k, const std::string& value) {
  return std::string(texts.Label[k]) + " " + value + " " + std::string(texts.Unit[k]);
}

struct TBounds {
  double Minimum, Maximum;
};

// The limits a typed value is checked against (not for curve numbers).
TBounds BoundsOf(int code, int driveType, int k) {
  if (k == 0 && code == cmdSetCurrent) return {0, 6};
  if (k == 0 && code == cmdSetCurOffset) return {-3, 3};
  const TValueLimit& stored = IsCam(code) && k > 0 ? ValueLimits(kCamRecord)[k] : RecordOf(code, driveType)[k];
  const bool asStored = (k == 0 && (code == cmdSetFF || code == cmdSetPID || code == cmdSetCP)) || IsCam(code);
  if (asStored) return {stored.Minimum, stored.Maximum};
  return {rtl::StrToFloat(Shown(stored.Minimum)), rtl::StrToFloat(Shown(stored.Maximum))};
}

// The bound a refused value is replaced by, as shown; a bound kept as
// stored whose shown form lies outside it ("629.96" for 629.95968) is
// written in full, so that the replaced value is accepted.
std::string ClampedText(double bound, const TBounds& bounds) {
  const std::string shown = Shown(bound);
  const double read = rtl::StrToFloat(shown);
  // The long form is needed for the Set CP offset on a Corvak, whose limit stays 629.95968.
  // Position limits were already rounded by BoundsOf, so their shown form passes.
  return read >= bounds.Minimum && read <= bounds.Maximum ? shown : rtl::FloatToStr(bound);
}

// The text is corrected before the throw, so the caller holds an acceptable value once it catches
// the error: 0 becomes "1" and 64 becomes "63".
std::int32_t CheckCurveNumber(const TCommandTexts& texts, std::string& text) {
  const std::int32_t number = rtl::StrToInt(text);
  if (number >= 1 && number <= 63) return number;
  text = number < 1 ? "1" : "63";
  throw EValueOutOfRange(std::string(texts.Label[0]) + " must be between 1 and 63!");
}

}  // namespace

// Answers -1 for a type without a command list. Test for it before calling CommandName or
// CommandCode, whose at() throws on such a column.
int VocabularyColumn(int driveType) {
  switch (driveType) {
    case MotorCorvak: return 0;
    case MotorStepper: return 1;
    case MotorMagnet: return 2;
    default: return -1;
  }
}

// The listed types are divided down to a small index, so 0x3000 gives 3. Other values give 0, the
// "No Drive" row, and cannot index past the tables.
int TypeRow(int driveType) {
  switch (driveType) {
    case MotorStepper:
    case MotorMagnet:
    case MotorCorvak: return driveType / 0x1000;
    default: return 0;
  }
}

std::string_view DriveTypeName(int typeRow) {
  return typeRow >= 0 && typeRow < 4 ? kDriveTypeNames[typeRow] : std::string_view{};
}

std::string_view CommandName(int row, int column) { return kCommands.at(row).at(column).Name; }

int CommandCode(int row, int column) { return kCommands.at(row).at(column).Code; }

// Rows are cut from the end of the list, so the row order decides what is offered. For a Stepper,
// 11 rows reach Set CP while 10 stop at Set Current.
int OfferedRows(int column, int parameter24) {
  static constexpr std::array<int, 3> kFull{18, 11, 8};
  static constexpr std::array<int, 3> kBasic{10, 10, 7};
  return parameter24 == 4 ? kFull.at(column) : kBasic.at(column);
}

// The first match wins, which keeps the filler rows with code 0 from hiding row 0. A code the
// column lacks also gives row 0: Set Current on a Magnet is named "No Operation".
int CommandRow(int code, int column) {
  for (int row = 0; row < kCommandRows; ++row) {
    if (CommandCode(row, column) == code) return row;
  }
  return 0;
}

const TCommandTexts& CommandTexts(int code, int typeRow) {
  for (const auto& entry : kTexts) {
    if (entry.Code == code && entry.TypeRow == typeRow) return entry.Texts;
  }
  return kNoTexts;
}

const TValueRecord& ValueLimits(int record) { return kValueLimits.at(record); }

// Set FF and Set PID have one record whatever the drive; Set CP has one per type row, so on a
// Corvak it uses 8 + 3 = 11. Other commands share their drive's record, which is how Stop finds
// its acceleration scale in the third entry.
int ScaleRecord(int code, int typeRow) {
  if (code == cmdSetFF) return 4;
  if (code == cmdSetPID) return 5;
  if (code == cmdSetCP) return 8 + typeRow;
  return typeRow;
}

std::string_view PortName(int port) { return port >= 0 && port < 5 ? kPortNames[port] : std::string_view{}; }

int PortCode(std::string_view name) {
  for (int port = 0; port < 5; ++port) {
    if (kPortNames[port] == name) return port;
  }
  return -1;
}

const std::array<TTypeChoice, 3>& TypeChoice() { return kTypeChoice; }

// The first line is the command's name, followed by one line per value. On a Corvak, Abs. Position
// with raw 512 gives 512 * 0.01953 = 9.99936, written "Position 9.999 mm". A type without a
// command list gives no lines at all.
std::vector<std::string> CellText(const TMultiCell& cell, int driveType) {
  const int column = VocabularyColumn(driveType);
  if (column < 0) return {};
  const int code = cell.Command;
  const TCommandTexts& texts = CommandTexts(code, TypeRow(driveType));
  const TValueRecord& scales = RecordOf(code, driveType);
  const std::array<std::int32_t, 3> raw{cell.Value1, cell.Value2, cell.Value3};
  const auto scaled = [&](int k) { return ValueLine(texts, k, Shown(raw[k] * scales[k].Scale)); };

  std::vector<std::string> lines{std::string(CommandName(CommandRow(code, column), column))};
  if (HasThreeValues(code)) {
    lines.push_back(scaled(0));
    // A Magnet uses just the first value of these commands, except for Set CP, which has three on
    // each drive type.
    if (!IsMagnet(driveType) || code == cmdSetCP) {
      lines.push_back(scaled(1));
      lines.push_back(scaled(2));
    }
  } else if (code == cmdCurve || code == cmdRecipe || code == cmdCurveActPos) {
    lines.push_back(std::string(texts.Label[0]) + " " + std::to_string(raw[0]) + " ");
  } else if (code == cmdStop) {
    if (!IsMagnet(driveType)) lines.push_back(scaled(2));
  } else if (code == cmdMoveHomePos || code == cmdRedefinePos) {
    lines.push_back(scaled(0));
  } else if (IsCurrent(code)) {
    lines.push_back(ValueLine(texts, 0, Shown(raw[0] * kCurrentScale)));
  } else if (IsCam(code)) {
    for (int k = 0; k < 3; ++k) lines.push_back(ValueLine(texts, k, std::to_string(raw[k])));
  }
  return lines;
}

// This is not the length of CellText's result: Abs. Position on a Corvak counts 2 here but has
// four lines there, name included.
int CellLineCount(const TMultiCell& cell, int driveType) {
  const int code = cell.Command;
  if (!Known(code) || code == cmdNoOperation || code == cmdFreeze || code == cmdUnfreeze) return 0;
  if (HasThreeValues(code) || IsCam(code)) return IsMagnet(driveType) && code != cmdSetCP ? 1 : 2;
  return IsMagnet(driveType) && code != cmdCurve ? 0 : 1;
}

std::array<bool, 3> ShownValues(int code, int driveType) {
  if (VocabularyColumn(driveType) < 0) return {false, false, false};
  switch (code) {
    case cmdCurve:
    case cmdMoveHomePos:
    case cmdRedefinePos:
    case cmdSetCurrent:
    case cmdSetCurOffset:
    case cmdRecipe:
    case cmdCurveActPos: return {true, false, false};
    // Stop keeps its acceleration in the third value, so the first two stay hidden.
    case cmdStop: return {false, false, !IsMagnet(driveType)};
    case cmdAbsPosition:
    case cmdRelPosition:
    case cmdSetFF:
    case cmdSetPID:
    case cmdSetCP:
    case cmdStartCam:
    case cmdStartCamActPos:
      if (IsMagnet(driveType) && code != cmdSetCP) return {true, false, false};
      return {true, true, true};
    default: return {false, false, false};
  }
}

// Gives bare numbers without labels or units, using the scales CheckValue divides by. Values the
// command does not use are filled in as well; ShownValues tells which ones matter.
std::array<std::string, 3> EditTexts(const TMultiCell& cell, int driveType) {
  const int code = cell.Command;
  const std::array<std::int32_t, 3> raw{cell.Value1, cell.Value2, cell.Value3};
  std::array<std::string, 3> texts;
  if (code == cmdCurve || code == cmdRecipe || code == cmdCurveActPos) {
    texts[0] = std::to_string(raw[0]);
  } else if (IsCam(code)) {
    for (int k = 0; k < 3; ++k) texts[k] = std::to_string(raw[k]);
  } else if (IsCurrent(code)) {
    texts[0] = Shown(raw[0] * kCurrentScale);
  } else {
    const TValueRecord& scales = RecordOf(code, driveType);
    for (int k = 0; k < 3; ++k) texts[k] = Shown(raw[k] * scales[k].Scale);
  }
  return texts;
}

// An empty optional means the command has no default for that value, which differs from a default
// of "0".
std::array<std::optional<std::string>, 3> DefaultTexts(int code, int driveType) {
  if (code == cmdCurve || code == cmdRecipe || code == cmdCurveActPos) return {"1", std::nullopt, std::nullopt};
  if (IsCurrent(code)) return {"0", std::nullopt, std::nullopt};
  std::array<std::optional<std::string>, 3> texts;
  if (IsCam(code)) {
    for (int k = 0; k < 3; ++k) texts[k] = std::to_string(rtl::Round(ValueLimits(kCamRecord)[k].Default));
    return texts;
  }
  const TValueRecord& record = RecordOf(code, driveType);
  for (int k = 0; k < 3; ++k) {
    // The default is moved to the nearest value a raw integer can hold, so the text matches what
    // is stored. For P of Set PID, 1 / 0.00234 rounds to 427, and 427 * 0.00234 is shown as
    // "0.999".
    texts[k] = Shown(rtl::Round(record[k].Default / record[k].Scale) * record[k].Scale);
  }
  return texts;
}

// Returns the raw integer for a typed value. Out of range, it first replaces the text with the
// nearer limit and then throws; the limits themselves are accepted. On a Corvak, a position of 10
// becomes 10 / 0.01953, rounded to 512, which later reads back as 9.999.
std::int32_t CheckValue(int code, int driveType, int k, std::string& text) {
  const TCommandTexts& texts = CommandTexts(code, TypeRow(driveType));
  if (k == 0 && TakesCurveNumber(code)) return CheckCurveNumber(texts, text);
  const double value = rtl::StrToFloat(text);
  const TBounds bounds = BoundsOf(code, driveType, k);
  if (value < bounds.Minimum || value > bounds.Maximum) {
    text = ClampedText(value < bounds.Minimum ? bounds.Minimum : bounds.Maximum, bounds);
    throw EValueOutOfRange(std::string(texts.Label[k]) + " must be between " + Shown(bounds.Minimum) + " and " +
                           Shown(bounds.Maximum));
  }
  if (IsCam(code)) return rtl::Round(value);
  // Currents must be divided by the scale that CellText and EditTexts multiply by, not by the
  // drive's record, or the value would change on reading back.
  if (k == 0 && IsCurrent(code)) return rtl::Round(value / kCurrentScale);
  return rtl::Round(value / RecordOf(code, driveType)[k].Scale);
}

}  // namespace dalu::curves
