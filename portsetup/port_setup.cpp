#include "portsetup/port_setup.h"

#include "platform/forms/prompts.h"
#include "platform/rtl/program_dir.h"

namespace dalu::portsetup {

std::filesystem::path TPortSetup::DefaultSettingsFile() { return rtl::ProgramFile("Cordalu.ini"); }

TPortSetup::TPortSetup(std::filesystem::path settingsFile) : settings_(std::move(settingsFile)) {}

void TPortSetup::FormCreate() { ticks_ = TPortSelection::ReadTicks(settings_); }

// The program folder is often not writable on this platform: a write that
// failed must not look like a choice that was saved.
bool TPortSetup::OKClick() {
  if (TPortSelection::WriteTicks(settings_, ticks_)) return true;
  forms::ShowError("Can't write " + settings_.FileName().string());
  return false;
}

}  // namespace dalu::portsetup
