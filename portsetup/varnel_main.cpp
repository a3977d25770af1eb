// varnel: chooses the COM ports that the configuration program has the
// communication server open at its start.
#include "portsetup/setup_main.h"

int main(int argc, char** argv) { return dalu::portsetup::SetupMain(argc, argv); }
