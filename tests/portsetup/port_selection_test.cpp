/*
 * Checks how port ticks are read from and written to the [Devices] section of a settings file.
 * Tables pair file contents with expected ticks, or old contents and ticks with the new contents,
 * and each row runs against a real file in the program folder. Small helpers convert between port
 * lists and tick arrays and list the folder, so that stray files show up too. Because rows share
 * one file name, each starts by removing what the row before left.
 */
#include "portsetup/port_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "portsetup/port_setup.h"
#include "tests/portsetup/read_only_dir.h"
#include "tests/support/test_env.h"

namespace dalu::portsetup {
namespace {

using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

// Port n is kept at index n - 1, so the result is always in ascending order.
std::vector<int> TickedPorts(const TPortSelection::Ticks& ticks) {
  std::vector<int> ports;
  for (int port = 1; port <= TPortSelection::kPortCount; ++port) {
    if (ticks[port - 1]) ports.push_back(port);
  }
  return ports;
}

// The braces start all ticks at false. Ports must lie between 1 and kPortCount, as the index is
// not checked here.
TPortSelection::Ticks TicksOf(const std::vector<int>& ports) {
  TPortSelection::Ticks ticks{};
  for (const int port : ports) ticks[port - 1] = true;
  return ticks;
}

// Makes a new object on each call, so a check after a write does not go through the object that
// wrote.
profile::IniFile Settings() { return profile::IniFile(TPortSetup::DefaultSettingsFile()); }

// Lists the names as they are stored, which shows their case and any extra file left by a write.
// The order is unspecified, so the callers compare at most one name.
std::vector<std::string> FilesInProgramDir() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ProgramDir()))
    names.push_back(entry.path().filename().string());
  return names;
}

struct ReadCase {
  const char* what;
  std::optional<const char*> file;  // none: no settings file
  std::vector<int> ticked;
};

// A port is ticked only when key and value name the same number: Device3 with COM3 counts, Device1
// with COM2 does not. Case and surrounding blanks are ignored, but leading zeros or anything after
// the number spoil the match.
const ReadCase kReads[] = {
    {"two ports", "[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n", {2, 5}},
    {"lower-case key and value", "[devices]\r\ndevice3=com3\r\n", {3}},
    {"blanks around key and value", "[Devices]\r\nDevice4 = COM4 \r\n", {4}},
    {"all eight in any order, LF ends",
     "[DEVICES]\nDevice8=COM8\nDevice1=COM1\nDevice7=COM7\nDevice2=COM2\nDevice6=COM6\n"
     "Device3=COM3\nDevice5=COM5\nDevice4=COM4\n",
     {1, 2, 3, 4, 5, 6, 7, 8}},
    {"a key naming another port", "[Devices]\r\nDevice1=COM2\r\n", {}},
    {"a ninth port", "[Devices]\r\nDevice9=COM9\r\n", {}},
    {"another key name", "[Devices]\r\nPort1=COM1\r\nDevice=COM1\r\n", {}},
    {"leading zeros", "[Devices]\r\nDevice01=COM01\r\nDevice1=COM01\r\n", {}},
    {"more after the port", "[Devices]\r\nDevice1=COM1:\r\nDevice2=COM2 ; main\r\n", {}},
    {"the port in another section", "[Ports]\r\nDevice1=COM1\r\n", {}},
    {"no section", "[Defaults]\r\nid=User\r\n", {}},
    {"an empty file", "", {}},
    {"no file", std::nullopt, {}},
    // A repeated key is read with its first value each time, as the
    // configuration program sends it: COM2 twice, never COM1.
    {"a repeated key with another port first", "[Devices]\r\nDevice1=COM2\r\nDevice1=COM1\r\n", {}},
    {"a repeated key with its port first", "[Devices]\r\nDevice1=COM1\r\nDevice1=COM2\r\n", {1}},
    {"comments and blank lines", "[Devices]\r\n; Device1=COM1\r\n\r\nDevice2=COM2\r\n", {2}},
};

TEST(TPortSelection, ReadsTheTicksAsTheConfigurationProgramReadsTheSection) {
  for (const ReadCase& c : kReads) {
    // Removing a file that is absent is not an error. Without this step the row that has no file
    // would read the one of the row before.
    std::filesystem::remove(ProgramDir() / "Cordalu.ini");
    if (c.file) WriteFile("Cordalu.ini", *c.file);
    EXPECT_EQ(TickedPorts(TPortSelection::ReadTicks(Settings())), c.ticked) << c.what;
  }
}

TEST(TPortSelection, SectionLinesRepeatTheFirstValueOfARepeatedKey) {
  // The blanks around the second Device1 do not make it another key, so its line repeats COM2 and
  // COM1 never appears. Port shows that an empty value is kept.
  WriteFile("Cordalu.ini", "[Devices]\r\nDevice1=COM2\r\n Device1 =COM1\r\nPort=\r\n");
  EXPECT_EQ(TPortSelection::SectionLines(Settings()),
            (rtl::StringList{"Device1=COM2", "Device1=COM2", "Port="}));
}

// Compares whole files, so text outside the section counts as much as the ports.
struct WriteCase {
  const char* what;
  std::optional<const char*> before;  // none: no settings file
  std::vector<int> ticked;
  std::optional<const char*> after;  // none: still no file
};

// In the first row Port1 has the wrong key name and Device1 names COM3, so neither ticks a port
// and both are dropped, while 5 and 2 come out as 2 and 5. In the third row the last line has no
// line end: it gets one, then a blank line before the new section. Where the section occurs twice,
// the first place is kept.
const WriteCase kWrites[] = {
    {"the ticks read, rewritten in order without the keys that tick nothing",
     "; settings of the configuration program\r\n[Defaults]\r\nid=User\r\n\r\n"
     "[Devices]\r\nDevice5=COM5\r\nPort1=COM1\r\nDevice2=COM2\r\nDevice1=COM3\r\n"
     "[paths]\nScripts=sub\\\n",
     {2, 5},
     "; settings of the configuration program\r\n[Defaults]\r\nid=User\r\n\r\n"
     "[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n"
     "[paths]\nScripts=sub\\\n"},
    {"nothing ticked removes the section",
     "; settings of the configuration program\r\n[Defaults]\r\nid=User\r\n\r\n"
     "[devices]\r\nDevice1=COM1\r\n"
     "[paths]\nScripts=sub\\\n",
     {},
     "; settings of the configuration program\r\n[Defaults]\r\nid=User\r\n\r\n"
     "[paths]\nScripts=sub\\\n"},
    {"a file without the section gets it at its end", "[Defaults]\nid=User", {1, 8},
     "[Defaults]\nid=User\r\n\r\n[Devices]\r\nDevice1=COM1\r\nDevice8=COM8\r\n"},
    {"a second section of the name goes",
     "[Devices]\r\nDevice1=COM1\r\n[Other]\r\nx=1\r\n[DEVICES]\r\nDevice2=COM2\r\n", {3},
     "[Devices]\r\nDevice3=COM3\r\n[Other]\r\nx=1\r\n"},
    {"no file: made with the ticked ports", std::nullopt, {1, 2},
     "[Devices]\r\nDevice1=COM1\r\nDevice2=COM2\r\n"},
    {"no file and nothing ticked: no file", std::nullopt, {}, std::nullopt},
};

TEST(TPortSelection, WritesTheTickedPortsAndKeepsEveryOtherByte) {
  for (const WriteCase& c : kWrites) {
    std::filesystem::remove(ProgramDir() / "Cordalu.ini");
    if (c.before) WriteFile("Cordalu.ini", *c.before);
    profile::IniFile settings = Settings();
    // Writing no ticks to a file that does not exist also counts as success.
    ASSERT_TRUE(TPortSelection::WriteTicks(settings, TicksOf(c.ticked))) << c.what;
    if (c.after) {
      // The folder must hold the settings file alone, so a temporary file left behind fails the
      // row.
      EXPECT_EQ(FilesInProgramDir(), std::vector<std::string>{"Cordalu.ini"}) << c.what;
      EXPECT_EQ(ReadFile("Cordalu.ini"), *c.after) << c.what;
    } else {
      // An absent expected text means that no file may have been created, not even an empty one.
      EXPECT_TRUE(FilesInProgramDir().empty()) << c.what;
    }
  }
}

// The configuration program's own spelling is the file written, not a
// second file beside it.
TEST(TPortSelection, AnExistingFileInAnyCaseIsWrittenInPlace) {
  // The name differs only in case from the one used elsewhere. On a case-sensitive file system,
  // writing under the other spelling would leave two files, which the folder listing would reveal.
  WriteFile("CORDALU.INI", "[Defaults]\r\nid=User\r\n");
  profile::IniFile settings = Settings();
  ASSERT_TRUE(TPortSelection::WriteTicks(settings, TicksOf({4})));
  EXPECT_EQ(FilesInProgramDir(), std::vector<std::string>{"CORDALU.INI"});
  EXPECT_EQ(ReadFile("CORDALU.INI"), "[Defaults]\r\nid=User\r\n\r\n[Devices]\r\nDevice4=COM4\r\n");
  // Reads back through a new object, which must also find the file under its upper-case name.
  EXPECT_EQ(TickedPorts(TPortSelection::ReadTicks(Settings())), std::vector<int>{4});
}

TEST(TPortSelection, AFailedWriteLeavesTheFileWholeAndAnswersFalse) {
  const std::string before = "; ports\r\n[Devices]\r\nDevice1=COM1\r\n[paths]\nScripts=sub\\\n";
  WriteFile("Cordalu.ini", before);
  profile::IniFile settings = Settings();
  {
    const test::ReadOnlyDirectory readOnly(ProgramDir());
    ASSERT_TRUE(readOnly.Holds());
    // Ports 2 and 3 differ from the file's port 1, so this call has to write and cannot.
    EXPECT_FALSE(TPortSelection::WriteTicks(settings, TicksOf({2, 3})));
    // Nothing to change needs no write, so it succeeds even here.
    EXPECT_TRUE(TPortSelection::WriteTicks(settings, TicksOf({1})));
  }
  // Checked after the block, when the folder is no longer held read-only: the bytes are the old
  // ones and no partial file lies beside them.
  EXPECT_EQ(ReadFile("Cordalu.ini"), before);
  EXPECT_EQ(FilesInProgramDir(), std::vector<std::string>{"Cordalu.ini"});
}

}  // namespace
}  // namespace dalu::portsetup
