/*
 * Turns the settings file into the values the main window starts with. ReadStartupSettings passes
 * the login text through MapLoginId, and a section without keys leaves the struct's default
 * standing. MainWindowBounds works separately, from the screen size alone.
 */
#include "shell/startup_settings.h"

#include "platform/profile/ini_file.h"
#include "platform/rtl/string_list.h"

namespace dalu::shell {
namespace {

constexpr const char* kDefaults = "Defaults";
constexpr const char* kFlashInfo = "FlashInfo";

}  // namespace

std::string MapLoginId(const std::string& value, const DeveloperCodeCheck& isDeveloperCode) {
  // This test ignores case; a value that matches neither test is returned unchanged.
  if (rtl::SameText(value, "SERVICE")) return "Service";
  if (isDeveloperCode && isDeveloperCode(value)) return "Developer";
  return value;
}

TStartupSettings ReadStartupSettings(const profile::IniFile& settings, const DeveloperCodeCheck& isDeveloperCode) {
  TStartupSettings result;
  const rtl::StringList defaults = settings.ReadSection(kDefaults);
  if (!defaults.Empty())
    result.LoginIdText = MapLoginId(settings.ReadString(kDefaults, defaults[0], ""), isDeveloperCode);
  const rtl::StringList flashInfo = settings.ReadSection(kFlashInfo);
  if (!flashInfo.Empty()) result.FlashBase = settings.ReadInteger(kFlashInfo, flashInfo[0], 0);
  return result;
}

TWindowBounds MainWindowBounds(int width, int height) {
  // Integer division drops the remainder: 1024 x 768 gives margins of 34 and 25 and a size of 956
  // x 718.
  const int dx = width / 30;
  const int dy = height / 30;
  return {dx, dy, width - 2 * dx, height - 2 * dy};
}

}  // namespace dalu::shell
