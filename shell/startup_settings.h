#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dalu::profile {
class IniFile;
}

namespace dalu::shell {

// What the main window takes from the settings file at its creation.
struct TStartupSettings {
  static constexpr std::int32_t kDefaultFlashBase = 0x80000;

  // The user ID the login proposes and the level of offline editing.
  std::string LoginIdText = "User";
  // The controllers' flash base; the curve tools place their section from it.
  std::int32_t FlashBase = kDefaultFlashBase;
};

// Whether a value is the installation's developer access code (compared
// exactly). Empty: the installation has none and no value maps to
// "Developer".
using DeveloperCodeCheck = std::function<bool(const std::string& value)>;

// [Defaults] and [FlashInfo], each by its first key whatever its name. A
// missing file reads as an empty one.
TStartupSettings ReadStartupSettings(const profile::IniFile& settings, const DeveloperCodeCheck& isDeveloperCode);

// The login ID that a [Defaults] value stands for.
std::string MapLoginId(const std::string& value, const DeveloperCodeCheck& isDeveloperCode);

struct TWindowBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TWindowBounds&) const = default;
};

// The main window's place on a screen whose full-screen client area is
// `width` x `height`: a thirtieth of each off every side.
TWindowBounds MainWindowBounds(int width, int height);

}  // namespace dalu::shell
