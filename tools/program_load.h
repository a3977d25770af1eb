#pragma once

#include <string>

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::tools {

// Where a program load shows what it does: the "Load View" window, shown
// while the main window is disabled.
class TLoadStatus {
public:
  virtual ~TLoadStatus() = default;
  // The memo emptied, the window shown, the main window disabled.
  virtual void Begin() = 0;
  virtual void AddLine(const std::string& line) = 0;
  virtual void AppendToLastLine(const std::string& text) = 0;
  // The main window enabled and shown again, the window hidden.
  virtual void End() = 0;
};

// "File does not exist!": the file chosen for a load is not there.
inline constexpr const char* kFileMissing = "File does not exist!";
inline constexpr const char* kProtectedSector = "Address in protected sector, this file can not be loaded";

// Loads a user program file (Intel hex) into the controller's flash: stops
// the program, scans the file for the flash sectors it touches, refuses a
// file that touches a protected sector, erases the touched sectors in order
// and loads the file. A file that cannot be read to its end erases nothing.
// The refusals are shown here; device failures raise after the status window
// has been closed.
void LoadUserProgram(parameters::TDeviceServices& services, const std::string& fileName, TLoadStatus& status);

}  // namespace dalu::tools
