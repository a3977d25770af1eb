/*
 * Checks the device services over a fake controller, from naming its parameter tree to opening it
 * with its description files. The tree name comes from records read from the controller, is
 * checked for its release and then selects the base description; texts in the controller name
 * further application descriptions. The simple operations are compared with the log of the fake
 * link, which shows both what was sent and that refused or cached requests send nothing. Most
 * tests make a new TDeviceServices for each case, because the object keeps its tree name and its
 * open state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "parameters/device_services.h"
#include "parameters/parameter_errors.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::parameters::test {
namespace {

using Records = std::vector<std::pair<uint16_t, uint16_t>>;

// These are the kinds of the tree records, the first number of each pair given to PutTreeRecords;
// the second is the record's value.
constexpr uint16_t kDriveType = 23;
constexpr uint16_t kRelease = 24;
constexpr uint16_t kEnd = 0xFFFF;

TEST(TreeName, IsBuiltFromTheDriveTypeAndReleaseRecordsAndKept) {
  struct Case {
    Records records;
    std::string name;
  };
  // Drive type 1 with release 4 gives 100KX and 04. Records may come in any order with other kinds
  // between them, and the end record is not needed once both are there. An unknown drive type such
  // as 2 gives an empty name, not an error.
  const Case cases[] = {
      {{{kDriveType, 1}, {kRelease, 4}, {kEnd, 0}}, "100KX04.INI"},
      {{{7, 0}, {kRelease, 3}, {9, 0}, {kDriveType, 273}, {kEnd, 0}}, "1030KP03.INI"},
      {{{kDriveType, 531}, {kRelease, 12}}, "2000KV12.INI"},
      {{{kDriveType, 2}, {kRelease, 4}, {kEnd, 0}}, ""},
  };
  for (const Case& c : cases) {
    FakeDeviceLink link;
    TDeviceServices services(link);
    link.PutTreeRecords(c.records);
    EXPECT_EQ(services.TreeName(), c.name);
    // With the log cleared, the second call must answer from the kept name without reading the
    // controller. This holds for the empty name as well.
    link.ClearLog();
    EXPECT_EQ(services.TreeName(), c.name);
    EXPECT_TRUE(link.Log().empty());
  }
}

TEST(TreeName, WithoutBothRecordsTheTreeIsInvalid) {
  // In the first list the release comes after the end record and must not be seen; the second has
  // no drive type.
  for (const Records& records :
       {Records{{kDriveType, 1}, {kEnd, 0}, {kRelease, 4}}, Records{{kRelease, 4}, {kEnd, 0}}}) {
    FakeDeviceLink link;
    TDeviceServices services(link);
    link.PutTreeRecords(records);
    EXPECT_THROW(services.TreeName(), EParaTreeInvalid);
    // Asking again raises again, so a failed scan is not remembered as an empty name.
    EXPECT_EQ(ErrorOf([&] { services.TreeName(); }), "Invalid or no parameter tree!");
  }
}

// A controller without an end record answers 0 for every record kind: the
// scan gives up instead of reading for ever.
TEST(TreeName, TheScanStopsAfter1024RecordsWithoutAnEndRecord) {
  FakeDeviceLink link;
  TDeviceServices services(link);
  link.PutTreeRecords({{kDriveType, 1}});
  EXPECT_EQ(ErrorOf([&] { services.TreeName(); }), "Invalid or no parameter tree!");
  EXPECT_EQ(link.ReadAddresses().size(), 1024u);
  // Records lie 32 addresses apart and one read is made for each, so record 1023 is at 0x00108000
  // + 0x7FE0 = 0x0010FFE0.
  EXPECT_EQ(link.ReadAddresses().back(), 0x00108000u + 32u * 1023u);
}

TEST(CheckRelease, OldReleasesAreRefusedWithTheWordingOfOfflineOrLogin) {
  struct Case {
    std::string name;
    uint8_t port;
    std::string message;
  };
  const std::string offline11 =
      "You are trying to open a release 1.1 configuration file. Use Corvak-Dalu V1.1 to open this "
      "file or import it into a release 1.3 configuration file!";
  const std::string login10 =
      "You are trying to login to a release 1.0 controller. Use Corvak-Dalu V1.0 to log into this "
      "controller or upgrade it to release 1.3!";
  const std::string login09 =
      "You are trying to login to a release 0.9 controller. Use Corvak-Dalu V0.9 to log into this "
      "controller or upgrade it to release 1.3!";
  // The release digits 02, 01 and 00 appear in the messages as 1.1, 1.0 and 0.9, and from 03 on a
  // name is accepted. PortOffline selects the wording for files; other ports, 130 included, get
  // the login wording. Names without a number, release digits or extension are refused as illegal
  // before any release is considered.
  const Case cases[] = {
      {"100KX02.INI", PortOffline, offline11},
      {"100KX01.INI", 1, login10},
      {"100KX00.INI", 130, login09},
      {"100KX03.INI", 1, ""},
      {"1030KP04.INI", 1, ""},
      {"1X.INI", 1, "Illegal ini-file name: 1X.INI"},
      {"ABC.INI", 1, "Illegal ini-file name: ABC.INI"},
      {"100KX04", 1, "Illegal ini-file name: 100KX04"},
      {"", 1, "Illegal ini-file name: "},
  };
  for (const Case& c : cases) {
    FakeDeviceLink link;
    TDeviceServices services(link);
    services.SetPortOpen(c.port);
    EXPECT_EQ(ErrorOf([&] { services.CheckRelease(c.name); }), c.message) << c.name;
  }
}

TEST(ParseTreeName, SplitsNumberTypeAndRelease) {
  const TTreeNameParts parts = ParseTreeName("1030KP04.INI");
  EXPECT_EQ(parts.number, 1030);
  EXPECT_EQ(parts.type, "KP");
  EXPECT_EQ(parts.release, 4);
  // Each name lacks a piece: "100K" the second letter and the release, "KX04.INI" the number, and
  // "100KX0" the second release digit.
  for (const std::string name : {"100K", "KX04.INI", "100KX0", ""}) {
    EXPECT_EQ(ErrorOf([&] { ParseTreeName(name); }), "Internal error: incorrect tree name " + name);
  }
}

TEST(DeviceOperations, RefuseAnObjectThatWasNeverOpenedWithoutTraffic) {
  FakeDeviceLink link;
  TDeviceServices services(link);
  alignas(8) char flashInfo[512];  // the record's layout belongs to the device link
  // Neither SetPortOpen nor OpenDevice has been called. IsControllerRunning belongs in this list
  // too: it raises here, while on an object opened as PortOffline it answers false.
  const std::function<void()> operations[] = {
      [&] { services.ReadValue(0x10); },
      [&] { services.WriteValue(0x10, 1); },
      [&] { services.WriteFlashValue(0x80000, 1); },
      [&] { services.StartProgram(0x00010300); },
      [&] { services.StopProgram(); },
      [&] { services.ResetDevice(); },
      [&] { services.EraseSector(0x80000); },
      [&] { services.GetFlashInfo(reinterpret_cast<devicelink::TFlashInfo&>(flashInfo)); },
      [&] { services.LoadProgramFile("user.h86"); },
      [&] { services.IsControllerRunning(); },
  };
  for (const auto& operation : operations) EXPECT_EQ(ErrorOf(operation), "Device not open!");
  EXPECT_TRUE(link.Log().empty());
}

TEST(DeviceOperations, ForwardWithThePortOfTheObject) {
  using Kind = FakeDeviceLink::Access::Kind;
  FakeDeviceLink link;
  TDeviceServices services(link);
  // An unusual port makes it visible that every forwarded call carries the port of the object.
  services.SetPortOpen(133);
  link.Put(0x20, 0x12345678);
  EXPECT_EQ(services.ReadValue(0x20), 0x12345678u);
  services.WriteValue(0x22, 5);
  services.WriteFlashValue(0x86000, 6);
  services.StartProgram(0x00010300);
  services.StopProgram();
  services.ResetDevice();
  services.EraseSector(0x90000);
  services.LoadProgramFile("user.h86");
  // An entry holds kind, port, address and value, with 0 where an operation has no address or
  // value. The read is logged with 0 as well, although it returned 0x12345678.
  const std::vector<FakeDeviceLink::Access> expected = {
      {Kind::Read, 133, 0x20, 0},
      {Kind::Write, 133, 0x22, 5},
      {Kind::WriteFlash, 133, 0x86000, 6},
      {Kind::Start, 133, 0x00010300, 0},
      {Kind::Stop, 133, 0, 0},
      {Kind::Reset, 133, 0, 0},
      {Kind::Erase, 133, 0x90000, 0},
      {Kind::LoadProgram, 133, 0, 1},
  };
  EXPECT_EQ(link.Log(), expected);
  EXPECT_EQ(link.LastFileName(), "user.h86");
}

TEST(DeviceOperations, TheControllerRunsWhileStatusBitZeroIsClear) {
  FakeDeviceLink link;
  TDeviceServices services(link);
  services.SetPortOpen(1);
  link.SetProgramRunning(true);
  EXPECT_TRUE(services.IsControllerRunning());
  link.SetProgramRunning(false);
  EXPECT_FALSE(services.IsControllerRunning());
  // The two queries before this one did read the controller, so the log is cleared to show that an
  // offline object answers without traffic.
  link.ClearLog();
  services.SetPortOpen(PortOffline);
  EXPECT_FALSE(services.IsControllerRunning());
  EXPECT_TRUE(link.Log().empty());
}

TEST(DeviceOperations, FailuresOfTheLinkPassThrough) {
  FakeDeviceLink link;
  TDeviceServices services(link);
  services.SetPortOpen(1);
  link.FailAt(0x30);
  EXPECT_EQ(ErrorOf([&] { services.ReadValue(0x30); }), "client timeout");
}

// A controller of model 100KX release 04 with a base description that holds
// the product text (22) and the two application tree texts (5, 8).
class OpenDeviceTest : public ::testing::Test {
protected:
  // The drive type and release give the tree name 100KX04.INI; a test that needs another one
  // replaces the records before opening.
  void SetUp() override { link.PutTreeRecords({{kDriveType, 1}, {kRelease, 4}, {kEnd, 0}}); }

  // The field before the name points to the following record. The product record therefore ends
  // the list with -1 when it is the last, and points to position 3 when an extra record is
  // appended. The file name is in lower case on purpose, as the tree name is in upper case.
  void WriteBase(const std::string& extraRecords = "") {
    WriteDescription("100kx04.ini", DescriptionText("5,x,$100,0,32,0,$103,0,0,0,0,0,1,App tree 1\n"
                                                    "8,x,$120,0,32,0,$103,0,0,0,0,0,2,App tree 2\n"
                                                    "22,x,$140,0,32,0,$103,0,0,0,0,0," +
                                                    std::string(extraRecords.empty() ? "-1" : "3") +
                                                    ",Product\n" + extraRecords));
  }

  static std::string AppFile(uint16_t id) {
    // An application file needs only a parameter section. The id is written in decimal, so 0xE080
    // becomes 57472.
    return "#PARAMETER\n" + std::to_string(id) + ",x,0,0,16,0,3,0,0,0,0,0,-1,App\n#END\n";
  }

  std::string OpenError() {
    return ErrorOf([&] { services.OpenDevice(1); });
  }

  FakeDeviceLink link;
  TDeviceServices services{link};
};

TEST_F(OpenDeviceTest, LoadsTheBaseTreeFoundWithoutRegardToCaseAndTheApplicationTrees) {
  WriteBase();
  WriteDescription("KM00.INI", AppFile(0xE080));
  WriteDescription("km01.ini", AppFile(0xE200));
  // The text at $100 in the description is read from 0x00200100. Its part before the first slash
  // and the digits at its end form the file name, so "KM/motor/_00" gives KM00.INI.
  link.PutText(0x00200100, "KM/motor/_00");
  link.PutText(0x00200120, "km/x/-01");
  services.OpenDevice(1);
  ASSERT_NE(services.Factory(), nullptr);
  EXPECT_EQ(services.Factory()->FactoryType(), TParameterFactory::ftOnlineValues);
  // The count is asserted first because the checks below index the list. The names are kept in
  // upper case, however the files are spelled on disk.
  ASSERT_EQ(services.Factory()->LoadedFiles().size(), 3u);
  EXPECT_EQ(services.Factory()->LoadedFiles()[0].name, "100KX04.INI");
  EXPECT_EQ(services.Factory()->LoadedFiles()[1].name, "KM00.INI");
  EXPECT_EQ(services.Factory()->LoadedFiles()[2].name, "KM01.INI");
  EXPECT_TRUE(services.IsOpen());
}

TEST_F(OpenDeviceTest, TextsWithoutTwoSlashesLoadNoApplicationTree) {
  WriteBase();
  // With a single slash the text is not taken as a tree name: no file is looked for, no error is
  // raised, and only the base tree is loaded.
  link.PutText(0x00200100, "KM/00");
  services.OpenDevice(1);
  EXPECT_EQ(services.Factory()->LoadedFiles().size(), 1u);
}

TEST_F(OpenDeviceTest, AMissingFileIsReportedWithItsPath) {
  const std::string dir = dalu::test::ProgramDir().string();
  EXPECT_EQ(OpenError(), dir + "/100KX04.INI not found!");
  WriteBase();
  link.PutText(0x00200100, "KM/motor/_07");
  EXPECT_EQ(OpenError(), "File:" + dir + "/KM07.ini not found!");
  // The base tree was found and only the application file is missing, so opening raises but the
  // object stays open.
  EXPECT_TRUE(services.IsOpen());
}

// The name of an application description comes from the controller: only a
// plain file name in the program directory is taken.
TEST_F(OpenDeviceTest, ApplicationNamesWithADirectoryPartAreNotLoaded) {
  WriteBase();
  const std::filesystem::path outside = dalu::test::ProgramDir().parent_path() / "evil.ini";
  // The file really exists outside the program directory, so a name that reached it would load and
  // raise the number of loaded files to two.
  dalu::test::WriteFile(outside, AppFile(0xE080));
  for (const std::string text : {"../evil/x/x", "a/b/x/../../evil", "..//x"}) {
    TDeviceServices fresh(link);
    link.PutText(0x00200100, text);
    EXPECT_NE(ErrorOf([&] { fresh.OpenDevice(1); }).find("not found!"), std::string::npos) << text;
    // The base tree is loaded before the application names are looked at, so the factory exists
    // and holds that one file after the error.
    EXPECT_EQ(fresh.Factory()->LoadedFiles().size(), 1u);
  }
}

TEST_F(OpenDeviceTest, AnUnknownDriveTypeGivesAnIllegalName) {
  link.PutTreeRecords({{kDriveType, 99}, {kRelease, 4}, {kEnd, 0}});
  // The unknown drive type gives an empty tree name, which is refused with the same message that
  // CheckRelease has for an empty name.
  EXPECT_EQ(OpenError(), "Illegal ini-file name: ");
}

TEST_F(OpenDeviceTest, ProductNameComesFromTheControllerTextOrTheTreeName) {
  struct Case {
    std::string productText;
    std::string appRecord;
    std::string product;
  };
  // A usable text is cut at the slash, so "Z100-KX/2" gives Z100-KX. "X100" or an empty text is
  // replaced by a name made from the tree name 100KX04, whose type letters become KM when
  // parameter $E080 exists and KN when $E200 does.
  const Case cases[] = {
      {"Z100-KX/2", "", "Z100-KX"},
      {"Z200-KX", "", "Z200-KX"},
      {"X100", "", "Z100-KX"},
      {"", "$E080,x,0,0,16,0,3,0,0,0,0,0,-1,Motor\n", "Z100-KM"},
      {"", "$E200,x,0,0,16,0,3,0,0,0,0,0,-1,Motor net\n", "Z100-KN"},
  };
  for (const Case& c : cases) {
    WriteBase(c.appRecord);
    link.PutText(0x00200140, c.productText);
    TDeviceServices fresh(link);
    fresh.OpenDevice(1);
    EXPECT_EQ(fresh.ProductName(), c.product) << c.productText;
  }
}

TEST(ProductName, IsEmptyWithoutDescriptionOrWithoutParameter22) {
  FakeDeviceLink link;
  TDeviceServices services(link);
  services.SetPortOpen(1);
  // SetPortOpen alone loads no description, so there is nothing to look parameter 22 up in, and
  // the answer is empty instead of an error.
  EXPECT_EQ(services.ProductName(), "");
  link.PutTreeRecords({{kDriveType, 1}, {kRelease, 4}, {kEnd, 0}});
  WriteDescription("100KX04.INI", DescriptionText("1,x,0,0,16,0,3,0,0,0,0,0,-1,P\n"));
  services.OpenDevice(1);
  // Now a description is loaded but holds only parameter 1. The name stays empty and is not made
  // up from the tree name, as it is when parameter 22 exists with an unusable text.
  EXPECT_EQ(services.ProductName(), "");
}

}  // namespace
}  // namespace dalu::parameters::test
