// The real boot loader against the simulated target on a pseudo-terminal,
// with COMPORTS.INI pointing the port at it. These runs wait in real time.
#include <gtest/gtest.h>

#include "tests/bootloader/boot_fixture.h"
#include "tests/bootloader/run_program.h"
#include "tests/sim/bootstrap/pty_bootstrap_server.h"
#include "tests/support/test_env.h"

namespace dalu::bootloader {
namespace {

using sim::AnswerFault;
using sim::Fault;

// A test calls WriteFiles first, since it prepares `config_` and the program file, then sets its
// faults, then calls Boot. The server stays in `server_` after the run, so its target and line can
// still be examined.
class TreldEndToEnd : public testing::Test {
protected:
  void WriteFiles(int hexLines, std::size_t loaderSize) {
    test::WriteBootFiles(32, loaderSize, config_);
    hex_ = test::MakeHexFile(hexLines);
    dalu::test::WriteFile("prog.hex", hex_.text);
  }

  // The server must exist before COMPORTS.INI is written, because only then is the path of its
  // terminal known. `port` merely names the entry in that file; a port other than the first must
  // also be chosen in `arguments`, as with "/C=2".
  test::ProgramRun Boot(int port, std::vector<std::string> arguments) {
    server_.emplace(config_);
    dalu::test::WriteFile("COMPORTS.INI",
                          "[Ports]\nCOM" + std::to_string(port) + "=" + server_->SlavePath() + "\n");
    const test::ProgramRun run = test::RunProgram(test::TreldProgram(), arguments, dalu::test::ProgramDir());
    // The server is stopped before the tests look at what its target received.
    server_->Stop();
    return run;
  }

  sim::BootstrapConfig config_;
  test::HexFixture hex_;
  std::optional<sim::PtyBootstrapServer> server_;
};

TEST_F(TreldEndToEnd, AHundredLineProgramLoadsIntoTheTargetsMemory) {
  WriteFiles(100, 6000);
  // A short-lived second server shows the settings of a terminal no program has touched; the rate
  // after the run is compared with it.
  const sim::ObservedLine before = [] {
    sim::PtyBootstrapServer probe{sim::BootstrapConfig{}};
    return probe.CurrentLine();
  }();
  const test::ProgramRun run = Boot(1, {"prog.hex"});
  // One dot for four lines: 100 / 4 = 25.
  EXPECT_EQ(run.output, test::kOutputUpToUserprogram + std::string(25, '.') + "\nDownload successful\n\n");
  EXPECT_EQ(run.exitCode, 0);
  const sim::BootstrapTarget& target = server_->Target();
  EXPECT_EQ(target.Image(), hex_.image);
  EXPECT_EQ(target.AcceptedLines().size(), 100u);
  EXPECT_EQ(std::string(target.Loader().begin(), target.Loader().end()), test::RawBytes(6000, 2));
  // Line() tells the settings seen while the loader was at work, CurrentLine() those in force now.
  EXPECT_EQ(server_->Line().baudRate, 9600u);
  EXPECT_TRUE(server_->Line().raw);
  EXPECT_EQ(server_->CurrentLine().baudRate, before.baudRate);  // the line was given back
}

// 28800 baud has no B constant in termios, so the rate must be set by another way than the usual
// table of constants. Four lines are just enough for one dot.
TEST_F(TreldEndToEnd, SecondPortAtARateWithoutItsOwnTermiosConstant) {
  WriteFiles(4, 64);
  const test::ProgramRun run = Boot(2, {"prog.hex", "/C=2", "/B=28800"});
  EXPECT_EQ(run.output, test::kOutputUpToUserprogram + ".\nDownload successful\n\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(server_->Line().baudRate, 28800u);
  EXPECT_EQ(server_->Target().Image(), hex_.image);
}

TEST_F(TreldEndToEnd, NoAnswerToTheNullByte) {
  WriteFiles(10, 64);
  config_.identificationFault = {Fault::Silence};
  const test::ProgramRun run = Boot(1, {"prog.hex"});
  EXPECT_EQ(run.output, "Sending Preloader (PRE_LOAD.DAT)\n*** Error: No response to NULL character\n\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(server_->Target().Preloader().empty());
  EXPECT_TRUE(server_->Target().Loader().empty());
}

// 600 ms stays well inside the 2 second limit, so the run must go on as if the answer had come at
// once.
TEST_F(TreldEndToEnd, ALateIdentificationByteIsWaitedFor) {
  WriteFiles(10, 64);
  config_.identificationFault = {Fault::Late, 0, 600};
  const test::ProgramRun run = Boot(1, {"prog.hex"});
  EXPECT_EQ(run.output, test::kOutputUpToUserprogram + "..\nDownload successful\n\n");
  EXPECT_EQ(run.exitCode, 0);
}

// 0x55 is reported in decimal as 85, and the run ends before any program line is sent.
TEST_F(TreldEndToEnd, AWrongLoaderAnswer) {
  WriteFiles(10, 64);
  config_.loaderFault = {Fault::WrongByte, 0x55};
  const test::ProgramRun run = Boot(1, {"prog.hex"});
  EXPECT_EQ(run.output,
            test::kOutputUpToUserprogram + "*** Error: Wrong loader response (flash problem?) 85\n\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(server_->Target().AcceptedLines().empty());
}

TEST_F(TreldEndToEnd, ARefusedLineStopsTheDownload) {
  WriteFiles(10, 64);
  config_.faultyLine = 7;
  config_.lineFault = {Fault::WrongByte, 0x15};
  const test::ProgramRun run = Boot(1, {"prog.hex"});
  EXPECT_EQ(run.output, test::kOutputUpToUserprogram + ".\n*** Error: Wrong loader response: 21\n\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(server_->Target().AcceptedLines().size(), 6u);
  EXPECT_EQ(server_->Target().RefusedLines(), 1);
}

}  // namespace
}  // namespace dalu::bootloader
