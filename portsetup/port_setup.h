#pragma once

#include <array>
#include <filesystem>

#include "platform/profile/ini_file.h"
#include "portsetup/port_selection.h"

namespace dalu::portsetup {

// The COM setup dialog without its widgets: the texts it shows, the ticks
// of its list and what its handlers do with the settings file.
class TPortSetup {
public:
  static constexpr const char* kCaption = "COM Setup for Corvak Dalu / V1.1";
  static constexpr const char* kGroupCaption = "Choose COM interfaces";
  static constexpr std::array<const char*, 3> kWarningLines{
      "Warning: All selected COM ports ", "will be allocated by Corvak Dalu on ", "program start!"};
  static constexpr const char* kOkCaption = "OK";
  static constexpr const char* kCancelCaption = "Cancel";

  // The configuration program's settings file beside the programs: the file
  // that the configuration program reads as CORDALU.INI, in whatever case it
  // is spelt; a new one is made as "Cordalu.ini".
  static std::filesystem::path DefaultSettingsFile();

  explicit TPortSetup(std::filesystem::path settingsFile);

  // Ticks the ports that the settings file names.
  void FormCreate();
  // Writes the ticked ports and answers true: the dialog closes. When the
  // file cannot be written, says so in an error box and answers false: the
  // dialog stays open with its ticks, the file as it was.
  bool OKClick();

  bool Ticked(int port) const { return ticks_.at(port - 1); }
  void SetTicked(int port, bool ticked) { ticks_.at(port - 1) = ticked; }

private:
  profile::IniFile settings_;
  TPortSelection::Ticks ticks_{};
};

}  // namespace dalu::portsetup
