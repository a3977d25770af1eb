/*
 * Runs IniFile against real files in the test program's folder. Most tests write exact bytes with
 * WriteFile, open the file through Settings, and then compare either the values read or the whole
 * content left on disk. The expected texts spell out their line ends, because a rewrite must leave
 * the bytes of other sections as they were. Several tests begin without a settings file, so the
 * folder must hold no leftover from an earlier test.
 */
#include "platform/profile/ini_file.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace dalu::profile {
namespace {

using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

IniFile Settings() { return IniFile(ProgramDir() / "CORDALU.INI"); }

// A missing file is no error: sections have no keys and the typed reads give the fallback passed
// in. The last check makes sure that reading does not create the file.
TEST(IniFile, AMissingFileReadsAsEmpty) {
  const IniFile ini = Settings();
  EXPECT_EQ(ini.ReadSection("Defaults").Count(), 0);
  EXPECT_EQ(ini.ReadString("Defaults", "Login", "User"), "User");
  EXPECT_EQ(ini.ReadInteger("FlashInfo", "Base", 0x80000), 0x80000);
  EXPECT_EQ(ini.ReadSection("devices").Count(), 0);
  EXPECT_EQ(ini.ReadSection("paths").Count(), 0);
  EXPECT_EQ(ini.ReadSections().Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(ProgramDir() / "CORDALU.INI"));
}

// The values of the settings table: the first key of Defaults and
// FlashInfo whatever its name, integers in three forms, every key of
// devices and paths in file order.
TEST(IniFile, SettingsTableOfTheConfigurationProgram) {
  // The spellings differ in case from those asked for below: [DEFAULTS] is read as Defaults, and
  // Scripts under [Paths] as scripts under paths.
  WriteFile("Cordalu.ini",
            "[DEFAULTS]\r\nWho=Service\r\n"
            "[FlashInfo]\r\nAnything=0X90000\r\n"
            "[devices]\r\nA=COM1\r\nB=COM3\r\nA=COM4\r\n"
            "[Paths]\r\nScripts = sub\\ \r\n");
  const IniFile ini = Settings();
  // The key name comes from the section itself and goes back into ReadString, so the first value
  // can be read without knowing what its key is called. Here defaults[0] is Who.
  const rtl::StringList defaults = ini.ReadSection("Defaults");
  ASSERT_EQ(defaults.Count(), 1);
  EXPECT_EQ(ini.ReadString("Defaults", defaults[0], ""), "Service");
  const rtl::StringList flash = ini.ReadSection("FlashInfo");
  ASSERT_EQ(flash.Count(), 1);
  EXPECT_EQ(ini.ReadInteger("FlashInfo", flash[0], 0), 0x90000);
  // A repeated key is neither merged nor dropped: A stands in both lists twice, first with COM1
  // and last with COM4.
  EXPECT_EQ(ini.ReadSection("Devices"), (rtl::StringList{"A", "B", "A"}));
  EXPECT_EQ(ini.ReadSectionValues("Devices"), (rtl::StringList{"A=COM1", "B=COM3", "A=COM4"}));
  // Blanks around the equals sign and at the end of the value are dropped, which leaves the four
  // characters sub\.
  EXPECT_EQ(ini.ReadString("paths", "scripts", ""), "sub\\");
}

// Login is present with nothing after the equals sign, so User must not replace it; the text
// fallback is for absent keys. A comment line does not count as a key, so FlashInfo has none.
TEST(IniFile, AnEmptyValueIsReadAsEmptyNotAsTheFallback) {
  WriteFile("CORDALU.INI", "[Defaults]\r\nLogin=\r\n[FlashInfo]\r\n; no key\r\n");
  const IniFile ini = Settings();
  EXPECT_EQ(ini.ReadSection("Defaults"), rtl::StringList{"Login"});
  EXPECT_EQ(ini.ReadString("Defaults", "Login", "User"), "");
  EXPECT_EQ(ini.ReadSection("FlashInfo").Count(), 0);
}

TEST(IniFile, IntegerForms) {
  WriteFile("CORDALU.INI",
            "[FlashInfo]\r\nDec=589824\r\nDollar=$90000\r\nLow=0x90000\r\nHigh=0X90000\r\n"
            "Neg=-1\r\nWord=none\r\nEmpty=\r\nHuge=99999999999\r\n");
  const IniFile ini = Settings();
  // Four spellings of one number: 589824 is 9 x 65536, which is 0x90000.
  for (const char* key : {"Dec", "Dollar", "Low", "High"}) {
    EXPECT_EQ(ini.ReadInteger("FlashInfo", key, 0), 0x90000) << key;
  }
  EXPECT_EQ(ini.ReadInteger("FlashInfo", "Neg", 0), -1);
  // A word, an empty value, a number too large for 32 bits and an absent key give the fallback
  // alike. This differs from ReadString, where an empty value counts as an answer.
  for (const char* key : {"Word", "Empty", "Huge", "Missing"}) {
    EXPECT_EQ(ini.ReadInteger("FlashInfo", key, 7), 7) << key;
  }
}

TEST(IniFile, FileNameIsMatchedWithoutCase) {
  WriteFile("cordalu.ini", "[Devices]\r\nDevice1=COM1\r\n");
  IniFile ini = Settings();
  // FileName gives the path found on disk, not the one handed to the constructor. The write below
  // must go to that same file; a second file in capitals would split the settings in two.
  EXPECT_EQ(ini.FileName(), ProgramDir() / "cordalu.ini");
  EXPECT_EQ(ini.ReadString("Devices", "Device1", ""), "COM1");
  const KeyValue port{"Device2", "COM2"};
  // WriteSection replaces the whole section and does not merge, so Device1 is gone afterwards.
  ASSERT_TRUE(ini.WriteSection("Devices", std::span(&port, 1)));
  EXPECT_EQ(ReadFile("cordalu.ini"), "[Devices]\r\nDevice2=COM2\r\n");
  EXPECT_FALSE(std::filesystem::exists(ProgramDir() / "CORDALU.INI"));
}

TEST(IniFile, EveryCallReadsTheFileAfresh) {
  // The object is made, and read once, before the file exists. The second read still finds COM1,
  // so neither content nor absence may be remembered between calls.
  const IniFile ini = Settings();
  EXPECT_EQ(ini.ReadString("Devices", "Device1", "none"), "none");
  WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\n");
  EXPECT_EQ(ini.ReadString("Devices", "Device1", "none"), "COM1");
}

// The COM port setup's edge cases, on the file.
TEST(IniFile, PortSetupRewritesOnlyTheDevicesSection) {
  // Line ends are mixed: LF in Defaults, CRLF from Devices on, and none after the last line. A
  // rewrite that evened them out would fail the comparisons below.
  const std::string before =
      "[Defaults]\nLogin=User\n\n[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n\r\n[paths]\r\nA=b";
  WriteFile("CORDALU.INI", before);
  IniFile ini = Settings();
  EXPECT_EQ(ini.ReadSectionValues("Devices"), (rtl::StringList{"Device2=COM2", "Device5=COM5"}));

  const std::vector<KeyValue> same{{"Device2", "COM2"}, {"Device5", "COM5"}};
  // Writing the entries that are already there must give back the same bytes.
  ASSERT_TRUE(ini.WriteSection("Devices", same));
  EXPECT_EQ(ReadFile("CORDALU.INI"), before);

  const std::vector<KeyValue> changed{{"Device1", "COM1"}, {"Device8", "COM8"}};
  // The entries change, but the blank line in front of [paths] stays in place.
  ASSERT_TRUE(ini.WriteSection("Devices", changed));
  EXPECT_EQ(
      ReadFile("CORDALU.INI"),
      "[Defaults]\nLogin=User\n\n[Devices]\r\nDevice1=COM1\r\nDevice8=COM8\r\n\r\n[paths]\r\nA=b");

  // An empty list removes the header, the entries and the blank line after them. The LF blank line
  // before the section remains.
  ASSERT_TRUE(ini.WriteSection("Devices", {}));
  EXPECT_EQ(ReadFile("CORDALU.INI"), "[Defaults]\nLogin=User\n\n[paths]\r\nA=b");
}

// Clearing or erasing a section without a file reports success and creates nothing. The first real
// entry creates the file, with no blank line ahead of the header.
TEST(IniFile, WritingCreatesTheFileOnlyWhenThereIsSomethingToWrite) {
  IniFile ini = Settings();
  ASSERT_TRUE(ini.WriteSection("Devices", {}));
  ASSERT_TRUE(ini.EraseSection("Devices"));
  EXPECT_FALSE(std::filesystem::exists(ProgramDir() / "CORDALU.INI"));
  const std::vector<KeyValue> ports{{"Device3", "COM3"}};
  ASSERT_TRUE(ini.WriteSection("Devices", ports));
  EXPECT_EQ(ReadFile("CORDALU.INI"), "[Devices]\r\nDevice3=COM3\r\n");
}

TEST(IniFile, WriteStringAndIntegerKeepTheRest) {
  WriteFile("CORDALU.INI", "; keep me\r\n[Defaults]\r\nLogin=User\r\n");
  IniFile ini = Settings();
  // The key line takes the spelling of the call, so Login becomes login, while the header keeps
  // [Defaults].
  ASSERT_TRUE(ini.WriteString("defaults", "login", "Service"));
  // A new section goes to the end after one blank line, and the integer is stored in decimal:
  // 0x90000 becomes 589824.
  ASSERT_TRUE(ini.WriteInteger("FlashInfo", "Base", 0x90000));
  EXPECT_EQ(ReadFile("CORDALU.INI"),
            "; keep me\r\n[Defaults]\r\nlogin=Service\r\n\r\n[FlashInfo]\r\nBase=589824\r\n");
  EXPECT_EQ(ini.ReadInteger("FlashInfo", "Base", 0), 0x90000);
}

TEST(IniFile, WritesKeepTheFilesPermissions) {
  WriteFile("CORDALU.INI", "[A]\r\n");
  // The mode is set explicitly, so the result does not depend on the defaults for new files. A
  // write that swaps in a new file has to carry the mode over.
  std::filesystem::permissions(ProgramDir() / "CORDALU.INI", std::filesystem::perms(0640));
  IniFile ini = Settings();
  ASSERT_TRUE(ini.WriteString("A", "x", "1"));
  EXPECT_EQ(std::filesystem::status(ProgramDir() / "CORDALU.INI").permissions(),
            std::filesystem::perms(0640));
}

// The failure is reported by the return value, and the missing folder must not be created on the
// way.
TEST(IniFile, AFailedWriteAnswersFalseAndLeavesNoFile) {
  IniFile ini(ProgramDir() / "no-such-folder" / "CORDALU.INI");
  EXPECT_FALSE(ini.WriteString("Devices", "Device1", "COM1"));
  EXPECT_FALSE(std::filesystem::exists(ProgramDir() / "no-such-folder"));
}

}  // namespace
}  // namespace dalu::profile
