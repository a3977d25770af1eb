/*
 * Checks the text table of a controller's inputs and outputs by feeding it made-up memory words
 * and parameters. From these the table code derives the layout, the connector variant and the
 * board revision as well as the state of the rows. Some tests compare the whole table, others pick
 * single lines by position, so a row added to the table shifts the indexes used here.
 */
#include "tools/io_status_table.h"

#include <gtest/gtest.h>

#include <map>

namespace dalu::tools {
namespace {

// Controller words and description parameters from maps; unset words read 0.
class TWordMap : public TIoSource {
public:
  std::map<std::uint32_t, std::uint16_t> words;
  std::map<std::uint16_t, std::uint16_t> parameters;

  std::uint16_t ReadWord(std::uint32_t address) override {
    const auto found = words.find(address);
    return found == words.end() ? 0 : found->second;
  }
  std::optional<std::uint16_t> ParameterValue(std::uint16_t id) override {
    const auto found = parameters.find(id);
    // Unlike a word, an unset parameter has no value at all, so the table code can tell it from a
    // 0.
    if (found == parameters.end()) return std::nullopt;
    return found->second;
  }
};

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its line feed too, so the empty line that closes the table appears as a
  // bare line feed in the expected text.
  for (const auto& line : lines) text += line + "\n";
  return text;
}

TEST(IoStatusTable, FiveColumnLinesHaveTheirBarsInPlace) {
  // Each number is the last position of its column, counted from 1, and the bar follows it: a
  // column up to 18 puts a bar at 19, and the last one up to 64 makes a line of 65.
  const std::string line = BuildIoLine({{" IO", 18}, {" STATUS", 36}, {" Conn.", 45}, {" Signal", 54}, {" GND", 64}});
  ASSERT_EQ(line.size(), 65u);
  for (std::size_t position : {1, 19, 37, 46, 55, 65}) EXPECT_EQ(line[position - 1], '|') << position;
  // Between the bars at 1 and 19 lie 17 fill characters, between those at 19 and 65 lie 45.
  EXPECT_EQ(BuildIoLine({{"", 18}, {"", 64}}, '='), "|=================|" + std::string(45, '=') + "|");
  // A text longer than its column pushes the next bar on.
  EXPECT_EQ(BuildIoLine({{"abcdef", 3}, {"x", 5}}), "|abcdef|x|");
}

TEST(IoStatusTable, LayoutZeroWithEverythingEnabled) {
  TWordMap source;
  // Analog words are 1024ths of 10 V: 512 gives 5.00V, 1023 gives 9.99V, and 100 gives 0.9766,
  // shown as 0.98V.
  source.words = {{0x200680, 0x0A53}, {0x200682, 0x0312}, {0x09FE42, 0x3331}, {0xE372, 0x0FFF},
                  {0xFFC4, 0x0025}, {0xFFA2, 0x0500}, {0xFFD4, 0x0005},
                  {0xE02A, 512},    {0xE0EA, 1023},   {0xE1AA, 0},     {0xE26A, 100}};
  const std::string expected =
      "|=================|=================|========|========|=========|\n"
      "| IO              | STATUS          | Conn.  | Signal | GND     |\n"
      "|=================|=================|========|========|=========|\n"
      "| INIT            | NOT ACT / LOW   | Sys 2  | Pin 4  | Pin 9   |\n"
      "| RUN             | NOT ACT / LOW   | Sys 2  | Pin 3  | Pin 8   |\n"
      "| FREEZE          | ACTIVE / HIGH   | Sys 1  | Pin 3  | Pin 7   |\n"
      "| STOP            | ACTIVE / LOW    | Sys 1  | Pin 2  | Pin 1   |\n"
      "|                 |                 |        |        |         |\n"
      "| TRIG A          | HIGH            | Sys 2  | Pin 1  | Pin 5   |\n"
      "| TRIG B          | LOW             | Sys 2  | Pin 2  | Pin 5   |\n"
      "| TRIG C          | HIGH            | Sys 2  | Pin 6  | Pin 5   |\n"
      "| TRIG D          | LOW             | Sys 2  | Pin 7  | Pin 5   |\n"
      "|                 |                 |        |        |         |\n"
      "| ANALOG A        | 5.00V           | Sys 2  | Pin 1  | Pin 5   |\n"
      "| ANALOG B        | 9.99V           | Sys 2  | Pin 2  | Pin 5   |\n"
      "| ANALOG C        | 0.00V           | Sys 2  | Pin 6  | Pin 5   |\n"
      "| ANALOG D        | 0.98V           | Sys 2  | Pin 7  | Pin 5   |\n"
      "|                 |                 |        |        |         |\n"
      "| OUT 1 / WARNING | NOT ACT / LOW   | Sys 1  | Pin 14 | Pin 15  |\n"
      "| OUT 2 / ERROR   | ACTIVE / HIGH   | Sys 1  | Pin 13 | Pin 15  |\n"
      "| OUT 3 / POS ERR | NOT ACT / LOW   | Sys 1  | Pin 11 | Pin 15  |\n"
      "| OUT 4 / MSG     | ACTIVE / HIGH   | Sys 1  | Pin 12 | Pin 15  |\n"
      "|=================|=================|========|========|=========|\n"
      "\n"
      "|=================|=============================================|\n"
      "| SYMBOL          | MEANING                                     |\n"
      "|=================|=============================================|\n"
      "| ACTIVE          | I/O IS ACTIV                                |\n"
      "| NOT ACT         | I/O IS NOT ACTIV                            |\n"
      "| HIGH            | I/O HAS HIGH LEVEL                          |\n"
      "| LOW             | I/O HAS LOW LEVEL                           |\n"
      "| -               | I/O IS DISABLED                             |\n"
      "|=================|=============================================|\n"
      "\n";
  // Compared as one text, so that the spacing, the order of the rows and the legend are fixed as
  // well.
  EXPECT_EQ(Join(IoStatusTable(source)), expected);
}

TEST(IoStatusTable, DisabledInputsAndAnAnalogErrorOnAnyChannel) {
  TWordMap source;
  // RUN's enable bit clear: " -" whatever the input; analog D out of range.
  source.words = {{0xE372, 0x00F2}, {0xFFC4, 0x0001}, {0xE02A, 512}, {0xE26A, 1024}};
  const auto lines = IoStatusTable(source);
  EXPECT_EQ(lines[4], "| RUN             | -               | Sys 2  | Pin 3  | Pin 8   |");
  // One channel out of range spoils all four analog rows: A holds 512, which is 5.00V by itself,
  // but shows n.a. because D holds 1024, one more than the 1023 that still converts.
  for (int i = 13; i <= 16; ++i) EXPECT_NE(lines[i].find("| n.a.  "), std::string::npos) << lines[i];
  EXPECT_EQ(lines[18], "| OUT 1 / WARNING | -               | Sys 1  | Pin 14 | Pin 15  |");
}

TEST(IoStatusTable, ConnectorVariantTwoMovesTheInputBits) {
  TWordMap source;
  // The levels differ between the rows although $FFC4 is all ones, so they are taken from $FFC0 =
  // $0900 here. A set bit there reads as LOW, a clear one as HIGH. STOP is active when LOW, the
  // other three when HIGH.
  source.words = {{0x200682, 0x0200}, {0xE372, 0x000F}, {0xFFC0, 0x0900}, {0xFFC4, 0xFFFF}};
  const auto lines = IoStatusTable(source);
  EXPECT_NE(lines[3].find("| ACTIVE / HIGH "), std::string::npos) << lines[3];   // INIT $200 clear
  EXPECT_NE(lines[4].find("| NOT ACT / LOW "), std::string::npos) << lines[4];   // RUN $100 set
  EXPECT_NE(lines[5].find("| ACTIVE / HIGH "), std::string::npos) << lines[5];   // FREEZE $400 clear
  EXPECT_NE(lines[6].find("| ACTIVE / LOW "), std::string::npos) << lines[6];    // STOP $800 set
}

TEST(IoStatusTable, LayoutTwoShowsTheStateRowsAndTheShortLegend) {
  TWordMap source;
  // Only the masked part of the variant word counts, so $F055 still selects this layout. Word
  // $E372 is unset and reads 0, yet no row shows a dash: the enable bits do not affect these state
  // rows.
  source.words = {{0x200680, 0xF055}, {0xFD00, 0x0030}};  // variant $50 under the mask
  const std::string expected =
      "|=================|=============================================|\n"
      "| IO              | STATUS                                      |\n"
      "|=================|=============================================|\n"
      "| INIT            | ACTIVE                                      |\n"
      "| RUN             | ACTIVE                                      |\n"
      "| FREEZE          | NOT ACT                                     |\n"
      "| STOP            | NOT ACT                                     |\n"
      "|=================|=============================================|\n"
      "\n"
      "|=================|=============================================|\n"
      "| SYMBOL          | MEANING                                     |\n"
      "|=================|=============================================|\n"
      "| ACTIVE          | I/O IS ACTIV                                |\n"
      "| NOT ACT         | I/O IS NOT ACTIV                            |\n"
      "|=================|=============================================|\n"
      "\n";
  EXPECT_EQ(Join(IoStatusTable(source)), expected);
}

TEST(IoStatusTable, LayoutOneWithRelaisOnBoardRevisionTwo) {
  TWordMap source;
  source.words = {{0x200682, 0x0100}, {0x09FE42, 0x3200}, {0xE372, 0x0300}, {0xFFD4, 0x0010}, {0xFFA2, 0x0100}};
  source.parameters = {{0xC068, 2}, {0xE080, 0}, {0xE01F, 1}, {0xE028, 0}};
  // Read separately because the table does not print the layout or the revision; IoStatusTable
  // takes just the source and has to work them out itself.
  const auto context = ReadIoContext(source);
  EXPECT_EQ(context.Layout, 1);
  EXPECT_EQ(context.BoardRevision, 2);
  const auto lines = IoStatusTable(source);
  const std::string text = Join(lines);
  // Layout 1: triggers shown without their enable bits, no analog rows.
  EXPECT_NE(text.find("| TRIG A          | HIGH "), std::string::npos);
  EXPECT_EQ(text.find("ANALOG"), std::string::npos);
  // The output names stand alone here, where layout zero adds a function such as POS ERR.
  EXPECT_NE(text.find("| OUT 3           | ACTIVE / HIGH   |"), std::string::npos);
  EXPECT_NE(text.find("| OUT 4           | -               |"), std::string::npos);
  // Pins 12 and 15 are the ones that OUT 4 has in layout zero.
  EXPECT_NE(text.find("| RELAIS          | CLOSED          | Sys 1  | Pin 12 | Pin 15  |"), std::string::npos);
  EXPECT_NE(text.find("| OUTPUT 4  >     | SIGNAL JUMPERED BY J510 / J511              |"), std::string::npos);
  EXPECT_NE(text.find("| OUTPUT 3 \\      |"), std::string::npos);
}

TEST(IoStatusTable, BoardRevisionFromTheReleaseText) {
  struct Case {
    std::uint16_t word;
    int revision;
  };
  // The high byte is read as a character: 0x33 is '3' and 0x32 is '2', giving 3 and 2. A high byte
  // of 0xFF counts as revision 3, and the letter 0x41 gives -1.
  for (const Case c : {Case{0x3331, 3}, Case{0x3200, 2}, Case{0xFF00, 3}, Case{0x4100, -1}}) {
    TWordMap source;
    source.words[0x09FE42] = c.word;
    EXPECT_EQ(ReadIoContext(source).BoardRevision, c.revision) << std::hex << c.word;
  }
}

}  // namespace
}  // namespace dalu::tools
