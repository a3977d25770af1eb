/*
 * Checks the text lines built from a controller's memory: the error log, the errors, the warnings
 * and the I/O status. Each test puts words at fixed addresses through the link, asks for one
 * report and compares whole lines, so wording, order and blank lines all count. The log tests also
 * fix how the ring of entries is walked and cleared. The reports need a running program, which the
 * shared controller switches on; one test switches it off again to see the replacement lines.
 */
#include "tools/error_lines.h"

#include <gtest/gtest.h>

#include "tests/tools/controller_fixture.h"

namespace dalu::tools {
namespace {

using test::OpenController;
using Lines = std::vector<std::string>;

// A controller whose descriptions know two application errors.
struct ErrorController : OpenController {
  // The last argument gives the error texts by hexadecimal code. Codes not listed there, such as
  // $1234 and $0042 in the tests below, must come out as unknown.
  ErrorController()
      : OpenController(test::Record(0xC04A, 0, 16, 0, 0x15, 0, 0xFFFF, -1, "Drive A"), "",
                       "$0101,Drive A following error\n$8101,Curve table lost\n") {
    link.SetProgramRunning(true);
  }
  // One log entry: the six words at offsets 0 to 10 and the kind at 14.
  void PutEntry(std::uint16_t at, std::array<std::uint16_t, 6> words, std::uint16_t kind) {
    // The words are 2 bytes apart, so the sixth, i = 5, lands at offset 10. Offset 12 is not
    // written.
    for (std::size_t i = 0; i < words.size(); ++i) link.Put(0x200000 + at + 2 * i, words[i]);
    link.Put(0x200000 + at + 14, kind);
  }
  TErrorLines lines{services};
};

// The ring holds 16 entries of 16 bytes, from 0x0700 to 0x07F0. Going back from 0x0700 wraps to
// 0x07F0. A pointer outside the ring or not at the start of an entry gives no addresses.
TEST(ErrorLines, TheRingIsWalkedBackwardsFromTheNewestEntry) {
  struct Case {
    std::uint16_t pointer;
    std::vector<std::uint16_t> first;  // the first four entries; nothing: none at all
  };
  const Case cases[] = {
      {0x0720, {0x0720, 0x0710, 0x0700, 0x07F0}},
      {0x0700, {0x0700, 0x07F0, 0x07E0, 0x07D0}},
      {0x07F0, {0x07F0, 0x07E0, 0x07D0, 0x07C0}},
      {0x0800, {}},
      {0x06F0, {}},
      {0x0728, {}},  // between two entries
  };
  for (const Case& c : cases) {
    const auto addresses = TErrorLines::LogEntryAddresses(c.pointer);
    SCOPED_TRACE(c.pointer);
    if (c.first.empty()) {
      EXPECT_TRUE(addresses.empty());
      continue;
    }
    ASSERT_EQ(addresses.size(), 16u);
    EXPECT_EQ(std::vector<std::uint16_t>(addresses.begin(), addresses.begin() + 4), c.first);
    // The oldest entry is the one just above the newest: 0x0730 for 0x0720, or 0x0700 when the
    // newest is the top one.
    EXPECT_EQ(addresses.back(), c.pointer == 0x07F0 ? 0x0700 : c.pointer + 16);
  }
}

TEST(ErrorLines, LogLinesOfEveryKind) {
  ErrorController c;
  // The entries are put in the order of the walk, down from 0x0720 to 0x0700 and then on from
  // 0x07F0, so the expected lines read in the same order.
  c.link.Put(TErrorLines::kLogPointer, 0x0720);
  // 307 seconds are 5 minutes 7, hence 05:07 behind the five-digit first word.
  c.PutEntry(0x0720, {12, 307, 0x0400, 0, 0, 0}, 0);
  // Kind 0xFFFF with 0xFFFF as the third word is a watchdog entry; the words 1, 2 and 3 are not
  // shown.
  c.PutEntry(0x0710, {3, 59, 0xFFFF, 1, 2, 3}, 0xFFFF);
  // The same kind with another third word is an internal error, and the last four words are
  // printed in hexadecimal. 3599 is the last second before a full hour, 59:59.
  c.PutEntry(0x0700, {65535, 3599, 0x1234, 0x00AB, 0x0003, 0xF00F}, 0xFFFF);
  // Disable and DCLV low; drive A $05, drive B $01, drive C $10 (no text),
  // drive D every bit; a known application error.
  c.PutEntry(0x07F0, {1, 2, 0x0102, 0x0501, 0x10FF, 0x0101}, 0);
  // Every word but the application code is 0, and that alone is enough for a line.
  c.PutEntry(0x07E0, {0, 0, 0, 0, 0, 0x1234}, 0);
  // A kind other than 0 and 0xFFFF leaves the text empty, even though 0x0400 would mean Run; the
  // time is still shown.
  c.PutEntry(0x07D0, {1, 0, 0x0400, 0, 0, 0}, 7);
  c.PutEntry(0x07C0, {0, 0, 0, 0, 0, 0}, 0);  // empty: not shown
  const Lines expected = {
      "00012:05:07     Run  ",
      "00003:00:59     Watch Dog  ",
      "65535:59:59     Internal error: TFR = 1234, IP = 00AB, CSP = 0003, PSW = F00F  ",
      "00001:00:02     Disable, DCLV Power too low, Drive A too hot calculated, Drive A following error, "
      "Drive B too hot calculated, Drive D too hot calculated, Drive D too hot sensor, Drive D following error, "
      "Drive D init failed, Drive D curve error, Drive D slider missing, Drive D type mismatch, "
      "Drive A following error (Application error)  ",
      "00000:00:00     Unknown error code (Application error = $1234)  ",
      "00001:00:00     ",
  };
  // Six lines for seven entries put: the all-zero one is left out, and the nine entries not put
  // here add none.
  EXPECT_EQ(c.lines.ErrorLog(), expected);
}

TEST(ErrorLines, APointerOutsideTheRingReadsNoEntry) {
  for (const std::uint16_t pointer : {0x0800, 0x06F0, 0x0708}) {
    ErrorController c;
    c.link.Put(TErrorLines::kLogPointer, pointer);
    // A valid entry at the start of the ring, which must not show up when the pointer is wrong.
    c.PutEntry(0x0700, {1, 1, 0x400, 0, 0, 0}, 0);
    EXPECT_TRUE(c.lines.ErrorLog().empty()) << pointer;
    // The pointer is the one address read, so it is checked before any entry is fetched.
    EXPECT_EQ(c.link.ReadAddresses(), std::vector<std::uint32_t>{TErrorLines::kLogPointer}) << pointer;
  }
}

TEST(ErrorLines, ErrorsWithBothHeadings) {
  ErrorController c;
  // Bit 15 here turns on the headings that separate the transition from the pending errors; the
  // next test runs with and without it.
  c.link.Put(0xFD00, 0x8000);
  c.link.Put(0xE39A, 5);
  // The transition: bit 15 with a DCLV bit shows the DCLV line only.
  c.link.Put(0xE3E0, 0x8200);
  c.link.Put(0xE344, 0xFFFF);
  c.link.Put(0xE000, 1);
  c.link.Put(0xE05E, 0x05);
  // Acts as a mask on the drive's error bits: 0x05 & 0x01 leaves 0x01, so the line for too hot
  // shows and the one for the following error does not.
  c.link.Put(0xE04C, 0x01);
  // Pending: an application error of the application part; drive B.
  c.link.Put(0xE356, 0x8000);
  // The code has bit 15 set and its line ends in "(Application)"; the code 0x0101 in the next test
  // has no such ending.
  c.link.Put(0xE3E2, 0x8101);
  c.link.Put(0xE0C0, 1);
  // Drive B's words lie 0xC0 above those of drive A: 0xE050 becomes 0xE110.
  c.link.Put(0xE110, 0x60);
  c.link.Put(0xE10C, 0xFFFF);
  // Drive C is not present: its words are not looked at.
  c.link.Put(0xE1D0, 0xFF);
  c.link.Put(0xE1CC, 0xFFFF);
  const Lines expected = {"CONTROLLER STATE: ERROR",
                          "",
                          "ERROR THAT CAUSED TRANSITION TO ERROR STATE:",
                          "DCLV power too low",
                          "Drive A too hot calculated",
                          "",
                          "PENDING ERRORS:",
                          "Error code: $8101 => Curve table lost (Application)",
                          "Drive B type mismatch",
                          "Drive B init failed"};
  EXPECT_EQ(c.lines.Errors(), expected);
}

// Without the flag there are no headings. With the flag but no transition lines, the transition
// heading is dropped and the pending heading stays.
TEST(ErrorLines, ErrorsWithoutATransitionOrWithoutItsLines) {
  struct Case {
    const char* name;
    std::uint16_t flags;
    std::uint16_t code;
    Lines expected;
  };
  const Case cases[] = {
      {"no transition", 0x0000, 0x0101, {"CONTROLLER STATE: RUN", "", "Error code: $0101 => Drive A following error"}},
      {"transition without lines", 0x8000, 0x0101,
       {"CONTROLLER STATE: RUN", "", "PENDING ERRORS:", "Error code: $0101 => Drive A following error"}},
      {"unknown code", 0x0000, 0x0042, {"CONTROLLER STATE: RUN", "", "Error code: $0042 => Unknown error code"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new controller for each case, so that no word is carried over from the one before.
    ErrorController c;
    c.link.Put(0xE39A, 4);
    c.link.Put(0xFD00, test.flags);
    c.link.Put(0xE356, 0x8000);
    c.link.Put(0xE3E2, test.code);
    EXPECT_EQ(c.lines.Errors(), test.expected);
  }
}

// The emergency word matters in state 4 alone: state 5 with it set still reads plain ERROR. States
// 0 and 6 have no name, so the heading is left out but the empty line stays.
TEST(ErrorLines, TheControllerStates) {
  struct Case {
    std::uint16_t state;
    std::uint16_t emergency;
    const char* line;  // nothing: only the empty line
  };
  const Case cases[] = {{1, 0, "CONTROLLER STATE: WAIT FOR DISABLE"},
                        {2, 0, "CONTROLLER STATE: DISABLE"},
                        {3, 0, "CONTROLLER STATE: INIT"},
                        {4, 0, "CONTROLLER STATE: RUN"},
                        {4, 1, "CONTROLLER STATE: RUN (Emergency Stop State)"},
                        {5, 1, "CONTROLLER STATE: ERROR"},
                        {0, 0, nullptr},
                        {6, 0, nullptr}};
  for (const Case& c : cases) {
    ErrorController controller;
    controller.link.Put(0xE39A, c.state);
    controller.link.Put(0xFD04, c.emergency);
    const Lines expected = c.line != nullptr ? Lines{c.line, ""} : Lines{""};
    EXPECT_EQ(controller.lines.Errors(), expected) << c.state;
  }
}

TEST(ErrorLines, WarningsPendingAndSinceRun) {
  ErrorController c;
  c.link.Put(0xE39A, 4);
  c.link.Put(0xE358, 0x0300);
  // Masks the word above: 0x0300 & 0x0100 leaves 0x0100, which gives one line, the low CPU
  // capacity.
  c.link.Put(0xE346, 0x0100);
  c.link.Put(0xE000, 1);
  c.link.Put(0xE052, 0x4F);
  // 0x4F & 0x49 leaves 0x49, three bits and so three drive A lines; bits 0x02 and 0x04 are masked
  // out.
  c.link.Put(0xE04E, 0x49);
  c.link.Put(0xE0C0, 1);
  c.link.Put(0xFD0E, 0x2000);
  c.link.Put(0xFD12, 0x04);
  c.link.Put(0xFD14, 0xFF);  // drive C is not present
  const Lines expected = {"CONTROLLER STATE: RUN",
                          "",
                          "PENDING WARNINGS:",
                          "",
                          "Low free CPU capacity",
                          "Drive A hot calculated",
                          "Drive A init not done",
                          "Drive A slider missing",
                          "",
                          "WARNINGS OCCURRED SINCE LAST TRANSITION TO RUN STATE",
                          "(Only valid from release 1.3.10):",
                          "",
                          "Controller fault (heat sink too hot or short circuit)",
                          "Drive B following error"};
  EXPECT_EQ(c.lines.Warnings(), expected);
}

// Each report shrinks to one line without the empty line after it. The I/O line ends in a full
// stop that the other two lack.
TEST(ErrorLines, AStoppedFirmwareReportsInsteadOfItsData) {
  ErrorController c;
  c.link.SetProgramRunning(false);
  EXPECT_EQ(c.lines.Errors(), Lines{"CONTROLLER STATE: FIRMWARE STOPPED (Errors are not available)"});
  EXPECT_EQ(c.lines.Warnings(), Lines{"CONTROLLER STATE: FIRMWARE STOPPED (Warnings are not available)"});
  EXPECT_EQ(c.lines.IoStatus(), Lines{"CONTROLLER STATE: FIRMWARE STOPPED (IO Status is not available)."});
}

TEST(ErrorLines, IoStatusBelowTheState) {
  ErrorController c;
  c.link.Put(0xE39A, 3);
  const Lines lines = c.lines.IoStatus();
  // Stops before the indexing below could run past the end of a short report.
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0], "CONTROLLER STATE: INIT");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[3], "| IO              | STATUS          | Conn.  | Signal | GND     |");
}

TEST(ErrorLines, ClearingWritesThePointerAndTheWholeRing) {
  ErrorController c;
  // Drops the transfers of opening the controller, so that writes[0] is the first write of the
  // clear itself.
  c.link.ClearLog();
  c.lines.ClearErrorLog();
  const auto writes = c.link.Writes();
  ASSERT_EQ(writes.size(), 129u);
  EXPECT_EQ(writes[0], (std::pair<std::uint32_t, std::uint32_t>{0x20004C, 0x0700}));
  // Write 1 goes to 0x200700 and write 128 to 0x2007FE, the last word of the ring. The pointer is
  // written before all of them.
  for (std::size_t i = 1; i < writes.size(); ++i)
    EXPECT_EQ(writes[i], (std::pair<std::uint32_t, std::uint32_t>{0x200700 + 2 * (i - 1), 0})) << i;
}

}  // namespace
}  // namespace dalu::tools
