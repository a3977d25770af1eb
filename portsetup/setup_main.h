#pragma once

namespace dalu::portsetup {

// The program: the COM setup dialog on the settings file in the program
// directory, with the platform's message boxes; it ends when the dialog
// closes.
int SetupMain(int argc, char** argv);

}  // namespace dalu::portsetup
