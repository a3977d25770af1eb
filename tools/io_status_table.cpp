/*
 * Builds a fixed-width text table of I/O states from controller words and parameter values.
 * IoStatusTable first reads a TIoContext, whose layout, enable mask and derived flags then decide
 * which row functions run and which cells show only a dash. The row functions fetch their own
 * words through TIoSource and append lines to one shared TTable, which formats cells with
 * BuildIoLine. Lines come out in the order of the calls, so the sequence in IoStatusTable is the
 * sequence on screen.
 */
#include "tools/io_status_table.h"

#include <array>

#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/float_format.h"

namespace dalu::tools {

namespace {

constexpr std::uint32_t kHardwareVariant = 0x200680;
constexpr std::uint32_t kIoConfiguration = 0x200682;
constexpr std::uint32_t kReleaseWord = 0x09FE42;
constexpr std::uint32_t kEnableMask = 0xE372;
constexpr std::uint32_t kStateFlags = 0xFD00;
constexpr std::uint32_t kInputs = 0xFFC4;
constexpr std::uint32_t kInputsVariant2 = 0xFFC0;
constexpr std::uint32_t kTriggerInputs = 0xFFA2;
constexpr std::uint32_t kOutputs = 0xFFD4;
constexpr std::array<std::uint32_t, 4> kAnalogInputs{0xE02A, 0xE0EA, 0xE1AA, 0xE26A};

// Ends are positions in the whole line, bars included: the first cell has its bar and 17
// characters, and the second bar follows at index 18. Both sets end at 64, so two-column and
// five-column lines are equally wide, 65 characters with the closing bar.
constexpr std::array<int, 5> kFiveColumns{18, 36, 45, 54, 64};
constexpr std::array<int, 2> kTwoColumns{18, 64};

// Collects the lines of the table.
class TTable {
public:
  template <std::size_t N>
  void Row(const std::array<int, N>& ends, const std::array<std::string, N>& texts) {
    std::vector<TIoCell> cells;
    for (std::size_t i = 0; i < N; ++i) cells.push_back({texts[i], ends[i]});
    lines_.push_back(BuildIoLine(cells));
  }
  template <std::size_t N>
  void Rule(const std::array<int, N>& ends) {
    std::vector<TIoCell> cells;
    for (int end : ends) cells.push_back({"", end});
    lines_.push_back(BuildIoLine(cells, '='));
  }
  void Five(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
            const std::string& e) {
    Row(kFiveColumns, std::array<std::string, 5>{a, b, c, d, e});
  }
  void Two(const std::string& a, const std::string& b) { Row(kTwoColumns, std::array<std::string, 2>{a, b}); }
  void Blank() { Five("", "", "", "", ""); }
  // Adds a line of no characters at all, whereas Blank keeps the bars of the five columns.
  void Empty() { lines_.emplace_back(); }
  // Moves the lines out, so this has to be the last use of the table.
  std::vector<std::string> Lines() { return std::move(lines_); }

private:
  std::vector<std::string> lines_;
};

// The mask keeps bits 4 to 11, so a word of 0x1053 becomes 0x050 and selects layout 2 before a
// parameter is looked up. For layout 1, parameter 0xC068 must exist and equal 2, while 0xE080 only
// has to exist: a value of zero counts as well.
int Layout(TIoSource& source) {
  const std::uint16_t variant = source.ReadWord(kHardwareVariant) & 0xFF0;
  if (variant == 0x50 || variant == 0x60) return 2;
  if (source.ParameterValue(0xC068) == 2 && source.ParameterValue(0xE080)) return 1;
  return 0;
}

// The revision is an ASCII digit in the high byte: 0x3241 gives 0x32, which is '2', so the result
// is 2. A high byte of 0xFF counts as revision 3, and other characters give -1.
int BoardRevision(TIoSource& source) {
  const int digit = source.ReadWord(kReleaseWord) >> 8;
  if (digit == 0xFF) return 3;
  if (digit >= '0' && digit <= '9') return digit - '0';
  return -1;
}

// The word is read once, so the four rows describe the same moment. The closing rule ends the
// table body, because no other rows follow in layout 2.
void StateRows(TTable& table, TIoSource& source) {
  const std::uint16_t flags = source.ReadWord(kStateFlags);
  const std::pair<const char*, std::uint16_t> rows[] = {
      {" INIT", 0x20}, {" RUN", 0x10}, {" FREEZE", 0x40}, {" STOP", 0x80}};
  for (const auto& [name, bit] : rows) table.Two(name, (flags & bit) ? " ACTIVE" : " NOT ACT");
  table.Rule(kTwoColumns);
}

// Connector variant 2 takes its levels from another word and other bits, but the enable bits are
// the same. A set bit shows LOW in each row; activeWhenSet only decides whether that means active.
// With its bit set, an enabled INIT reads NOT ACT / LOW and an enabled STOP reads ACTIVE / LOW. A
// disabled input shows a dash whatever its level.
void InputRows(TTable& table, TIoSource& source, const TIoContext& context) {
  const bool variant2 = context.ConnectorVariant() == 2;
  const std::uint16_t inputs = source.ReadWord(variant2 ? kInputsVariant2 : kInputs);
  struct Row {
    const char* name;
    std::uint16_t enable, bit, bitVariant2;
    bool activeWhenSet;
    const char *conn, *signal, *ground;
  };
  const Row rows[] = {
      {" INIT", 0x02, 0x04, 0x200, false, " Sys 2", " Pin 4", " Pin 9"},
      {" RUN", 0x01, 0x01, 0x100, false, " Sys 2", " Pin 3", " Pin 8"},
      {" FREEZE", 0x04, 0x10, 0x400, false, " Sys 1", " Pin 3", " Pin 7"},
      {" STOP", 0x08, 0x20, 0x800, true, " Sys 1", " Pin 2", " Pin 1"},
  };
  for (const Row& row : rows) {
    std::string value = " -";
    if (context.EnableMask & row.enable) {
      const bool set = inputs & (variant2 ? row.bitVariant2 : row.bit);
      if (row.activeWhenSet) {
        value = set ? " ACTIVE / LOW" : " NOT ACT / HIGH";
      } else {
        value = set ? " NOT ACT / LOW" : " ACTIVE / HIGH";
      }
    }
    table.Five(row.name, value, row.conn, row.signal, row.ground);
  }
  table.Blank();
}

// Here a set bit means HIGH, the reverse of InputRows. The enable bits and pins are those of
// AnalogRows, so in layout 0 mask bit 0x10 enables both TRIG A and ANALOG A. Layout 1 shows the
// levels whatever the mask says.
void TriggerRows(TTable& table, TIoSource& source, const TIoContext& context) {
  const std::uint16_t inputs = source.ReadWord(kTriggerInputs);
  const std::tuple<const char*, std::uint16_t, std::uint16_t, const char*> rows[] = {
      {" TRIG A", 0x10, 0x100, " Pin 1"},
      {" TRIG B", 0x20, 0x200, " Pin 2"},
      {" TRIG C", 0x40, 0x400, " Pin 6"},
      {" TRIG D", 0x80, 0x800, " Pin 7"},
  };
  for (const auto& [name, enable, bit, signal] : rows) {
    const bool shown = (context.EnableMask & enable) || context.Layout == 1;
    const std::string value = shown ? ((inputs & bit) ? "HIGH" : "LOW") : "-";
    table.Five(name, " " + value, " Sys 2", signal, " Pin 5");
  }
  table.Blank();
}

// Values are collected before a row is written, because one reading above 1023 turns all four
// cells into n.a., those of disabled channels included. A raw 512 gives 512 * 10 / 1024 = 5 V, and
// the highest accepted value, 1023, stays just under 10 V.
void AnalogRows(TTable& table, TIoSource& source, const TIoContext& context) {
  const std::array<std::uint16_t, 4> enables{0x10, 0x20, 0x40, 0x80};
  std::array<std::string, 4> values;
  bool anyError = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A disabled channel is not read, so it cannot set anyError for the others.
    if (!(context.EnableMask & enables[i])) {
      values[i] = "-";
      continue;
    }
    const std::uint16_t raw = source.ReadWord(kAnalogInputs[i]);
    if (raw > 1023) {
      values[i] = "ERROR";
      anyError = true;
    } else {
      values[i] = rtl::FormatFloat("0.00", raw * 10.0 / 1024) + "V";
    }
  }
  const std::array<const char*, 4> names{" ANALOG A", " ANALOG B", " ANALOG C", " ANALOG D"};
  const std::array<const char*, 4> signals{" Pin 1", " Pin 2", " Pin 6", " Pin 7"};
  for (std::size_t i = 0; i < values.size(); ++i) {
    table.Five(names[i], " " + (anyError ? std::string("n.a.") : values[i]), " Sys 2", signals[i], " Pin 5");
  }
  table.Blank();
}

// A set output bit means inactive and LOW. The mask bits do not follow the order of the output
// bits: OUT 1 is enabled by 0x200 and OUT 2 by 0x100, so each row names both.
void OutputRows(TTable& table, TIoSource& source, const TIoContext& context) {
  const std::uint16_t outputs = source.ReadWord(kOutputs);
  const auto row = [&](const char* name, bool enabled, std::uint16_t bit, const char* signal) {
    const std::string value = !enabled ? "-" : (outputs & bit) ? "NOT ACT / LOW " : "ACTIVE / HIGH ";
    table.Five(name, " " + value, " Sys 1", signal, " Pin 15");
  };
  const auto enabled = [&](std::uint16_t bit) { return (context.EnableMask & bit) != 0; };
  row(" OUT 1 / WARNING", enabled(0x200), 0x01, " Pin 14");
  row(" OUT 2 / ERROR", enabled(0x100), 0x02, " Pin 13");
  if (context.Layout == 0) {
    row(" OUT 3 / POS ERR", enabled(0x800), 0x04, " Pin 11");
    if (context.BoardRevision != 2) {
      row(" OUT 4 / MSG", enabled(0x400), 0x08, " Pin 12");
    } else {
      row(" OUT 4", false, 0x08, " Pin 12");
    }
  } else {
    // An absent parameter drops the row, while one that is present with value zero keeps it and
    // shows a dash.
    if (const auto out3 = source.ParameterValue(0xE01F)) row(" OUT 3", *out3 != 0, 0x04, " Pin 11");
    if (const auto out4 = source.ParameterValue(0xE028)) row(" OUT 4", *out4 != 0, 0x08, " Pin 12");
  }
  // HasRelais needs board revision 2, for which the layout 0 branch above shows OUT 4 as disabled;
  // both rows name Pin 12.
  if (context.HasRelais()) {
    table.Five(" RELAIS", (outputs & 0x10) ? " CLOSED" : " OPENED", " Sys 1", " Pin 12", " Pin 15");
  }
  table.Rule(kFiveColumns);
}

void Legend(TTable& table, const TIoContext& context) {
  table.Empty();
  table.Rule(kTwoColumns);
  table.Two(" SYMBOL", " MEANING");
  table.Rule(kTwoColumns);
  table.Two(" ACTIVE", " I/O IS ACTIV");
  table.Two(" NOT ACT", " I/O IS NOT ACTIV");
  // Layout 2 prints only ACTIVE and NOT ACT, so the other symbols need no explanation there. The
  // relay lines depend on the same HasRelais test as the relay row, which keeps legend and table
  // in step.
  if (context.Layout != 2) {
    table.Two(" HIGH", " I/O HAS HIGH LEVEL");
    table.Two(" LOW", " I/O HAS LOW LEVEL");
    table.Two(" -", " I/O IS DISABLED");
    if (context.HasRelais()) {
      table.Two(" CLOSED", " CONNECTION FROM RELAIS_IN TO RELAIS_CLOSER");
      table.Two(" OPENED", " CONNECTION FROM RELAIS_IN TO RELAIS_OPENER");
      // The last characters of these three names form a bracket that ties them to the one meaning
      // in the middle row.
      table.Two(" OUTPUT 3 \\", "");
      table.Two(" OUTPUT 4  >", " SIGNAL JUMPERED BY J510 / J511");
      table.Two(" RELAIS   /", "");
    }
  }
  table.Rule(kTwoColumns);
  table.Empty();
}

}  // namespace

// Padding runs to an absolute column, so {"ab", 5} and {"c", 8} give "|ab  |c |". Text that is too
// long is not cut; it pushes later bars right until a cell has room to absorb the excess. The
// length test also keeps the unsigned subtraction from wrapping to a huge count.
std::string BuildIoLine(const std::vector<TIoCell>& cells, char fill) {
  std::string line;
  for (const TIoCell& cell : cells) {
    line += "|" + cell.Text;
    if (static_cast<int>(line.size()) < cell.ColumnEnd) line.append(cell.ColumnEnd - line.size(), fill);
  }
  return line + "|";
}

std::uint16_t TServicesIoSource::ReadWord(std::uint32_t address) {
  return static_cast<std::uint16_t>(services_.ReadValue(address));
}

// An empty result covers both a missing factory and an unknown id, so callers can tell absence
// from a stored zero.
std::optional<std::uint16_t> TServicesIoSource::ParameterValue(std::uint16_t id) {
  parameters::TParameterFactory* factory = services_.Factory();
  parameters::TParameter* parameter = factory != nullptr ? factory->FindParameter(id) : nullptr;
  if (parameter == nullptr) return std::nullopt;
  return parameter->GetWord();
}

// Taken once per table, so the rows and the legend are chosen from the same hardware readings.
TIoContext ReadIoContext(TIoSource& source) {
  TIoContext context;
  context.Layout = Layout(source);
  context.IoConfiguration = source.ReadWord(kIoConfiguration);
  context.BoardRevision = BoardRevision(source);
  context.EnableMask = source.ReadWord(kEnableMask);
  return context;
}

std::vector<std::string> IoStatusTable(TIoSource& source) {
  const TIoContext context = ReadIoContext(source);
  TTable table;
  if (context.Layout == 2) {
    table.Rule(kTwoColumns);
    table.Two(" IO", " STATUS");
    table.Rule(kTwoColumns);
    StateRows(table, source);
  } else {
    table.Rule(kFiveColumns);
    table.Five(" IO", " STATUS", " Conn.", " Signal", " GND");
    table.Rule(kFiveColumns);
    InputRows(table, source, context);
    TriggerRows(table, source, context);
    if (context.Layout == 0) AnalogRows(table, source, context);
    OutputRows(table, source, context);
  }
  Legend(table, context);
  return table.Lines();
}

}  // namespace dalu::tools
