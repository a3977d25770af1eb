// The command line of the real boot loader: output and exit code.
#include <gtest/gtest.h>

#include "tests/bootloader/run_program.h"
#include "tests/support/test_env.h"

namespace dalu::bootloader {
namespace {

// The help text as the program prints it; the cases add the blank line that follows it.
const std::string kUsage =
    "TRELD \"program\" [/C=\"port\"] [/B=\"baudrate\"] [/L=\"loader\"] [/P=\"preloader\"]\n"
    " \"program\": file name of download program file\n"
    " \"port\": number of serial port (1 or 2, default is 1)\n"
    " \"baudrate\": communication baudrate (default is 9600). Values:\n"
    "  300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600\n"
    " \"loader\": file name of loader program (default is LOADER.DAT)\n"
    " \"preloader\": file name of preloader program (default is PRE_LOAD.DAT)\n";

// One run of the program: what it is given, and the exact output and exit code it must end with.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> files;  // written into the working folder first
  std::string output;
  int exitCode;
};

// Cases are named by their name alone (in the test's name too).
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kAllFiles = {"PRE_LOAD.DAT", "LOADER.DAT", "prog.hex"};
// The port's device does not exist, so this error ends a run whose parameters and files were all
// accepted. That lets the good cases be tested without a serial port.
const std::string kNoPort = "*** Error: Can not open COM1 (/nonexistent/tty1): No such file or directory\n\n";

// Help wins even after a program name and is the only outcome with exit code 0. The first bad
// parameter ends the run before any file is opened, which is why those cases need no files. A
// missing program name does not end it: the files are still tried, the preloader first, and a
// second error follows. /C takes a single character, so "3" is out of range while "12" is a syntax
// error. Errors in parameters are followed by a blank line, errors about files are not.
const CommandLineCase kCases[] = {
    {"NoParameters", {}, {}, kUsage + "\n", 0},
    {"QuestionMark", {"/?"}, {}, kUsage + "\n", 0},
    {"LetterH", {"/h"}, {}, kUsage + "\n", 0},
    {"UsageAfterProgram", {"prog.hex", "/H"}, {}, kUsage + "\n", 0},
    {"ComPort3", {"prog.hex", "/C=3"}, {}, "*** Error: Invalid COM-port, must be 1 or 2\n\n", 1},
    {"ComPort12", {"prog.hex", "/C=12"}, {}, "*** Error: Parameter /C=\"comport\"\n\n", 1},
    {"ComPortWithoutEquals", {"prog.hex", "/C1"}, {}, "*** Error: Parameter /C=\"comport\"\n\n", 1},
    {"LowerCaseComPort", {"prog.hex", "/c=3"}, {}, "*** Error: Invalid COM-port, must be 1 or 2\n\n", 1},
    {"Baud115200", {"prog.hex", "/B=115200"}, {}, "*** Error: Invalid baudrate\n\n", 1},
    {"BaudFast", {"prog.hex", "/b=fast"}, {}, "*** Error: Baudrate must be a number\n\n", 1},
    {"BaudEmpty", {"prog.hex", "/B="}, {}, "*** Error: Baudrate must be a number\n\n", 1},
    {"BaudWithoutEquals", {"prog.hex", "/B9600"}, {}, "*** Error: Parameter /B=\"baudrate\"\n\n", 1},
    {"LoaderWithoutEquals", {"prog.hex", "/L"}, {}, "*** Error: Parameter /L=\"loader\"\n\n", 1},
    {"PreloaderWithoutEquals", {"prog.hex", "/p:x"}, {}, "*** Error: Parameter /P=\"preloader\"\n\n", 1},
    {"ProgramAfterAnOption", {"/C=1", "prog.hex"}, {}, "*** Error: Parameter syntax error\n\n", 1},
    {"SlashAlone", {"prog.hex", "/"}, {}, "*** Error: Parameter syntax error\n\n", 1},
    {"UnknownOption", {"prog.hex", "/X=1"}, {}, "*** Error: Invalid Parameter, use /? for help\n\n", 1},
    {"FirstFailureStops",
     {"prog.hex", "/C=3", "/B=fast"},
     {},
     "*** Error: Invalid COM-port, must be 1 or 2\n\n",
     1},
    {"NoProgramNoPreloader",
     {"/C=2"},
     {},
     "*** Error: file for download not specified\n*** Error: Can not open Preloader file (PRE_LOAD.DAT)\n",
     1},
    {"NoProgram",
     {"/B=57600"},
     {"PRE_LOAD.DAT", "LOADER.DAT"},
     "*** Error: file for download not specified\n*** Error: Can not open Program file ()\n",
     1},
    {"MissingProgram",
     {"missing.hex"},
     {"PRE_LOAD.DAT", "LOADER.DAT"},
     "*** Error: Can not open Program file (missing.hex)\n",
     1},
    {"MissingLoader",
     {"prog.hex", "/L=other.dat"},
     kAllFiles,
     "*** Error: Can not open Loader file (other.dat)\n",
     1},
    {"EmptyPreloaderName", {"prog.hex", "/P="}, kAllFiles, "*** Error: Can not open Preloader file ()\n", 1},
    {"AFolderIsNoFile", {"prog.hex", "/P=."}, kAllFiles, "*** Error: Can not open Preloader file (.)\n", 1},
    {"NamesMatchWithoutCase",
     {"PROG.HEX", "/c=1", "/b=57600"},
     {"pre_load.dat", "Loader.dat", "prog.hex"},
     kNoPort,
     1},
    {"EveryOptionTaken",
     {"prog.hex", "/C=1", "/B=300", "/L=LOADER.DAT", "/P=PRE_LOAD.DAT"},
     kAllFiles,
     kNoPort,
     1},
};

class TreldCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(TreldCommandLine, WritesItsLinesAndExitCode) {
  const CommandLineCase& c = GetParam();
  // Both ports lead to paths that do not exist, so no case can reach a real device.
  dalu::test::WriteFile("COMPORTS.INI", "[Ports]\nCOM1=/nonexistent/tty1\nCOM2=/nonexistent/tty2\n");
  // The content is no Intel-hex, which does not matter here: no run gets further than opening the
  // port.
  for (const std::string& file : c.files) dalu::test::WriteFile(file, "data");
  // Runs in the program directory, where the files were just written, so the relative names in the
  // arguments find them.
  const test::ProgramRun run = test::RunProgram(test::TreldProgram(), c.arguments, dalu::test::ProgramDir());
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.exitCode, c.exitCode);
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, TreldCommandLine, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dalu::bootloader
