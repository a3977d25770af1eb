// The boot loader's run against the simulated target in this process, on a
// virtual clock: the time-outs of 2 and 10 seconds pass in no time.
#include "bootloader/serial_boot_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

#include "platform/rtl/tick_source.h"
#include "tests/bootloader/boot_fixture.h"
#include "tests/bootloader/target_line.h"
#include "tests/support/test_env.h"

namespace dalu::bootloader {
namespace {

using sim::AnswerFault;
using sim::BootstrapConfig;
using sim::Fault;

struct BootRun {
  int exitCode;
  std::string output;
};

// Each test writes its boot files, sets faults in `config_` if it wants some, and calls Boot,
// which runs the loader's main function with a line to a simulated target. The target stays in
// `target_` after the run, so a test can compare what arrived with what the files held.
class SerialBootTest : public testing::Test {
protected:
  void SetUp() override {
    std::filesystem::current_path(dalu::test::ProgramDir());
    test::WriteBootFiles(32, 256, config_);
    dalu::test::WriteFile("prog.hex", hex_.text);
  }

  // Builds a new target from `config_`, so faults must be set before the call and nothing a former
  // run loaded is left. The driver gets a factory instead of a device; the TargetLine it makes
  // refers to `target_` and `closed_`, which outlive it as members.
  BootRun Boot(test::TargetLine::Options options = {}) {
    target_.emplace(config_);
    closed_ = false;
    dos::ComDriver driver([&](int, const dos::LineSettings&) {
      return std::make_unique<test::TargetLine>(*target_, options, closed_);
    });
    std::ostringstream out;
    const std::vector<std::string> parameters = {"prog.hex"};
    const int exitCode = SerialBootMain(parameters, out, driver);
    // Checked on every run, so the runs that end with an error must close the port too.
    EXPECT_TRUE(closed_) << "the port was left open";
    return {exitCode, out.str()};
  }

  // The clock stands before `installed_`, which refers to it: members are built in this order and
  // destroyed in reverse, so the clock outlives its installation.
  rtl::VirtualTickSource clock_;
  rtl::ScopedTickSource installed_{clock_};
  test::HexFixture hex_ = test::MakeHexFile(10);
  BootstrapConfig config_;
  std::optional<sim::BootstrapTarget> target_;
  bool closed_ = false;
};

// The loader prints one dot for every four lines accepted: ten lines give 10 / 4 = 2 dots, and the
// last two lines add none.
TEST_F(SerialBootTest, TenLinesLoadWithTwoProgressDots) {
  const BootRun run = Boot();
  EXPECT_EQ(run.output, test::kOutputUpToUserprogram + "..\nDownload successful\n\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(target_->Image(), hex_.image);
  EXPECT_EQ(target_->AcceptedLines().size(), 10u);
  EXPECT_EQ(std::string(target_->Preloader().begin(), target_->Preloader().end()), test::RawBytes(32, 1));
  EXPECT_EQ(std::string(target_->Loader().begin(), target_->Loader().end()), test::RawBytes(256, 2));
}

// Each row puts at most one fault on the target: in its identification byte, in its answer to the
// loader, or in its answer to line `faultyLine`. `minimumMs` is the virtual time the run must take
// at least. For a missing answer it lies a little under the limit of 2 or 10 seconds; for a late
// but accepted one it is the delay itself. Answers appear in decimal, so 0x15 is reported as 21.
TEST_F(SerialBootTest, AnswersOfTheTargetOnTimeLateWrongOrMissing) {
  const AnswerFault none;
  const AnswerFault silence{Fault::Silence};
  const auto wrong = [](std::uint8_t byte) { return AnswerFault{Fault::WrongByte, byte}; };
  const auto late = [](int ms) { return AnswerFault{Fault::Late, 0, ms}; };
  const std::string success = test::kOutputUpToUserprogram + "..\nDownload successful\n\n";
  const struct {
    const char* name;
    AnswerFault identification;
    AnswerFault loader;
    int faultyLine;
    AnswerFault line;
    std::string output;
    std::int64_t minimumMs;
  } cases[] = {
      {"no answer to NUL", silence, none, 0, none,
       "Sending Preloader (PRE_LOAD.DAT)\n*** Error: No response to NULL character\n\n", 1980},
      {"identification late", late(1500), none, 0, none, success, 1500},
      {"identification too late", late(2500), none, 0, none,
       "Sending Preloader (PRE_LOAD.DAT)\n*** Error: No response to NULL character\n\n", 1980},
      {"no loader answer", none, silence, 0, none,
       test::kOutputUpToUserprogram + "*** Error: No response from loader (flash problem?)\n\n", 9955},
      {"wrong loader answer", none, wrong(85), 0, none,
       test::kOutputUpToUserprogram + "*** Error: Wrong loader response (flash problem?) 85\n\n", 0},
      {"loader late", none, late(9000), 0, none, success, 9000},
      {"loader too late", none, late(11000), 0, none,
       test::kOutputUpToUserprogram + "*** Error: No response from loader (flash problem?)\n\n", 9955},
      {"line refused", none, none, 3, wrong(0x15),
       test::kOutputUpToUserprogram + "\n*** Error: Wrong loader response: 21\n\n", 0},
      {"no line answer", none, none, 6, silence,
       test::kOutputUpToUserprogram + ".\n*** Error: Timeout loading user program\n\n", 1980},
      {"line answer late", none, none, 4, late(1500), success, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All four settings are overwritten in each round, because `config_` is shared by the rows and
    // a fault left standing would spill into the next one.
    config_.identificationFault = c.identification;
    config_.loaderFault = c.loader;
    config_.faultyLine = c.faultyLine;
    config_.lineFault = c.line;
    const std::int64_t start = rtl::TickNow();
    const BootRun run = Boot();
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exitCode, c.output == success ? 0 : 1);
    EXPECT_GE(rtl::TickNow() - start, c.minimumMs);
    // The heading "Sending Preloader" is printed before the NUL is answered, so only the target's
    // empty buffer shows that no pre-loader byte was sent.
    if (c.identification.kind == Fault::Silence) {
      EXPECT_TRUE(target_->Preloader().empty());
    }
  }
}

// `linesSent` counts the lines that reached the target before the run ended. An end record does
// not stop the reading: in the row with an empty line the first record is sent, then the empty
// line is refused for its missing colon.
TEST_F(SerialBootTest, ProgramFileLines) {
  const std::string end = sim::HexRecord(0x01, 0, {});
  // A record takes 11 characters (colon, count, address, type, checksum) and two for each data
  // byte: 122 bytes give 11 + 244 = 255, the longest line taken here, and 123 bytes give 257.
  const std::string longest = sim::HexRecord(0x00, 0x100, std::vector<std::uint8_t>(122, 0xA5));
  const std::string tooLong = sim::HexRecord(0x00, 0x100, std::vector<std::uint8_t>(123, 0xA5));
  ASSERT_EQ(longest.size(), 255u);
  const struct {
    const char* name;
    std::string file;
    std::string outputAfterLoader;
    std::size_t linesSent;
  } cases[] = {
      {"empty file", "", "\nDownload successful\n\n", 0},
      {"LF line ends and an end-of-file mark", longest + "\n" + end + "\n\x1A", "\nDownload successful\n\n",
       2},
      {"no final line end", longest + "\r\n" + end, "\nDownload successful\n\n", 2},
      {"an empty line", end + "\r\n\r\n" + end + "\r\n", "\n*** Error: File corrupt - missing colon\n\n", 1},
      {"a line without colon", "00000001FF\r\n", "\n*** Error: File corrupt - missing colon\n\n", 0},
      {"a line of 257 characters", end + "\r\n" + tooLong + "\r\n",
       "\n*** Error: File corrupt - line too long\n\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dalu::test::WriteFile("prog.hex", c.file);
    const BootRun run = Boot();
    EXPECT_EQ(run.output, test::kOutputUpToUserprogram + c.outputAfterLoader);
    EXPECT_EQ(run.exitCode, c.outputAfterLoader.find("*** Error") == std::string::npos ? 0 : 1);
    EXPECT_EQ(target_->AcceptedLines().size(), c.linesSent);
    // A bad line is found while the file is read and is not sent, so the target has nothing to
    // refuse.
    EXPECT_EQ(target_->RefusedLines(), 0);
  }
}

// At one byte per millisecond the 10000 loader bytes need about ten virtual seconds, so the sender
// has to keep refilling its ring while the line drains it. A lost or repeated byte would break the
// comparison with the pattern.
TEST_F(SerialBootTest, ALoaderLargerThanTheSendRingArrivesWhole) {
  test::WriteBootFiles(32, 10000, config_);
  const BootRun run = Boot({.bytesPerMs = 1});
  EXPECT_EQ(run.output, test::kOutputUpToUserprogram + "..\nDownload successful\n\n");
  EXPECT_EQ(std::string(target_->Loader().begin(), target_->Loader().end()), test::RawBytes(10000, 2));
  EXPECT_EQ(target_->Image(), hex_.image);
}

// `stallAfter` counts all bytes of the session. With a pre-loader of 6000 bytes the limit of 1000
// falls inside the pre-loader; with one of 32 bytes that file gets through and the limit falls
// inside the loader, so each of the two messages is reached.
TEST_F(SerialBootTest, ALineThatStopsTakingBytesEndsTheRun) {
  const struct {
    std::size_t preloaderSize;
    std::size_t stallAfter;
    std::string output;
  } cases[] = {
      {6000, 1000,
       "Sending Preloader (PRE_LOAD.DAT)\nResponse to NULL character: 197\n*** Error: Timeout sending "
       "Preloader\n\n"},
      {32, 1000,
       "Sending Preloader (PRE_LOAD.DAT)\nResponse to NULL character: 197\nSending Loader (LOADER.DAT)\n"
       "*** Error: Timeout sending Loader\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preloaderSize);
    test::WriteBootFiles(c.preloaderSize, 10000, config_);
    const std::int64_t start = rtl::TickNow();
    const BootRun run = Boot({.stallAfter = c.stallAfter});
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exitCode, 1);
    // The run may give up only after waiting, not at the first moment the line takes nothing.
    EXPECT_GE(rtl::TickNow() - start, 1980);
  }
}

}  // namespace
}  // namespace dalu::bootloader
