/*
 * Checks the settings read from CORDALU.INI and the main window's bounds for a given screen size.
 * Each settings case writes a file, reads it back through profile::IniFile and compares one field.
 * The tables show one rule for both sections: the first key counts whatever its name, and the
 * default applies only when there is no key.
 */
#include "shell/startup_settings.h"

#include <gtest/gtest.h>

#include "platform/profile/ini_file.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

// Writes the content under the same file name each time, so a case sees only its own text. Left
// out, the code check is an empty one.
TStartupSettings SettingsOf(const std::string& content, const DeveloperCodeCheck& isDeveloperCode = {}) {
  test::WriteFile("CORDALU.INI", content);
  return ReadStartupSettings(profile::IniFile(test::ProgramDir() / "CORDALU.INI"), isDeveloperCode);
}

bool IsDemoCode(const std::string& value) { return value == "Dev-2026"; }

TEST(StartupSettings, DefaultsGiveTheLoginIdByTheFirstKey) {
  struct Case {
    const char* file;
    const char* loginId;
  };
  // An empty value is kept as it is and does not become "User". "Service" is recognised in any
  // case and as a whole word only, while the developer code must match exactly.
  const Case cases[] = {
      {"", "User"},
      {"[Other]\r\nID=Service\r\n", "User"},
      {"[Defaults]\r\n", "User"},
      {"[Defaults]\r\nID=service\r\n", "Service"},
      {"[defaults]\r\nwho=SERVICE\r\n", "Service"},
      {"[Defaults]\r\nID=services\r\n", "services"},
      {"[Defaults]\r\nID=Install\r\n", "Install"},
      {"[Defaults]\r\nID=\r\n", ""},
      {"[Defaults]\r\nFirst=Otto\r\nID=Service\r\n", "Otto"},
      {"[Defaults]\r\nID=Dev-2026\r\n", "Developer"},
      {"[Defaults]\r\nID=dev-2026\r\n", "dev-2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsOf(c.file, IsDemoCode).LoginIdText, c.loginId) << c.file;
}

TEST(StartupSettings, WithoutADeveloperCodeNothingMapsToDeveloper) {
  EXPECT_EQ(SettingsOf("[Defaults]\r\nID=Dev-2026\r\n").LoginIdText, "Dev-2026");
  EXPECT_EQ(SettingsOf("[Defaults]\r\nID=\r\n").LoginIdText, "");
}

TEST(StartupSettings, FlashInfoGivesTheFlashBaseInAnyNotation) {
  struct Case {
    const char* file;
    std::int32_t flashBase;
  };
  // All notations give the same number: 0x90000 is 9 * 65536 = 589824. A value that is no number
  // gives 0, not the default 0x80000.
  const Case cases[] = {
      {"", 0x80000},
      {"[FlashInfo]\r\n", 0x80000},
      {"[FlashInfo]\r\nBase=0x90000\r\n", 0x90000},
      {"[FlashInfo]\r\nBase=0X90000\r\n", 0x90000},
      {"[flashinfo]\r\nAnything=$90000\r\n", 0x90000},
      {"[FlashInfo]\r\nBase=589824\r\n", 0x90000},
      {"[FlashInfo]\r\nBase=ninety\r\n", 0},
      {"[FlashInfo]\r\nBase=\r\n", 0},
      {"[FlashInfo]\r\nFirst=$A0000\r\nBase=$90000\r\n", 0xA0000},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsOf(c.file).FlashBase, c.flashBase) << c.file;
}

TEST(StartupSettings, AMissingFileReadsAsAnEmptyOne) {
  const TStartupSettings settings =
      ReadStartupSettings(profile::IniFile(test::ProgramDir() / "MISSING.INI"), IsDemoCode);
  EXPECT_EQ(settings.LoginIdText, "User");
  EXPECT_EQ(settings.FlashBase, 0x80000);
}

TEST(MainWindowBounds, AThirtiethOffEverySide) {
  // The margin is a whole-number division: 640 / 30 = 21 and 460 / 30 = 15, leaving 640 - 42 = 598
  // by 460 - 30 = 430. Under 30 pixels the margin is 0.
  EXPECT_EQ(MainWindowBounds(640, 460), (TWindowBounds{21, 15, 598, 430}));
  EXPECT_EQ(MainWindowBounds(1280, 800), (TWindowBounds{42, 26, 1196, 748}));
  EXPECT_EQ(MainWindowBounds(29, 29), (TWindowBounds{0, 0, 29, 29}));
}

}  // namespace
}  // namespace dalu::shell
