/*
 * Checks the tables and conversions behind the cells of a multi-command table: which commands a
 * drive type offers, how a stored cell becomes display lines and edit texts, and how typed text is
 * limited and turned back into a raw integer. The drive type chooses a vocabulary column, so one
 * command code can carry different labels, units and ranges on different drives. The tests share
 * no state and compare exact strings, so rounding and spacing in the texts are part of what is
 * fixed here.
 */
#include "curves/multi_vocabulary.h"

#include <gtest/gtest.h>

#include "curves/drive_types.h"

namespace dalu::curves {
namespace {

// Takes the code as a plain int so that numbers outside the vocabulary, such as 40, can be passed
// as well as the named commands.
TMultiCell Cell(int code, std::int32_t v1 = 0, std::int32_t v2 = 0, std::int32_t v3 = 0) {
  TMultiCell cell;
  cell.Command = static_cast<std::int16_t>(code);
  cell.Value1 = v1;
  cell.Value2 = v2;
  cell.Value3 = v3;
  return cell;
}

// The names depend on row and column alone; parameter24 only decides how many rows from the top
// are taken. A change of the parameter can therefore lengthen or shorten the list at its end but
// not reorder it.
std::vector<std::string> Offered(int driveType, int parameter24) {
  const int column = VocabularyColumn(driveType);
  std::vector<std::string> names;
  for (int row = 0; row < OfferedRows(column, parameter24); ++row) {
    names.emplace_back(CommandName(row, column));
  }
  return names;
}

TEST(MultiVocabulary, CommandsOfferedPerTypeAndParameter24) {
  EXPECT_EQ(Offered(MotorMagnet, 4),
            (std::vector<std::string>{"No Operation", "Abs. Current", "Rel. Current", "Curve", "Stop", "Freeze",
                                      "Unfreeze", "Set CP"}));
  // One row fewer than with 4: "Set CP" in row 7 falls away and "Unfreeze" becomes the last entry.
  EXPECT_EQ(Offered(MotorMagnet, 3).size(), 7u);
  EXPECT_EQ(Offered(MotorStepper, 4).size(), 11u);
  EXPECT_EQ(Offered(MotorStepper, 4).back(), "Set CP");
  EXPECT_EQ(Offered(MotorStepper, 0).back(), "Set Current");
  EXPECT_EQ(Offered(MotorCorvak, 4).size(), 18u);
  EXPECT_EQ(Offered(MotorCorvak, 4).back(), "Curve ActPos");
  EXPECT_EQ(Offered(MotorCorvak, 0).back(), "Set Current");
}

TEST(MultiVocabulary, TypeIndexesAndRows) {
  EXPECT_EQ(VocabularyColumn(MotorCorvak), 0);
  EXPECT_EQ(VocabularyColumn(MotorStepper), 1);
  EXPECT_EQ(VocabularyColumn(MotorMagnet), 2);
  // A type without a vocabulary has to give -1, because 0 is already the column of MotorCorvak.
  EXPECT_EQ(VocabularyColumn(0), -1);
  EXPECT_EQ(VocabularyColumn(0x5000), -1);
  // Type rows and vocabulary columns are numbered differently: MotorCorvak is row 3 but column 0,
  // so the two indexes must not be exchanged.
  EXPECT_EQ(TypeRow(MotorCorvak), 3);
  EXPECT_EQ(TypeRow(0x7000), 0);
  EXPECT_EQ(DriveTypeName(TypeRow(MotorStepper)), "Stepper");
  // The row of a command belongs to its column: Stop is row 6 in column 0 but row 4 in column 2. A
  // command that the column lacks gives row 0.
  EXPECT_EQ(CommandRow(cmdStop, 0), 6);
  EXPECT_EQ(CommandRow(cmdStop, 2), 4);
  EXPECT_EQ(CommandRow(cmdSetPID, 1), 0);
  EXPECT_EQ(PortName(3), "Drive C");
  EXPECT_EQ(PortCode("Drive D"), 4);
  EXPECT_EQ(PortCode("Drive E"), -1);
}

TEST(MultiVocabulary, CellTextAndLineCount) {
  struct Case {
    int type;
    TMultiCell cell;
    std::vector<std::string> lines;
    // Not the size of lines: a command with three shown values counts 2, with one value 1 and with
    // none 0.
    int lineCount;
  };
  // Raw values are scaled by type and command: 51 times 0.01953 shows as 0.996 mm on MotorCorvak,
  // while on MotorStepper 128 shows as 3 A and -8 as -1 step.
  const Case cases[] = {
      {MotorCorvak, Cell(cmdAbsPosition, 51, 4095, 128),
       {"Abs. Position", "Position 0.996 mm", "Speed 0.781 m/s", "Acc. 30.518 m/s^2"}, 2},
      {MotorMagnet, Cell(cmdAbsPosition, 100), {"Abs. Current", "Current 2.34 A"}, 1},
      {MotorMagnet, Cell(cmdSetCP, 0, 4096, 2048), {"Set CP", "Offset: 0 A", "Amplitude: 100 %", "Speed: 50 %"}, 2},
      {MotorCorvak, Cell(cmdStop, 0, 0, 128), {"Stop", "Acc. 30.518 m/s^2"}, 1},
      {MotorMagnet, Cell(cmdStop), {"Stop"}, 0},
      {MotorMagnet, Cell(cmdCurve, 7), {"Curve", "Curve number 7 "}, 1},
      {MotorStepper, Cell(cmdSetCurrent, 128), {"Set Current", "Current 3 A"}, 1},
      {MotorCorvak, Cell(cmdStartCam, 2, 100, 1024),
       {"Start Cam", "Curve Number 2 ", "Delay 100 ", "Length 1024 "}, 2},
      {MotorCorvak, Cell(cmdFreeze), {"Freeze"}, 0},
      {MotorStepper, Cell(cmdRedefinePos, -8), {"Redefine Pos.", "Position -1 Steps"}, 1},
      // A code outside the vocabulary draws as "No Operation" with empty labels.
      {MotorCorvak, Cell(40, 1, 2, 3), {"No Operation", " 0.02 ", " 0 ", " 0.715 "}, 0},
      {0, Cell(cmdAbsPosition, 5), {}, 2},
  };
  for (const auto& c : cases) {
    // The row with drive type 0 expects no lines, and front() on an empty vector is undefined,
    // hence the separate text.
    SCOPED_TRACE(c.lines.empty() ? "no drive" : c.lines.front());
    EXPECT_EQ(CellText(c.cell, c.type), c.lines);
    EXPECT_EQ(CellLineCount(c.cell, c.type), c.lineCount);
  }
}

TEST(MultiVocabulary, TypedValuesAreCheckedClampedAndConverted) {
  struct Case {
    // k is the zero-based index of the value: for cmdStartCam 0 is the curve number, 1 the delay
    // and 2 the length.
    int type, code, k;
    std::string typed;
    std::string after;    // the edit's text after the check
    std::string message;  // empty: accepted
    // Compared only for accepted rows; rejected ones carry an unused 0.
    std::int32_t raw;
  };
  // The raw result drops the fraction while the typed text stays as it was: 1.0000001 mm divided
  // by 0.01953 is 51.2 and gives 51, and a delay of 100.5 gives 100.
  const Case cases[] = {
      {MotorCorvak, cmdCurve, 0, "0", "1", "Curve number must be between 1 and 63!", 0},
      {MotorCorvak, cmdCurve, 0, "64", "63", "Curve number must be between 1 and 63!", 0},
      {MotorCorvak, cmdStartCam, 0, "12", "12", "", 12},
      {MotorCorvak, cmdAbsPosition, 0, "700", "629.96", "Position must be between -629.96 and 629.96", 0},
      {MotorStepper, cmdAbsPosition, 1, "0.01", "0.038", "Speed must be between 0.038 and 937.5", 0},
      {MotorStepper, cmdSetCurrent, 0, "6.5", "6", "Current must be between 0 and 6", 0},
      {MotorStepper, cmdSetCurrent, 0, "3", "3", "", 128},
      {MotorCorvak, cmdSetCurOffset, 0, "-3.5", "-3", "Current must be between -3 and 3", 0},
      {MotorMagnet, cmdAbsPosition, 0, "3", "2.995", "Current must be between -2.995 and 2.995", 0},
      {MotorCorvak, cmdAbsPosition, 0, "1.0000001", "1.0000001", "", 51},
      {MotorCorvak, cmdSetPID, 0, "76.3775", "76.377", "P: must be between 0 and 76.377", 0},
      {MotorCorvak, cmdStartCam, 2, "10", "16", "Length must be between 16 and 32767", 0},
      {MotorCorvak, cmdStartCam, 1, "100.5", "100.5", "", 100},
      // A bound kept as stored whose shown form lies outside it is written
      // in full, so that the replaced value passes.
      {MotorCorvak, cmdSetCP, 0, "700", "629.95968", "Offset: must be between -629.96 and 629.96", 0},
      {MotorCorvak, cmdSetCP, 0, "629.95968", "629.95968", "", 32256},
      {MotorMagnet, cmdSetCP, 0, "-3", "-2.995", "Offset: must be between -2.995 and 2.995", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // CheckValue may rewrite its text argument, so it works on a copy of the constant case.
    std::string text = c.typed;
    if (c.message.empty()) {
      EXPECT_EQ(CheckValue(c.code, c.type, c.k, text), c.raw);
    } else {
      try {
        CheckValue(c.code, c.type, c.k, text);
        ADD_FAILURE() << "accepted";
      } catch (const EValueOutOfRange& error) {
        EXPECT_EQ(error.Message(), c.message);
      }
    }
    // Reached on both paths: a rejected text must already hold the replacement when the exception
    // leaves CheckValue.
    EXPECT_EQ(text, c.after);
  }
}

TEST(MultiVocabulary, TextsThatAreNoNumbersRaiseTheConversionError) {
  std::string text = "abc";
  EXPECT_THROW(CheckValue(cmdAbsPosition, MotorCorvak, 0, text), rtl::EConvertError);
  // A curve number is read as an integer, so a fraction is a conversion error here, although the
  // delay of cmdStartCam accepts one.
  text = "1.5";
  EXPECT_THROW(CheckValue(cmdCurve, MotorCorvak, 0, text), rtl::EConvertError);
  EXPECT_EQ(text, "1.5");
}

// An empty optional marks a value for which the command sets no default, which differs from a
// default of "0".
TEST(MultiVocabulary, DefaultsOfAPickedCommand) {
  using Texts = std::array<std::optional<std::string>, 3>;
  EXPECT_EQ(DefaultTexts(cmdSetPID, MotorCorvak), (Texts{"0.999", "4.005", "0"}));
  EXPECT_EQ(DefaultTexts(cmdAbsPosition, MotorCorvak), (Texts{"0", "0.781", "30.518"}));
  EXPECT_EQ(DefaultTexts(cmdStartCam, MotorCorvak), (Texts{"1", "0", "1024"}));
  EXPECT_EQ(DefaultTexts(cmdCurve, MotorMagnet), (Texts{"1", std::nullopt, std::nullopt}));
  EXPECT_EQ(DefaultTexts(cmdSetCurrent, MotorStepper), (Texts{"0", std::nullopt, std::nullopt}));
}

TEST(MultiVocabulary, EditorRowsAndTexts) {
  using Rows = std::array<bool, 3>;
  // The flags keep the positions of the values instead of closing up: Stop on MotorCorvak uses
  // only Value3, so only the third row is shown.
  EXPECT_EQ(ShownValues(cmdStop, MotorCorvak), (Rows{false, false, true}));
  EXPECT_EQ(ShownValues(cmdStop, MotorMagnet), (Rows{false, false, false}));
  EXPECT_EQ(ShownValues(cmdAbsPosition, MotorMagnet), (Rows{true, false, false}));
  EXPECT_EQ(ShownValues(cmdSetCP, MotorMagnet), (Rows{true, true, true}));
  EXPECT_EQ(ShownValues(cmdCurve, MotorStepper), (Rows{true, false, false}));
  EXPECT_EQ(ShownValues(cmdAbsPosition, 0), (Rows{false, false, false}));
  using Texts = std::array<std::string, 3>;
  EXPECT_EQ(EditTexts(Cell(cmdAbsPosition, 51, 4095, 128), MotorCorvak), (Texts{"0.996", "0.781", "30.518"}));
  // -64 times 3 / 128 gives -1.5; values the command does not use become empty texts. The cam
  // values below pass through unscaled.
  EXPECT_EQ(EditTexts(Cell(cmdSetCurOffset, -64), MotorCorvak), (Texts{"-1.5", "", ""}));
  EXPECT_EQ(EditTexts(Cell(cmdStartCamActPos, 3, 5, 99), MotorCorvak), (Texts{"3", "5", "99"}));
}

}  // namespace
}  // namespace dalu::curves
