// A configuration export at each level: every saveable value goes into the
// file, whatever the level, so that a file clones a controller whole; a
// password only when the exporting level may read it. On the realistic
// descriptions (100KX04.INI with KM00.INI), with the passwords marked
// saveable as a description may mark them.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "parameters/configuration_exchange.h"
#include "parameters/parameter_factory.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::parameters::test {
namespace {

struct Level {
  const char* name;  // as the offline open takes it
  uint16_t read, write;
  const char* password;  // the text that the memory image holds for it
};
// Lowest first.
const Level kLevels[] = {
    {"User", 0x0001, 0x0002, "user"},
    {"Service", 0x0004, 0x0008, "serv1ce"},
    {"Developer", 0x0010, 0x0020, "Dev-2026"},
};
const Level& kDeveloper = kLevels[2];

std::filesystem::path InProgramDir(const std::string& name) {
  return dalu::test::ProgramDir() / name;
}

// A fake controller serving the realistic memory image.
struct Controller {
  explicit Controller(const Level& level, bool passwordsSaved = true) {
    CopyDescriptions({"100KX04.INI", "KM00.INI"});
    if (passwordsSaved) MarkPasswordsSaveable("100KX04.INI");
    link.LoadMemoryImage(Fixture("descriptions/100KX04.mem"));
    services.OpenDevice(1);
    services.SetAccessMasks(level.read, level.write);
  }
  TParameterFactory& Factory() const { return *services.Factory(); }
  TParameter& Parameter(uint16_t id) const { return *Factory().FindParameter(id); }
  uint32_t Address(uint16_t id) const { return Parameter(id).PrimaryAddress(); }

  FakeDeviceLink link;
  TDeviceServices services{link};
};

struct OfflineFile {
  OfflineFile(const std::filesystem::path& path, const std::string& level) {
    TConfigReader file = TConfigReader::FromFile(path);
    file.NextLine();
    services.OpenFile(level, file);
  }
  FakeDeviceLink link;
  TDeviceServices services{link};
};

// A configuration file taken apart: every line but the id and value lines
// of the passwords; the values by id, the passwords apart.
struct FileLines {
  std::vector<std::string> lines;
  std::map<uint16_t, std::string> values;
  std::map<uint16_t, std::string> passwords;
  std::string text;
};

bool IsPasswordId(uint16_t id) {
  return std::ranges::find(kPasswordIds, id) != std::end(kPasswordIds);
}

FileLines Read(const std::filesystem::path& path) {
  constexpr int kValuesBegin = 8;  // seven header lines and the block version
  constexpr int kClosingLines = 4;
  rtl::StringList file;
  file.LoadFromFile(path);
  FileLines result;
  result.text = dalu::test::ReadFile(path);
  const int valuesEnd = file.Count() - kClosingLines;
  for (int i = 0; i < file.Count(); ++i) {
    const std::string& line = file[i];
    const bool idLine = i >= kValuesBegin && i < valuesEnd && !line.ends_with(".INI");
    if (!idLine) {
      result.lines.push_back(line);
      continue;
    }
    const auto id = static_cast<uint16_t>(std::stoi(line));
    const std::string& value = file[++i];
    (IsPasswordId(id) ? result.passwords : result.values)[id] = value;
    if (IsPasswordId(id)) continue;
    result.lines.push_back(line);
    result.lines.push_back(value);
  }
  return result;
}

// The passwords that a level reads in the marked description: its own and
// those of the levels below it.
std::map<uint16_t, std::string> PasswordsReadBy(const Level& level) {
  std::map<uint16_t, std::string> passwords;
  for (size_t i = 0; i < std::size(kLevels); ++i) {
    passwords[kPasswordIds[i]] = kLevels[i].password;
    if (&kLevels[i] == &level) break;
  }
  return passwords;
}

std::string ValueOf(const FileLines& file, uint16_t id) {
  const auto value = file.values.find(id);
  return value == file.values.end() ? "missing" : value->second;
}

TEST(ExportAtEveryLevel, HoldsTheSameValuesAndOnlyThePasswordsTheLevelReads) {
  Controller developer(kDeveloper);
  ExportConfiguration(developer.services, InProgramDir("Developer.cfg"), 0, 0, 0);
  const FileLines whole = Read(InProgramDir("Developer.cfg"));
  ASSERT_GT(whole.values.size(), 200u);
  for (const Level& level : kLevels) {
    Controller controller(level);
    ExportConfiguration(controller.services, InProgramDir(std::string(level.name) + ".cfg"), 0, 0,
                        0);
    const FileLines file = Read(InProgramDir(std::string(level.name) + ".cfg"));
    EXPECT_EQ(file.lines, whole.lines) << level.name;
    EXPECT_EQ(file.passwords, PasswordsReadBy(level)) << level.name;
    // Values that only higher levels see: power limit 1 (service and
    // developer), the current sensor offset (developer only).
    EXPECT_EQ(ValueOf(file, 0xC030), "206") << level.name;
    EXPECT_EQ(ValueOf(file, 0xC052), "-7") << level.name;
    for (const Level* above = &level + 1; above != std::end(kLevels); ++above)
      EXPECT_EQ(file.text.find(above->password), std::string::npos) << level.name;
  }
}

// The descriptions as delivered save no password at all.
TEST(ExportAtEveryLevel, TheDeliveredDescriptionsSaveNoPassword) {
  Controller developer(kDeveloper, false);
  ExportConfiguration(developer.services, InProgramDir("a.cfg"), 0, 0, 0);
  const FileLines file = Read(InProgramDir("a.cfg"));
  EXPECT_TRUE(file.passwords.empty());
  EXPECT_EQ(ValueOf(file, 0xC052), "-7");
}

// An offline file keeps every value it was given, whatever the level it is
// opened at, and writes them back; only the passwords that the level may not
// read stay behind.
TEST(ExportAtEveryLevel, ADeveloperFileOpenedOfflineIsWrittenBackWhole) {
  Controller developer(kDeveloper);
  developer.link.Put(developer.Address(0xC050), 2222);
  ExportConfiguration(developer.services, InProgramDir("Developer.cfg"), 0, 0, 0);
  const FileLines original = Read(InProgramDir("Developer.cfg"));
  ASSERT_EQ(ValueOf(original, 0xC050), "2222");
  for (const Level& level : kLevels) {
    OfflineFile offline(InProgramDir("Developer.cfg"), level.name);
    ASSERT_EQ(offline.services.ReadMask(), level.read);
    ExportConfiguration(offline.services, InProgramDir("again.cfg"), 0, 0, 0);
    const FileLines again = Read(InProgramDir("again.cfg"));
    EXPECT_EQ(again.lines, original.lines) << level.name;
    EXPECT_EQ(again.passwords, PasswordsReadBy(level)) << level.name;
    EXPECT_TRUE(offline.link.Log().empty());
  }
}

// Which parameter's value lies at an address (a text over its words).
const TParameter* ValueAt(const TParameterFactory& factory, uint32_t address) {
  constexpr uint32_t kTextWords = 8;  // 16 characters
  for (int i = 0; i < factory.Count(); ++i) {
    const TParameter& parameter = *factory.GetParameter(i);
    if (!parameter.HasDeviceValue()) continue;
    const uint32_t words = parameter.NodeType() == ntText ? kTextWords : 1;
    if (address >= parameter.PrimaryAddress() && address < parameter.PrimaryAddress() + 2 * words)
      return &parameter;
  }
  return nullptr;
}

TEST(ImportAtUserLevel, ADeveloperFileChangesOnlyWhatTheUserMayWrite) {
  Controller source(kDeveloper);
  source.link.Put(source.Address(0x8036), 777);   // the user writes it
  source.link.Put(source.Address(0xC030), 111);   // service and developer
  source.link.Put(source.Address(0xC050), 2222);  // developer only
  source.link.PutText(source.Address(0xC043), "user2");
  source.link.PutText(source.Address(0xC044), "serv2");
  source.link.PutText(source.Address(0xC045), "Other-9");
  ExportConfiguration(source.services, InProgramDir("Developer.cfg"), 0, 0, 0);

  Controller target(kLevels[0]);
  TConfigReader file = TConfigReader::FromFile(InProgramDir("Developer.cfg"));
  const TImportInfo info = ReadImportHeader(file, target.Factory());
  ASSERT_EQ(info.CompareTrees(), TImportInfo::kSameTrees);
  target.link.ClearLog();
  const TImportResult result = ImportValues(file, info, target.Factory(), nullptr);
  // Passed over: the 8 power limits, observers 1-2 and filters 1-5 of four
  // drives (service and developer write them), the system and the four
  // drive selectors and the 4 calibration values (developer), and the
  // service and developer passwords. The identification texts, which no
  // level writes, are not counted.
  EXPECT_EQ(result.skipped, 8 + 4 * 7 + 5 + 4 + 2);
  for (const auto& [address, value] : target.link.Writes()) {
    const TParameter* written = ValueAt(target.Factory(), address);
    ASSERT_NE(written, nullptr) << std::hex << address;
    EXPECT_NE(written->Flags() & kUserWrite, 0) << written->Name();
  }
  EXPECT_EQ(target.link.At(target.Address(0x8036)), 777u);
  EXPECT_EQ(target.link.At(target.Address(0xC030)), 206u);
  EXPECT_EQ(target.link.At(target.Address(0xC050)), 1024u);
  const auto password = [&](uint16_t id) {
    target.Parameter(id).Refresh();
    return target.Parameter(id).GetText();
  };
  EXPECT_EQ(password(0xC043), "user2");  // the user's own
  EXPECT_EQ(password(0xC044), "serv1ce");
  EXPECT_EQ(password(0xC045), "Dev-2026");
}

}  // namespace
}  // namespace dalu::parameters::test
