/*
 * Checks that curves and tables are written in the form the reader expects. Items go into the
 * download list, SaveListToFile writes that list, and LoadFromFile reads the file into the
 * separate curve list, so the saved and the loaded item can be compared side by side. Some tests
 * compare the exact text instead, since a mistake shared by writer and reader would pass a round
 * trip. The rest cover what saving does to the items and to a file that is already there.
 */
#include "curves/curve_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "curves/curves.h"
#include "curves/drive_types.h"
#include "platform/rtl/exception.h"
#include "tests/curves/curve_file_support.h"
#include "tests/support/test_env.h"

namespace dalu::curves {
namespace {

using test::ExpectSameCurve;
using test::ExpectSameTable;
using test::Lines;

std::filesystem::path File() { return dalu::test::ProgramDir() / "saved.csv"; }

// Uses "Minimal Jerk" because the reader keeps all seven wizard values for it, and gives each a
// different value so that swapped ones show. The long time and 1e-5 test how numbers are printed,
// and the points include both ends of the 16-bit range.
std::unique_ptr<TCurve> WizardCurve() {
  auto curve = TCurves::NewCurve();
  curve->SetName("Jump");
  curve->SetMotorType(MotorStepper);
  curve->SetTime(123.456789012345);
  curve->SetWizardType("Minimal Jerk");
  curve->SetStartPosition(-100);
  curve->SetStopPosition(2000);
  curve->SetSpeed(0.1);
  curve->SetStartAcc(1e-5);
  curve->SetStopAcc(2.5);
  curve->SetStartAccLimit(3);
  curve->SetStopAccLimit(4);
  curve->ClearPoints();
  for (std::int32_t value : {-32768, -1, 0, 7, 32767}) curve->AppendPoint(value);
  return curve;
}

// The size is set before headers and cells are filled in. The two masks differ, which needs a
// version 2 table to survive a round trip.
std::unique_ptr<TMulti> SampleTable() {
  auto table = TCurves::NewTable();
  table->SetName("Machine");
  table->SetColumnCount(3);
  table->SetStateCount(5);
  table->Headers().SetPort(1, 2);
  table->Headers().SetDriveType(1, MotorStepper);  // column 2 stays without port and drive type
  table->SetInputMask(5);
  table->SetTriggerMask(3);
  // The remainder keeps each target among the five states.
  for (int i = 0; i < TMulti::InputEntries; ++i) table->SetInput(i, InputGotoState(i % 5));
  for (int state = 0; state < 5; ++state) {
    for (int col = 0; col < 3; ++col) {
      table->SetCell(
          col, state,
          TMultiCell{static_cast<std::int16_t>(state + col), -70000 * col, state, 1 << 30});
    }
  }
  return table;
}

class CurveWriter : public testing::Test {
protected:
  // Tests here share one file name, and some check that no file was made, so a leftover must go
  // first.
  void SetUp() override { std::filesystem::remove(File()); }

  // The items of the download list saved and loaded back into the curve list.
  void SaveAndLoad(int tableFormat = 4) {
    ASSERT_TRUE(curves_.SaveListToFile(File(), tableFormat));
    bool logWritten = false;
    // Reads with the same table format as it wrote, and for a drive without voice coil, so a voice
    // coil curve cannot be checked through this helper.
    ASSERT_TRUE(curves_.LoadFromFile(File(), logWritten, tableFormat, false))
        << dalu::test::ReadFile(File());
  }
  void AddToDownload(std::unique_ptr<TCurveType> item) {
    curves_.AddToCurveList(std::move(item));
    // Relies on the curve list being empty, so that the new item is at index 0. The item leaves
    // that list and goes to the end of the download list, which keeps the order of the calls and
    // frees the curve list for loading.
    curves_.MoveToDownload(0, curves_.DownloadCount());
  }

  TCurves curves_;
};

// The curve keeps its default "Manual" type and so gets no "$WIZARD" line. The two points are the
// ones a new curve starts with.
TEST_F(CurveWriter, CurveSectionAsWritten) {
  auto curve = TCurves::NewCurve();
  curve->SetName("Ramp");
  curve->SetPoint(1, 100);
  AddToDownload(std::move(curve));
  ASSERT_TRUE(curves_.SaveListToFile(File(), 0));
  EXPECT_EQ(dalu::test::ReadFile(File()),
            Lines({"$CURVE,Ramp", "$TYPE,Corvak", "$TIME,1000",
                   "$UNIT,SingleStep, 1 Step = 0.01953 [mm]", "0", "100", "$END"}));
}

// All seven values are written even for Sine, although the reader takes just the positions back.
// The line ends in the search text make sure that nothing follows the last value.
TEST_F(CurveWriter, WizardLineHoldsAllSevenValues) {
  auto curve = TCurves::NewCurve();
  curve->SetWizardType("Sine");
  curve->SetStopPosition(10);
  curve->SetSpeed(0.25);
  AddToDownload(std::move(curve));
  ASSERT_TRUE(curves_.SaveListToFile(File(), 0));
  EXPECT_NE(dalu::test::ReadFile(File()).find("\r\n$WIZARD,Sine,0,10,0.25,1,1,1,1\r\n"),
            std::string::npos);
}

// "7,0" announces seven key lines. Eight preset inputs and eight zeros make up the 16 that key 5
// promises, then come four header words and the four values of the one cell.
TEST_F(CurveWriter, TableSectionAsWritten) {
  auto table = TCurves::NewTable();
  table->SetStateCount(1);
  AddToDownload(std::move(table));
  ASSERT_TRUE(curves_.SaveListToFile(File(), 4));
  std::vector<std::string> lines{"$MULTI,NewMultiTable",
                                 "$VERSION,2",
                                 "7,0",
                                 "1,32",
                                 "2,64",
                                 "3,1",
                                 "4,1",
                                 "5,16",
                                 "6,15",
                                 "7,15",
                                 "0",
                                 "256",
                                 "512",
                                 "768",
                                 "-256",
                                 "-255",
                                 "-254",
                                 "-253"};
  for (int i = 0; i < 8; ++i) lines.push_back("0");
  for (const char* line : {"4400", "0", "0", "0", "0", "0", "2631", "42", "$END"})
    lines.push_back(line);
  EXPECT_EQ(dalu::test::ReadFile(File()), Lines(lines));
}

TEST_F(CurveWriter, CurvesAndTablesReadBackEqual) {
  AddToDownload(WizardCurve());
  AddToDownload(SampleTable());
  // A curve without a wizard line comes last, behind a table, to show that nothing of the sections
  // before it carries over. Its time of 0.8 ms must also survive as a fraction.
  auto manual = TCurves::NewCurve();
  manual->SetMotorType(MotorMagnet);
  manual->SetTime(0.8);
  AddToDownload(std::move(manual));
  SaveAndLoad();
  ASSERT_EQ(curves_.CurveCount(), 3);
  ExpectSameCurve(dynamic_cast<const TCurve&>(*curves_.CurveList()[0]),
                  dynamic_cast<const TCurve&>(*curves_.DownloadList()[0]));
  ExpectSameTable(dynamic_cast<const TMulti&>(*curves_.CurveList()[1]),
                  dynamic_cast<const TMulti&>(*curves_.DownloadList()[1]));
  ExpectSameCurve(dynamic_cast<const TCurve&>(*curves_.CurveList()[2]),
                  dynamic_cast<const TCurve&>(*curves_.DownloadList()[2]));
}

TEST_F(CurveWriter, AVoiceCoilCurveReadsBackOnAVoiceCoilDrive) {
  auto curve = TCurves::NewCurve();
  curve->SetMotorType(MotorVoiceCoil);
  AddToDownload(std::move(curve));
  ASSERT_TRUE(curves_.SaveListToFile(File(), 0));
  bool logWritten = false;
  // The last argument has to be true here, as the reader otherwise refuses the motor type.
  ASSERT_TRUE(curves_.LoadFromFile(File(), logWritten, 0, true));
  EXPECT_EQ(curves_.GetItemMotorType(0), MotorVoiceCoil);
  EXPECT_NE(dalu::test::ReadFile(File()).find("$UNIT,SingleStep, 1 Step = 0.1 [%FS]"),
            std::string::npos);
}

TEST_F(CurveWriter, SavingClearsChangedFlags) {
  auto curve = WizardCurve();
  // Set last, so that the flag is certainly on when the item is saved.
  curve->SetChanged(true);
  AddToDownload(std::move(curve));
  ASSERT_TRUE(curves_.SaveListToFile(File(), 0));
  EXPECT_FALSE(curves_.IsDownloadItemChanged(0));
}

// Saving also sets the version of the table in the download list to 1, not just the text in the
// file. The tables are not compared in full, because version 1 stores a single mask and the sample
// has two different ones.
TEST_F(CurveWriter, ForADriveOfFormatThreeTablesAreWrittenAsVersionOne) {
  AddToDownload(SampleTable());
  SaveAndLoad(3);
  EXPECT_NE(dalu::test::ReadFile(File()).find("$VERSION,1\r\n"), std::string::npos);
  EXPECT_EQ(dynamic_cast<const TMulti&>(*curves_.DownloadList()[0]).Version(), 1);
  EXPECT_EQ(dynamic_cast<const TMulti&>(*curves_.CurveList()[0]).Version(), 1);
}

// Mended: the cells of a column without a drive type are written, so that
// the reader, which expects them, reads the table back.
TEST_F(CurveWriter, ColumnsWithoutDriveTypeKeepTheirCells) {
  auto table = SampleTable();
  // Makes sure the sample still has a column without a drive type; otherwise the test would prove
  // nothing.
  ASSERT_EQ(table->Headers().GetDriveType(2), 0);
  AddToDownload(std::move(table));
  SaveAndLoad();
  const auto& loaded = dynamic_cast<const TMulti&>(*curves_.CurveList()[0]);
  // Follows from the sample's formula for column 2, state 4: command 4 + 2 = 6 and -70000 * 2 =
  // -140000.
  EXPECT_EQ(loaded.GetCell(2, 4), (TMultiCell{6, -140000, 4, 1 << 30}));
}

TEST_F(CurveWriter, NothingIsWrittenForAnEmptyListOrAnInvalidItem) {
  EXPECT_FALSE(curves_.SaveListToFile(File(), 0));
  auto invalid = WizardCurve();
  invalid->SetValid(false);
  AddToDownload(TCurves::NewCurve());
  AddToDownload(std::move(invalid));
  // One invalid item stops the whole list, even though the curve before it could be written. Saved
  // by itself, that first curve goes through.
  EXPECT_FALSE(curves_.SaveListToFile(File(), 0));
  EXPECT_FALSE(curves_.SaveDownloadItemToFile(1, File(), 0));
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_TRUE(curves_.SaveDownloadItemToFile(0, File(), 0));
  EXPECT_TRUE(std::filesystem::exists(File()));
}

// Mended: the old file is replaced only by a complete new one.
TEST_F(CurveWriter, AFailedWriteKeepsTheOldFile) {
  dalu::test::WriteFile(File(), "old content\r\n");
  auto general = TCurves::NewCurve();
  // This motor type has no length scale, so writing the unit line raises an exception. The changed
  // flag must stay set, since nothing was saved.
  general->SetMotorType(MotorGeneral);
  general->SetChanged(true);
  AddToDownload(std::move(general));
  try {
    curves_.SaveListToFile(File(), 0);
    FAIL() << "no error";
  } catch (const rtl::Exception& error) {
    EXPECT_STREQ(error.what(), "GetLengthScale: Unknown drive type.");
  }
  EXPECT_EQ(dalu::test::ReadFile(File()), "old content\r\n");
  EXPECT_TRUE(curves_.IsDownloadItemChanged(0));
  // The new content is built under a name starting with ".saved.csv" in the same folder, and a
  // failed write has to remove that file.
  for (const auto& entry : std::filesystem::directory_iterator(dalu::test::ProgramDir())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".saved.csv"))
        << "left behind: " << entry.path();
  }
}

// Saving does not create folders; the failure is raised and not returned as false.
TEST_F(CurveWriter, AFileInAMissingFolderRaises) {
  AddToDownload(TCurves::NewCurve());
  EXPECT_THROW(curves_.SaveListToFile(dalu::test::ProgramDir() / "missing" / "x.csv", 0),
               rtl::EInOutError);
}

// The old file is replaced by a new one, which would normally get default permissions, so the old
// ones must be carried over. Owner read and write plus group read differs from the usual default,
// which makes a loss visible.
TEST_F(CurveWriter, AReplacedFileKeepsItsPermissions) {
  dalu::test::WriteFile(File(), "old\r\n");
  std::filesystem::permissions(File(), std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
  AddToDownload(TCurves::NewCurve());
  ASSERT_TRUE(curves_.SaveListToFile(File(), 0));
  EXPECT_EQ(std::filesystem::status(File()).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
}

}  // namespace
}  // namespace dalu::curves
