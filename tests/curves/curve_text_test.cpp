/*
 * Checks how curve files are read: which text is accepted, what each line becomes, and which error
 * a refused file leaves in the log. Load writes the text to a CSV file and passes it to
 * TCurves::LoadFromFile, which appends the items to the curve list or adds none of them. Refused
 * content makes it return false and normally puts numbered messages in a log beside the CSV, while
 * a missing file or a bad number in a table's keys raises instead. Tests therefore look at the
 * return value first, then at the log or the list. The last test checks the splitting into rows
 * and cells on its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "curves/curves.h"
#include "curves/drive_types.h"
#include "platform/rtl/exception.h"
#include "tests/curves/curve_file_support.h"
#include "tests/support/test_env.h"

namespace dalu::curves {
namespace {

using test::CorvakCurve;
using test::Lines;
using namespace std::string_literals;

// Keys, headers and cells of a table of one Corvak column on drive A, one
// state and no input entries, after its "$MULTI" and "$VERSION" lines.
const std::vector<std::string> kOneCellTable{"4,0", "3,1", "4,1", "5,0", "6,9", "4400", "0",
                                             "0",   "0",   "1",   "2",   "3",   "4"};

// Gives no "$END", so that a test can put further sections behind the table; the caller adds the
// end line.
std::vector<std::string> Table(const std::string& name, const std::string& versionLine) {
  std::vector<std::string> lines{"$MULTI," + name, versionLine};
  lines.insert(lines.end(), kOneCellTable.begin(), kOneCellTable.end());
  return lines;
}

// A new fixture is made for each test, so curves_ starts empty. Within one test the loads add up:
// after two good loads of one item each, the second item is at index 1.
class CurveText : public testing::Test {
protected:
  std::filesystem::path File() const { return dalu::test::ProgramDir() / "CURVES.CSV"; }
  // LoadFromFile is not told this path. It puts the log in the CSV's folder under the same base
  // name.
  std::filesystem::path Log() const { return dalu::test::ProgramDir() / "CURVES.log"; }

  // Overwrites the CSV of an earlier call but leaves an old log where it is. The defaults stand
  // for a drive that takes Corvak curves and version 1 tables.
  bool Load(const std::string& text, int tableFormat = 0, bool voiceCoil = false) {
    dalu::test::WriteFile(File(), text);
    return curves_.LoadFromFile(File(), logWritten_, tableFormat, voiceCoil);
  }
  bool Load(const std::vector<std::string>& lines, int tableFormat = 0, bool voiceCoil = false) {
    return Load(Lines(lines), tableFormat, voiceCoil);
  }
  // A missing log reads as empty text. A successful load does not touch the log, so after one this
  // can still return the messages of an earlier refused load.
  std::string LogText() const {
    return std::filesystem::exists(Log()) ? dalu::test::ReadFile(Log()) : "";
  }
  // The single error a refused file gave.
  std::string OnlyError() const {
    const std::string log = LogText();
    // One message is five characters of padded number, the text, and a line end, 7 characters
    // around the text. The first line end must also be the last, which rules out a second message.
    // On a mismatch the whole log is returned, so the failed comparison prints it.
    if (log.size() < 7 || log.substr(0, 5) != "1    " || log.find("\r\n") != log.size() - 2)
      return "log: " + log;
    return log.substr(5, log.size() - 7);
  }
  // The cast to a reference throws std::bad_cast if the item is a table, and at() throws on a bad
  // index, so a wrong list ends the test instead of being read as a curve.
  const TCurve& CurveAt(int index) const {
    return dynamic_cast<const TCurve&>(*curves_.CurveList().at(index));
  }
  const TMulti& TableAt(int index) const {
    return dynamic_cast<const TMulti&>(*curves_.CurveList().at(index));
  }

  TCurves curves_;
  bool logWritten_ = false;
};

TEST_F(CurveText, AFileOfOnlyEndIsRefused) {
  EXPECT_FALSE(Load(std::vector<std::string>{"$END"}));
  EXPECT_TRUE(logWritten_);
  EXPECT_EQ(LogText(), "1    Token \"$END\" expected in line 2.\r\n");
}

// Mended: an address line before the end gives no item of its own.
TEST_F(CurveText, AnAddressLineAndTheEndLoadNothing) {
  EXPECT_TRUE(Load(std::vector<std::string>{"$DEST_ADDR,$86000", "$END"}));
  EXPECT_EQ(curves_.CurveCount(), 0);
}

TEST_F(CurveText, AnEmptyFileIsRefused) {
  EXPECT_FALSE(Load(""));
  EXPECT_EQ(LogText(), "1    Token \"$END\" expected in line 1.\r\n");
}

struct BadFile {
  // Becomes part of the test's name in GoogleTest, so it must be unique and made of letters and
  // digits.
  const char* name;
  std::vector<std::string> lines;
  // Compared in full, including the line number, which counts from 1 at the first entry of lines.
  // Adding a line above the bad one means raising the number here.
  std::string error;
  // Decides how the "$VERSION" line is judged. Format 3 refuses version 2, and format 4 takes a
  // line without the keyword as version 2, which format 0 refuses.
  int tableFormat = 0;
  // Selects the motor types that are accepted: with true "Corvak" is refused, with false
  // "VoiceCoil" is.
  bool voiceCoil = false;
};

class CurveTextError : public CurveText, public testing::WithParamInterface<BadFile> {};

TEST_P(CurveTextError, IsRefusedWithItsMessage) {
  // Puts one item in the list beforehand, so the count of 1 at the end shows both that the refused
  // file added nothing and that it removed nothing.
  curves_.AddToCurveList(TCurves::NewCurve());
  EXPECT_FALSE(Load(GetParam().lines, GetParam().tableFormat, GetParam().voiceCoil));
  EXPECT_EQ(OnlyError(), GetParam().error);
  EXPECT_EQ(curves_.CurveCount(), 1);  // only the item that was there before
}

// Each file has one fault, since OnlyError accepts a single message. The cases also fix where case
// matters: motor names, wizard names, "$FREQUENCY" and a section keyword after points must be
// written exactly, although "$curve" is accepted as a file's first section. Points must fit a
// signed 16-bit word, so 32767.5 is already too large. "$END" must be the last line, so even an
// empty line behind it makes it unexpected. Too few points are reported without a line number, as
// the fault belongs to the whole section.
INSTANTIATE_TEST_SUITE_P(
    Table, CurveTextError,
    testing::Values(
        BadFile{"EmptyLineAfterEnd",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "1", "2", "$END", ""},
                "Unexpected key word \"$END\" in line 6."},
        BadFile{"NameTooLong",
                {"$CURVE,ABCDEFGHIJKLMNOPQRSTUVW", "$TYPE,Corvak", "$TIME,1", "1", "2", "$END"},
                "Name too Long in line 1."},
        BadFile{
            "NoSectionKeyword",
            {"$DEST_ADDR,1,2", "curve,A", "$END"},
            "Expected key word \"$CURVE\" or \"$MULTI\" detected, but \"curve\" found in line 2."},
        BadFile{"NoType",
                {"$CURVE,A", "$TIME,100", "1", "2", "$END"},
                "Keyword \"$TYPE\" expected in line 2."},
        BadFile{"TypeInLowerCase",
                {"$CURVE,A", "$TYPE,corvak", "$TIME,100", "1", "2", "$END"},
                "Unknown MotorType in line 2."},
        BadFile{"VoiceCoilWithoutTheFlag",
                {"$CURVE,A", "$TYPE,VoiceCoil", "$TIME,100", "1", "2", "$END"},
                "Unknown MotorType in line 2."},
        BadFile{"CorvakOnAVoiceCoilDrive",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "1", "2", "$END"},
                "Unknown MotorType in line 2.",
                0,
                true},
        BadFile{"FrequencyInLowerCase",
                {"$CURVE,A", "$TYPE,Corvak", "$frequency,10", "1", "2", "$END"},
                "Keyword \"$TIME\" expected in line 3."},
        BadFile{"TimeNotANumber",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,1.5.2", "1", "2", "$END"},
                "Bad time format in line 3."},
        BadFile{"FrequencyNotANumber",
                {"$CURVE,A", "$TYPE,Corvak", "$FREQUENCY,x", "1", "2", "$END"},
                "Bad frequency format in line 3."},
        BadFile{"UnknownWizard",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "$WIZARD,sine", "1", "2", "$END"},
                "Unknown Wizard type in line 4."},
        BadFile{"BadPoint",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "1", "1.2.3", "$END"},
                "Bad data format in line 5."},
        BadFile{"LowerCaseKeywordInThePoints",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "1", "$curve", "$END"},
                "Bad data format in line 5."},
        BadFile{"PointTooLarge",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "1", "32767.5", "$END"},
                "Value is too large in line 5."},
        BadFile{"PointTooLow",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "-32769", "1", "$END"},
                "Value is too low in line 4."},
        BadFile{"OnePoint",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "1", "$END"},
                "Number of values is less than 2."},
        BadFile{"NoEnd",
                {"$CURVE,A", "$TYPE,Corvak", "$TIME,100", "1", "2"},
                "Token \"$END\" expected in line 6."},
        BadFile{"TableVersionForAnotherDrive",
                {"$MULTI,T", "$VERSION,2", "7,0", "$END"},
                "Unknown version number in line 2.",
                3},
        BadFile{"TableWithoutVersionLine",
                {"$MULTI,T", "comment", "7,0", "$END"},
                "Unknown version number in line 2."}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// The reader goes on through all seven values of the line before it gives up, so one load reports
// them all. The stop position 1.5 is bad because positions are whole numbers.
TEST_F(CurveText, AWizardLineReportsEveryBadValue) {
  EXPECT_FALSE(
      Load(std::vector<std::string>{"$CURVE,A", "$TYPE,Corvak", "$TIME,100",
                                    "$WIZARD,Minimal Jerk,x,1.5,s,a,b,c,d", "1", "2", "$END"}));
  EXPECT_EQ(LogText(),
            "1    Bad start position data in line 4.\r\n"
            "2    Bad stop position data in line 4.\r\n"
            "3    Bad speed data in line 4.\r\n"
            "4    Bad start acceleration data in line 4.\r\n"
            "5    Bad stop acceleration data in line 4.\r\n"
            "6    Bad start acceleration limitaion data in line 4.\r\n"
            "7    Bad stop acceleration limitation data in line 4.\r\n");
}

// The padding shrinks as the number grows: 1 is followed by four spaces, 1000 by one. 10000 fills
// the five characters and still gets a space, so number and text do not run together. Index n
// holds error n + 1.
TEST_F(CurveText, ErrorNumbersArePaddedToFiveCharacters) {
  TCurveError errors;
  for (int i = 0; i < 1000; ++i) errors.Add("x");
  EXPECT_EQ(errors.Lines()[8], "9    x");
  EXPECT_EQ(errors.Lines()[9], "10   x");
  EXPECT_EQ(errors.Lines()[99], "100  x");
  EXPECT_EQ(errors.Lines()[999], "1000 x");
  for (int i = 0; i < 9000; ++i) errors.Add("x");
  EXPECT_EQ(errors.Lines()[9999], "10000 x");
}

// Commas and semicolons both separate cells, so the name ends at its first comma and "$time;250"
// is a valid time line. Points may be fractions or "$" hexadecimal numbers: $1F is 31, and halves
// round to even, 12.5 to 12 and 13.5 to 14.
TEST_F(CurveText, PointsAndKeywordsAreReadAsWritten) {
  ASSERT_TRUE(Load(std::vector<std::string>{
      "$DEST_ADDR,$80000", "$curve,Name, with comma", "$Type,Corvak", "$time;250",
      "$UNIT,SingleStep, 1 Step = 0.01953 [mm]", "12.5", "13.5", "$1F", "-4", "$END"}));
  EXPECT_FALSE(logWritten_);
  const TCurve& curve = CurveAt(0);
  EXPECT_EQ(curve.GetName(), "Name");
  EXPECT_EQ(curve.Time(), 250);
  EXPECT_EQ(curve.GetCount(), 4);
  EXPECT_EQ(curve.GetPoint(0), 12);
  EXPECT_EQ(curve.GetPoint(1), 14);
  EXPECT_EQ(curve.GetPoint(2), 31);
  EXPECT_EQ(curve.GetPoint(3), -4);
  EXPECT_TRUE(curve.IsValid());
  EXPECT_FALSE(curve.IsChanged());
}

TEST_F(CurveText, MillimetreValuesAreTurnedIntoSteps) {
  ASSERT_TRUE(Load(std::vector<std::string>{"$CURVE,A", "$TYPE,Corvak", "$FREQUENCY,4",
                                            "$UNIT,Millimeter", "1", "-1", "$END"}));
  // One step is 0.01953 mm, so 1 mm is 1 / 0.01953 = 51.2 steps, rounded to 51.
  EXPECT_EQ(CurveAt(0).GetPoint(0), 51);
  EXPECT_EQ(CurveAt(0).GetPoint(1), -51);
  EXPECT_EQ(CurveAt(0).Time(), 250);
}

// All three known wizards are given seven values, but each keeps just those it uses: Sine the two
// positions, Point To Point also speed and both accelerations, Minimal Jerk all seven. The others
// stay at their default of 1. A Ramp line is accepted, yet the curve stays "Manual" and its
// positions are dropped.
TEST_F(CurveText, WizardLines) {
  ASSERT_TRUE(Load(std::vector<std::string>{"$CURVE,S",  "$TYPE,Corvak",
                                            "$TIME,100", "$WIZARD,Sine,10,20,3,4,5,6,7",
                                            "1",         "2",  //
                                            "$CURVE,P",  "$TYPE,Corvak",
                                            "$TIME,100", "$WIZARD,Point To Point,10,20,3,4,5,6,7",
                                            "1",         "2",  //
                                            "$CURVE,M",  "$TYPE,Corvak",
                                            "$TIME,100", "$WIZARD,Minimal Jerk,10,20,3,4,5,6,7",
                                            "1",         "2",  //
                                            "$CURVE,R",  "$TYPE,Corvak",
                                            "$TIME,100", "$WIZARD,Ramp,10,20",
                                            "1",         "2",
                                            "$END"}));
  const TCurve& sine = CurveAt(0);
  EXPECT_EQ(sine.WizardType(), "Sine");
  EXPECT_EQ(sine.StartPosition(), 10);
  EXPECT_EQ(sine.StopPosition(), 20);
  EXPECT_EQ(sine.Speed(), 1);
  EXPECT_EQ(sine.StartAcc(), 1);
  const TCurve& jump = CurveAt(1);
  EXPECT_EQ(jump.WizardType(), "Point To Point");
  EXPECT_EQ(jump.Speed(), 3);
  EXPECT_EQ(jump.StopAcc(), 5);
  EXPECT_EQ(jump.StartAccLimit(), 1);
  const TCurve& jerk = CurveAt(2);
  EXPECT_EQ(jerk.StartAccLimit(), 6);
  EXPECT_EQ(jerk.StopAccLimit(), 7);
  EXPECT_EQ(CurveAt(3).WizardType(), "Manual");
  EXPECT_EQ(CurveAt(3).StartPosition(), 0);
}

// A section ends where the next "$CURVE" or "$MULTI" begins, and one "$END" closes the whole file.
// Loaded items go behind those already listed, so indexes held by a caller stay valid.
TEST_F(CurveText, ItemsLoadInFileOrderBehindTheListed) {
  curves_.AddToCurveList(TCurves::NewCurve());
  std::vector<std::string> lines = CorvakCurve("One", {"1", "2"});
  for (const auto& line : CorvakCurve("Two", {"3", "4", "5"})) lines.push_back(line);
  for (const auto& line : Table("Table", "$VERSION,1")) lines.push_back(line);
  lines.push_back("$END");
  ASSERT_TRUE(Load(lines));
  ASSERT_EQ(curves_.CurveCount(), 4);
  EXPECT_EQ(curves_.GetItemName(0), "New Curve");
  EXPECT_EQ(curves_.GetItemName(1), "One");
  EXPECT_EQ(curves_.GetItemName(2), "Two");
  EXPECT_EQ(CurveAt(2).GetCount(), 3);
  EXPECT_EQ(curves_.GetItemName(3), "Table");
  EXPECT_EQ(TableAt(3).Version(), 1);
}

// The first number of "5,0" says how many key lines follow. Version 2 has key 6 for the input mask
// and key 7 for the trigger mask. Version 1 has key 6 alone, so its 9 is used for both masks. With
// format 3, "$VERSION,0" is read as version 1.
TEST_F(CurveText, TableKeysAndVersions) {
  ASSERT_TRUE(Load(
      std::vector<std::string>{"$MULTI,T", "ignored", "5,0", "3,1", "4,1", "6,5", "7,3", "5,2",
                               "-256", "256", "4400", "0", "0", "0", "1", "2", "3", "4", "$END"},
      4));
  EXPECT_EQ(TableAt(0).Version(), 2);
  EXPECT_EQ(TableAt(0).InputMask(), 5);
  EXPECT_EQ(TableAt(0).TriggerMask(), 3);
  EXPECT_EQ(TableAt(0).InputCount(), 2);
  EXPECT_EQ(TableAt(0).GetInput(0), -256);
  EXPECT_EQ(TableAt(0).GetInput(1), 256);
  std::vector<std::string> lines = Table("U", "$VERSION,0");
  lines.push_back("$END");
  ASSERT_TRUE(Load(lines, 3));
  EXPECT_EQ(TableAt(1).Version(), 1);
  EXPECT_EQ(TableAt(1).InputMask(), 9);
  EXPECT_EQ(TableAt(1).TriggerMask(), 9);
}

TEST_F(CurveText, TooManyPointsAreConvertedWhenTheUserSaysYes) {
  std::vector<std::string> points;
  for (int i = 0; i < 20; ++i) points.push_back(std::to_string(i));
  // The limit is 0.8 * 15 / 0.8 + 1 = 16 points, so 20 points raise the question.
  std::vector<std::string> lines{"$CURVE,A", "$TYPE,Corvak", "$TIME,0.8"};  // 16 points at most
  lines.insert(lines.end(), points.begin(), points.end());
  lines.push_back("$END");
  int asked = 0;
  // The comma expression counts the question and then answers it. The total of 2 shows that each
  // load asks once.
  curves_.OnAskConvert = [&] { return ++asked, false; };
  EXPECT_FALSE(Load(lines));
  EXPECT_EQ(OnlyError(), "Invalid curve.");
  curves_.OnAskConvert = [&] { return ++asked, true; };
  EXPECT_TRUE(Load(lines));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(CurveAt(0).GetCount(), 16);
  // The last of the 20 points survives the conversion to 16, because resampling keeps both ends.
  EXPECT_EQ(CurveAt(0).GetPoint(15), 19);
}

// Mended: the log is written only when there are errors, so a file of that
// name survives a load that succeeds.
TEST_F(CurveText, ASuccessfulLoadLeavesAFileNamedLikeTheLogAlone) {
  dalu::test::WriteFile(Log(), "my notes\n");
  // The end line is passed as if it were a last point, which puts it right behind the points in
  // the file.
  ASSERT_TRUE(Load(CorvakCurve("A", {"1", "2", "$END"})));
  EXPECT_FALSE(logWritten_);
  EXPECT_EQ(LogText(), "my notes\n");
  std::filesystem::remove(Log());
  ASSERT_TRUE(Load(CorvakCurve("A", {"1", "2", "$END"})));
  EXPECT_FALSE(std::filesystem::exists(Log()));
}

// A directory with the log's name keeps the log from being opened. The load still returns false
// for its bad content, and logWritten_ tells the caller that there is no log to show.
TEST_F(CurveText, ALogThatCannotBeWrittenIsNoError) {
  std::filesystem::create_directory(Log());
  EXPECT_FALSE(Load(std::vector<std::string>{"$END"}));
  EXPECT_FALSE(logWritten_);
  std::filesystem::remove(Log());
}

// A file that cannot be opened is an exception and not a false result, so a caller has to handle
// both.
TEST_F(CurveText, AFileThatCannotBeOpenedRaises) {
  bool written = true;
  EXPECT_THROW(curves_.LoadFromFile(dalu::test::ProgramDir() / "missing.csv", written, 0, false),
               rtl::EInOutError);
}

// Mended: a conversion error part-way keeps nothing of that load.
TEST_F(CurveText, AConversionErrorPartWayAddsNothing) {
  curves_.AddToCurveList(TCurves::NewCurve());
  std::vector<std::string> lines = CorvakCurve("Good", {"1", "2"});
  // "1,0" announces one key line, and "3,x" is that line. Its value is no number, which raises
  // instead of adding a message to the log. The good curve before it has been read by then and
  // must still not appear in the list.
  for (const auto& line : {"$MULTI,T", "$VERSION,1", "1,0", "3,x", "$END"}) lines.push_back(line);
  EXPECT_THROW(Load(lines), rtl::EConvertError);
  EXPECT_EQ(curves_.CurveCount(), 1);
  EXPECT_EQ(curves_.GetItemName(0), "New Curve");
}

// Mended: times and frequencies the curve arithmetic cannot use are refused
// with the reader's time and frequency messages.
TEST_F(CurveText, UnusableTimesAndFrequenciesAreRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"$TIME,0", "Bad time format in line 3."},
      {"$TIME,-5", "Bad time format in line 3."},
      {"$TIME,1E300", "Bad time format in line 3."},
      {"$TIME,1E400", "Bad time format in line 3."},
      {"$TIME,0.001", "Bad time format in line 3."},
      {"$FREQUENCY,0", "Bad frequency format in line 3."},
      {"$FREQUENCY,-1", "Bad frequency format in line 3."},
      {"$FREQUENCY,1E-300", "Bad frequency format in line 3."},
      {"$FREQUENCY,1E6", "Bad frequency format in line 3."},
      // Valid times, but too long for two points: the increment would be 0.
      {"$TIME,104857.6", "Bad time format in line 3."},
      {"$FREQUENCY,0.001", "Bad frequency format in line 3."},
  };
  for (const auto& [line, error] : cases) {
    EXPECT_FALSE(Load(std::vector<std::string>{"$CURVE,A", "$TYPE,Corvak", line, "1", "2", "$END"}))
        << line;
    EXPECT_EQ(OnlyError(), error) << line;
  }
  // The longest time two points can be played in.
  EXPECT_TRUE(
      Load(std::vector<std::string>{"$CURVE,A", "$TYPE,Corvak", "$TIME,104857", "1", "2", "$END"}));
}

// Mended: counts, command codes, ports and drive types that would index
// past the table's arrays are refused with the format message.
TEST_F(CurveText, TableNumbersOutOfRangeAreRefused) {
  struct Case {
    std::vector<std::string> body;  // after "$MULTI" and "$VERSION"
    std::string error;
  };
  const std::vector<std::string> oneCell{"3,0", "3,1", "4,1", "5,0", "4400", "0", "0", "0"};
  // Adds one cell of four values, the command followed by three zeros.
  auto withCommand = [&](const std::string& command) {
    std::vector<std::string> body = oneCell;
    for (const auto& line : {command, std::string("0"), std::string("0"), std::string("0")})
      body.push_back(line);
    return body;
  };
  const Case cases[] = {
      {{"1,0", "5,17"}, "Bad data format in line 4."},
      {{"1,0", "5,-1"}, "Bad data format in line 4."},
      {{"1,0", "3,0"}, "Bad data format in line 4."},
      {{"1,0", "3,9"}, "Bad data format in line 4."},
      {{"1,0", "4,65"}, "Bad data format in line 4."},
      {{"2,0", "4,64", "4,0"}, "Bad data format in line 5."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines{"$MULTI,T", "$VERSION,1"};
    lines.insert(lines.end(), c.body.begin(), c.body.end());
    lines.push_back("$END");
    EXPECT_FALSE(Load(lines)) << c.body[1];
    EXPECT_EQ(OnlyError(), c.error) << c.body[1];
  }
  // Commands run from 0 to 17. An empty error marks the body that must load.
  const std::pair<std::vector<std::string>, std::string> cellCases[] = {
      {withCommand("18"), "Bad data format in line 11."},
      {withCommand("-1"), "Bad data format in line 11."},
      {withCommand("17"), ""},
  };
  for (const auto& [body, error] : cellCases) {
    std::vector<std::string> lines{"$MULTI,T", "$VERSION,1"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("$END");
    EXPECT_EQ(Load(lines), error.empty());
    // The log is read just for refused bodies, since a good load would leave the log of the case
    // before it.
    if (!error.empty()) {
      EXPECT_EQ(OnlyError(), error);
    }
  }
  // Header words: port 5 and drive type 0x4000 have no meaning.
  for (const std::string word : {"5376", "4160"}) {
    EXPECT_FALSE(Load(std::vector<std::string>{"$MULTI,T", "$VERSION,1", "2,0", "3,1", "5,0", word,
                                               "0", "0", "0", "$END"}))
        << word;
    EXPECT_EQ(OnlyError(), "Bad data format in line 6.") << word;
  }
}

// Mended: a curve holds at most 32767 points.
TEST_F(CurveText, MorePointsThanTheValueArrayHoldsAreRefused) {
  std::string text = "$CURVE,A\r\n$TYPE,Corvak\r\n$TIME,1000\r\n";
  // 32768 points are one more than a curve can hold.
  for (int i = 0; i < 32768; ++i) text += "1\r\n";
  text += "$END\r\n";
  // Answers yes to any question about converting, so the refusal cannot come from a declined
  // conversion.
  curves_.OnAskConvert = [] { return true; };
  EXPECT_FALSE(Load(text));
  EXPECT_EQ(OnlyError(), "Invalid curve.");
}

// Cell takes the column first, then the row. A cell outside the text reads as empty instead of
// raising, which lets the reader ask for optional values without checking the row's length.
TEST(CurveRows, SplitsLinesIntoCells) {
  const std::string longCell(300, 'x');
  // The s suffix makes a std::string of full length, so the zero character stays in the text; the
  // rest of its line is dropped. An empty line still counts as a row, which keeps row numbers
  // equal to line numbers. In the last row 1994 + 5 characters for ",tail" and one comma make
  // 2000, so "cut" is lost.
  const T2DStrings rows = T2DStrings::FromText("a,b;c\td\r\n\r\n x, y\nnul\0,after\n"s + longCell +
                                               ",z\n" + std::string(1994, 'w') + ",tail,cut\x1A");
  ASSERT_EQ(rows.RowCount(), 6);
  EXPECT_EQ(rows.Cell(0, 0), "a");
  EXPECT_EQ(rows.Cell(3, 0), "d");
  EXPECT_EQ(rows.Cell(4, 0), "");
  EXPECT_EQ(rows.Cell(0, 1), "");
  EXPECT_EQ(rows.Cell(1, 2), " y");
  EXPECT_EQ(rows.Cell(0, 3), "nul");
  EXPECT_EQ(rows.Cell(1, 3), "");
  // A cell keeps at most 255 of its characters, but the cells after it are not shifted.
  EXPECT_EQ(rows.Cell(0, 4).size(), 255u);
  EXPECT_EQ(rows.Cell(1, 4), "z");
  EXPECT_EQ(rows.Cell(1, 5), "tail");  // the line is cut after 2000 characters
  EXPECT_EQ(rows.Cell(2, 5), "");
  EXPECT_EQ(rows.Cell(0, 6), "");
}

}  // namespace
}  // namespace dalu::curves
