/*
 * Turns the rows of a curve text file into TCurve and TMulti objects. ReadCurveItems calls
 * ReadItem repeatedly; that looks at the keyword in the first cell and passes on to ReadCurve or
 * ReadTable, which move a shared line index forward as they consume rows. Problems are collected
 * in one TCurveError, and Ok() is asked after steps that may fail, because the helpers return
 * normally after recording an error. Table numbers are read with StrToInt instead, whose exception
 * leaves the parser altogether.
 */
#include "curves/curve_parser.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "curves/curve_time.h"
#include "curves/drive_types.h"
#include "curves/table_version.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

namespace {

// Equals the 22 characters that the eleven name words of a section entry hold, so a name that
// passes here is stored uncut.
constexpr std::size_t kMaxNameLength = 22;
// What the table editor and the controller's curve section can hold.
constexpr int kMaxStates = 64;
constexpr int kMaxColumns = 8;
constexpr int kMaxCommand = 17;

std::string Upper(std::string text) {
  // toupper needs a value in the unsigned char range; a plain char above 127 may be negative.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Table columns accept MotorGeneral, which curves do not, and refuse MotorVoiceCoil.
bool IsKnownColumnDrive(int driveType) {
  return driveType == MotorGeneral || driveType == MotorStepper || driveType == MotorMagnet ||
         driveType == MotorCorvak;
}

}  // namespace

// The parser keeps references to rows and errors, so both must outlive it.
TParse::TParse(const T2DStrings& rows, TCurveError& errors, TReadOptions options)
    : rows_(rows), errors_(errors), options_(std::move(options)) {}

void TParse::AddError(const std::string& message, int line) {
  errors_.Add(message + " in line " + std::to_string(line + 1) + ".");
}

void TParse::AddErrorNoLine(const std::string& message) { errors_.Add(message); }

std::string TParse::Keyword(int line) const { return Upper(Cell(0, line)); }

// A name that is too long is recorded as an error, not cut. It is still returned, so the caller
// has to ask Ok().
std::string TParse::ReadName(int line) {
  const std::string name = Cell(1, line);
  if (name.size() > kMaxNameLength) AddError("Name too Long", line);
  return name;
}

bool TParse::ReadItem(int& line, std::unique_ptr<TCurveType>& item) {
  item.reset();
  int i = line;
  bool endSeen = false;
  if (Keyword(i) == "$DEST_ADDR") ++i;
  const std::string keyword = Keyword(i);
  if (keyword == "$END") {
    // "$END" belongs in the last row: of 10 rows, index 9 is accepted and index 7 is an error.
    if (i < rows_.RowCount() - 1) AddError("Unexpected key word \"$END\"", i);
    endSeen = true;
  } else if (keyword == "$CURVE") {
    auto curve = std::make_unique<TCurve>();
    curve->ClearPoints();
    curve->SetValid(false);
    ReadCurve(*curve, i, endSeen);
    item = std::move(curve);
  } else if (keyword == "$MULTI") {
    auto table = std::make_unique<TMulti>();
    table->SetValid(false);
    ReadTable(*table, i, endSeen);
    item = std::move(table);
  } else {
    AddError(
        "Expected key word \"$CURVE\" or \"$MULTI\" detected, but \"" + Cell(0, i) + "\" found", i);
  }
  if (!Ok()) {
    item.reset();
    // Moving to the last row ends the loop of ReadCurveItems, and answering true keeps it from
    // adding a missing "$END" to the error already recorded.
    line = rows_.RowCount() - 1;
    return true;
  }
  line = i;
  return endSeen;
}

// CurveType in curve_section.cpp applies the same rule to curves read from the drive, so the two
// have to change together.
bool TParse::MotorTypeAllowed(int code) const {
  if (options_.voiceCoil) return code == MotorVoiceCoil;
  return code == MotorStepper || code == MotorMagnet || code == MotorCorvak;
}

void TParse::ReadCurve(TCurve& curve, int& i, bool& endSeen) {
  curve.SetName(ReadName(i));
  if (!Ok()) return;

  ++i;
  if (Keyword(i) != "$TYPE") {
    AddError("Keyword \"$TYPE\" expected", i);
    return;
  }
  const int code = GetMotTypCode(Cell(1, i));
  if (!MotorTypeAllowed(code)) {
    AddError("Unknown MotorType", i);
    return;
  }
  // Set before "$UNIT" is read, because the length scale depends on the motor type.
  curve.SetMotorType(code);

  ++i;
  // Kept for the last check below: whether the time suits the points is known only after they are
  // read, when i has moved on.
  const int timeLine = i;
  const bool byFrequency = Keyword(i) != "$TIME";
  if (!byFrequency) {
    const std::optional<double> time = rtl::TryStrToFloat(Cell(1, i));
    if (!time || !IsValidCurveTime(*time)) {
      AddError("Bad time format", i);
      return;
    }
    curve.SetTime(*time);
  } else if (Cell(0, i) == "$FREQUENCY") {
    const std::optional<double> frequency = rtl::TryStrToFloat(Cell(1, i));
    if (!frequency || curve.SetFrequency(*frequency) != 0) {
      AddError("Bad frequency format", i);
      return;
    }
  } else {
    AddError("Keyword \"$TIME\" expected", i);
    return;
  }

  ++i;
  double scale = 1;
  // "$UNIT" and "$WIZARD" may both be absent, but their order is fixed. A "$UNIT" after "$WIZARD"
  // would reach ReadValues and be refused as a bad number.
  if (Keyword(i) == "$UNIT") {
    if (Upper(Cell(1, i)) == "MILLIMETER") scale = GetLengthScale(curve.GetMotorType());
    ++i;
  }
  if (Keyword(i) == "$WIZARD") {
    ReadWizard(curve, i);
    if (!Ok()) return;
    // ReadWizard gets the index by value, so the step past its row happens here.
    ++i;
  }

  endSeen = ReadValues(curve, i, scale);
  if (!Ok()) return;
  if (curve.GetCount() < 2) {
    AddErrorNoLine("Number of values is less than 2.");
  } else if (curve.GetCount() > curve.MaxPointCount()) {
    if (options_.askConvert && options_.askConvert()) {
      curve.Resample();
    } else {
      AddErrorNoLine("Invalid curve.");
    }
  }
  // A time so long for the points that the increment rounds to 0: the
  // controller would never move on, and the play time does not exist.
  if (Ok() && TimeToIncrement(curve.GetCount(), curve.Time()) == TIncrement{}) {
    AddError(byFrequency ? "Bad frequency format" : "Bad time format", timeLine);
  }
}

bool TParse::ReadValues(TCurve& curve, int& i, double scale) {
  for (; i < rows_.RowCount(); ++i) {
    const std::string first = Cell(0, i);
    if (first == "$END") return true;
    if (first == "$MULTI" || first == "$CURVE") return false;
    // A text that is no float gets a second try as an integer before it is refused.
    std::optional<double> number = rtl::TryStrToFloat(first);
    if (!number) {
      if (const auto integer = rtl::TryStrToInt(first)) number = *integer;
    }
    if (!number) {
      AddError("Bad data format", i);
      return false;
    }
    // The rounded value is checked while it is still a double, so the cast below cannot overflow.
    // Ties go to the even number: 2.5 gives 2, 32767.4 passes as 32767, and 32767.5 becomes 32768
    // and is refused.
    const double value = rtl::RoundHalfEven(*number / scale);
    if (value > 32767) {
      AddError("Value is too large", i);
      return false;
    }
    if (value < -32768) {
      AddError("Value is too low", i);
      return false;
    }
    // The point count is a 16-bit quantity.
    if (curve.GetCount() == shell::TDataArray::MaxCount) {
      AddErrorNoLine("Invalid curve.");
      return false;
    }
    curve.AppendPoint(static_cast<std::int32_t>(value));
  }
  // The rows ran out: i equals RowCount(), and ReadCurveItems reports the missing "$END".
  return false;
}

void TParse::ReadWizard(TCurve& curve, int i) {
  const std::string wizard = Cell(1, i);
  // A bad cell is recorded and the columns after it are still read, so one wizard row can yield
  // several messages.
  auto readInteger = [&](int column, const char* error, void (TCurve::*set)(std::int32_t)) {
    if (const auto value = rtl::TryStrToInt(Cell(column, i))) {
      (curve.*set)(*value);
    } else {
      AddError(error, i);
    }
  };
  auto readReal = [&](int column, const char* error, void (TCurve::*set)(double)) {
    if (const auto value = rtl::TryStrToFloat(Cell(column, i))) {
      (curve.*set)(*value);
    } else {
      AddError(error, i);
    }
  };
  const bool sine = wizard == "Sine";
  const bool minimalJerk = wizard == "Minimal Jerk";
  // The wizard decides which columns count: Sine uses 2 and 3, Point To Point and Limited Jerk 2
  // to 6, Minimal Jerk 2 to 8.
  const bool pointToPoint = wizard == "Point To Point" || wizard == "Limited Jerk" || minimalJerk;
  if (wizard == "Ramp" || wizard == "Manual") {
    curve.SetWizardType("Manual");
    return;
  }
  if (!sine && !pointToPoint) {
    curve.SetWizardType("xxx");
    AddError("Unknown Wizard type", i);
    return;
  }
  curve.SetWizardType(wizard);
  readInteger(2, "Bad start position data", &TCurve::SetStartPosition);
  readInteger(3, "Bad stop position data", &TCurve::SetStopPosition);
  if (!pointToPoint) return;
  readReal(4, "Bad speed data", &TCurve::SetSpeed);
  readReal(5, "Bad start acceleration data", &TCurve::SetStartAcc);
  readReal(6, "Bad stop acceleration data", &TCurve::SetStopAcc);
  if (!minimalJerk) return;
  readReal(7, "Bad start acceleration limitaion data", &TCurve::SetStartAccLimit);
  readReal(8, "Bad stop acceleration limitation data", &TCurve::SetStopAccLimit);
}

// The value is returned even when it is out of range, so callers check Ok() before they use it. A
// cell that is no integer raises instead.
std::int32_t TParse::ReadInRange(int line, std::int32_t low, std::int32_t high) {
  const std::int32_t value = rtl::StrToInt(Cell(0, line));
  if (value < low || value > high) AddError("Bad data format", line);
  return value;
}

void TParse::ReadTable(TMulti& table, int& i, bool& endSeen) {
  table.SetName(ReadName(i));
  if (!Ok()) return;

  ++i;
  // Without a "$VERSION" keyword the version of a newly made TMulti is the one checked.
  int versionRead = table.Version();
  if (Keyword(i) == "$VERSION") versionRead = rtl::StrToInt(Cell(1, i));
  const std::optional<int> version = TextFileTableVersion(versionRead, options_.tableFormat);
  if (!version) {
    AddError("Unknown version number", i);
    return;
  }
  table.SetVersion(*version);

  // These stand when the file has no key 3 or no key 4.
  int columns = table.ColumnCount();
  int states = table.StateCount();
  ReadTableKeys(table, i, columns, states);
  if (!Ok()) return;
  for (int k = 0; k < table.InputCount(); ++k) table.SetInput(k, rtl::StrToInt(Cell(0, ++i)));
  // The sizes must be set before the headers and cells are read, since those loops run on the
  // table's own counts.
  table.SetColumnCount(columns);
  table.SetStateCount(states);
  ReadTableHeaders(table, i);
  if (!Ok()) return;
  ReadTableCells(table, i);
  if (!Ok()) return;

  // The table readers leave i on the last row they consumed, unlike ReadValues, which leaves it on
  // the first unread one; hence the step before looking for the end.
  ++i;
  endSeen = Cell(0, i) == "$END";
}

// The key lines: their count, then key and value pairs. Counts that the
// table cannot hold are refused.
void TParse::ReadTableKeys(TMulti& table, int& i, int& columns, int& states) {
  // A count of 0 or less reads no pairs. One larger than the rows ends in an exception, because
  // Cell answers '' past the end and that is no integer.
  const std::int32_t keyCount = rtl::StrToInt(Cell(0, ++i));
  for (std::int32_t k = 0; k < keyCount && Ok(); ++k) {
    ++i;
    const std::int32_t key = rtl::StrToInt(Cell(0, i));
    const std::int32_t value = rtl::StrToInt(Cell(1, i));
    const auto inRange = [&](std::int32_t low, std::int32_t high) {
      if (value >= low && value <= high) return true;
      AddError("Bad data format", i);
      return false;
    };
    switch (key) {
      case 3:
        if (inRange(1, kMaxColumns)) columns = value;
        break;
      case 4:
        if (inRange(1, kMaxStates)) states = value;
        break;
      case 5:
        if (inRange(0, TMulti::InputEntries)) table.SetInputCount(value);
        break;
      case 6:
        // Key 6 fills both masks, so a file without key 7 triggers on its input mask. A key 7 that
        // follows replaces the trigger mask alone.
        table.SetInputMask(value);
        table.SetTriggerMask(value);
        break;
      case 7:
        table.SetTriggerMask(value);
        break;
      default:
        break;
    }
  }
}

void TParse::ReadTableHeaders(TMulti& table, int& i) {
  for (int col = 0; col < table.ColumnCount() && Ok(); ++col) {
    // Bits 8 to 11 are the port and the low byte is the high byte of the drive type: 0x0340 gives
    // port 3 and drive type 0x4000.
    const std::int32_t word = rtl::StrToInt(Cell(0, ++i));
    const TColHeader header{1, (word >> 8) & 15, (word & 0xFF) << 8};
    if (header.Port > 4 || !IsKnownColumnDrive(header.DriveType)) {
      AddError("Bad data format", i);
      return;
    }
    table.Headers().SetKind(col, header.Kind);
    table.Headers().SetPort(col, header.Port);
    table.Headers().SetDriveType(col, header.DriveType);
    // A header takes four rows, of which the first alone is used.
    i += 3;
  }
}

// Four lines per cell, state by state, column by column: every column,
// whether it has a drive type or not, as the writer puts them out.
void TParse::ReadTableCells(TMulti& table, int& i) {
  for (int state = 0; state < table.StateCount(); ++state) {
    for (int col = 0; col < table.ColumnCount(); ++col) {
      TMultiCell cell;
      cell.Command = static_cast<std::int16_t>(ReadInRange(++i, 0, kMaxCommand));
      if (!Ok()) return;
      cell.Value1 = rtl::StrToInt(Cell(0, ++i));
      cell.Value2 = rtl::StrToInt(Cell(0, ++i));
      cell.Value3 = rtl::StrToInt(Cell(0, ++i));
      table.SetCell(col, state, cell);
    }
  }
}

std::vector<std::unique_ptr<TCurveType>> ReadCurveItems(const T2DStrings& rows, TCurveError& errors,
                                                        const TReadOptions& options) {
  TParse parser(rows, errors, options);
  std::vector<std::unique_ptr<TCurveType>> items;
  int line = 0;
  bool endSeen = false;
  // The last row never starts an item, as it has to be the "$END".
  while (line < rows.RowCount() - 1) {
    std::unique_ptr<TCurveType> item;
    // ReadItem stands on the left of the || so that it still runs once an end was seen; swapped,
    // the line would stop advancing.
    endSeen = parser.ReadItem(line, item) || endSeen;
    if (errors.Count() > 0) break;
    if (!item) continue;
    if (auto* curve = dynamic_cast<TCurve*>(item.get())) curve->SetValid(true);
    if (auto* table = dynamic_cast<TMulti*>(item.get())) table->SetValid(true);
    items.push_back(std::move(item));
  }
  if (!endSeen) parser.AddError("Token \"$END\" expected", rows.RowCount());
  if (errors.Count() > 0) items.clear();
  return items;
}

}  // namespace dalu::curves
