/*
 * Follows a command text through TDaluInterpreter: it is split into tokens, the first names the
 * command, and the port or window callbacks do the work. The start-up script sends its lines the
 * same way, so the script tests rest on the rules of the command table. RecordingInterpreter notes
 * which callbacks ran and in what order. The field helpers from server/fields.h are tested at the
 * end.
 */
#include "server/interpreter.h"

#include <gtest/gtest.h>

#include <vector>

#include "server/fields.h"
#include "tests/support/test_env.h"

namespace dalu::server {
namespace {

// There are five tokens whatever the line holds; those it doesn't fill are empty.
struct SplitCase {
  const char* line;
  std::array<const char*, 5> tokens;
};

// A run of blanks, with at most one comma in it, separates two tokens. Each further comma adds an
// empty token, so "OpenDevice,,COM1" puts COM1 third, and a leading comma leaves the first token
// empty. A semicolon ends the line even without a blank before it. What comes after the fifth
// token is dropped: in "a,,,,,,,,b" four empty tokens use up the places and b is lost.
TEST(SplitLine, CutsTheLineIntoFiveTokens) {
  const SplitCase cases[] = {
      {"OpenDevice COM1", {"OpenDevice", "COM1", "", "", ""}},
      {"OpenDevice,COM1", {"OpenDevice", "COM1", "", "", ""}},
      {"OpenDevice , COM1", {"OpenDevice", "COM1", "", "", ""}},
      {"  OpenDevice   COM1  ", {"OpenDevice", "COM1", "", "", ""}},
      {"OpenDevice,,COM1", {"OpenDevice", "", "COM1", "", ""}},
      {",OpenDevice COM1", {"", "OpenDevice", "COM1", "", ""}},
      {"OpenDevice COM1 ; a comment", {"OpenDevice", "COM1", "", "", ""}},
      {"OpenDevice;COM1", {"OpenDevice", "", "", "", ""}},
      {"a b c d e f g", {"a", "b", "c", "d", "e"}},
      {"a,,,,,,,,b", {"a", "", "", "", ""}},
      {"", {"", "", "", "", ""}},
      {"   ;x", {"", "", "", "", ""}},
  };
  for (const SplitCase& c : cases) {
    TDaluInterpreter interpreter;
    interpreter.SetLine(c.line);
    interpreter.SplitLine();
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(interpreter.Tokens()[i], c.tokens[i]) << c.line << " #" << i;
  }
}

// An interpreter whose openers record what they were asked.
struct RecordingInterpreter : TDaluInterpreter {
  RecordingInterpreter() {
    OnOpenCom = [this](std::uint8_t port) {
      opened.push_back("COM" + std::to_string(port));
      return std::uint8_t{0};
    };
    // Returns a code other than 0, so the table can show that the opener's result becomes the
    // result of the command.
    OnOpenCan = [this](std::uint8_t controller) {
      opened.push_back("CAN" + std::to_string(controller));
      return std::uint8_t{0x90};
    };
    OnShowServer = [this] { opened.push_back("show"); };
    OnHideServer = [this] { opened.push_back("hide"); };
  }
  std::uint8_t Run(const std::string& text) {
    // Starts with text in it, so the check below proves that ExecuteCommand clears the answer.
    std::string answer = "junk";
    const std::uint8_t result = ExecuteCommand(0, text, answer, 255);
    EXPECT_EQ(answer, "");
    return result;
  }
  std::vector<std::string> opened;
};

struct CommandCase {
  const char* text;
  std::uint8_t result;
  const char* opened;  // what the openers were asked, or "" for nothing
};

// A0 means an unknown command and A1 a port name that isn't accepted. Both names are
// case-sensitive, and the ports run from COM1 to COM8 and from CAN1 to CAN2; COM10 is refused, not
// cut to COM1. A semicolon makes a comment only as the very first character. With blanks before it
// the text is run as a command, its first token is empty, and the result is A0, whereas an empty
// text gives 00.
TEST(TDaluInterpreter, CommandTable) {
  const CommandCase cases[] = {
      {"OpenDevice COM1", 0x00, "COM1"},
      {"LoadSocket COM8", 0x00, "COM8"},
      {"OpenDevice,COM2", 0x00, "COM2"},
      {"OpenDevice CAN1", 0x90, "CAN1"},
      {"OpenDevice CAN2", 0x90, "CAN2"},
      {"OpenDevice com1", 0xA1, ""},
      {"OpenDevice COM0", 0xA1, ""},
      {"OpenDevice COM9", 0xA1, ""},
      {"OpenDevice COM10", 0xA1, ""},
      {"OpenDevice COM", 0xA1, ""},
      {"OpenDevice CAN3", 0xA1, ""},
      {"OpenDevice", 0xA1, ""},
      {"opendevice COM1", 0xA0, ""},
      {"Frobnicate", 0xA0, ""},
      {"ShowServer", 0x00, "show"},
      {"HideServer", 0x00, "hide"},
      {";OpenDevice COM1", 0x00, ""},
      {"; anything at all", 0x00, ""},
      {"", 0x00, ""},
      {"  ;OpenDevice COM1", 0xA0, ""},
  };
  for (const CommandCase& c : cases) {
    RecordingInterpreter interpreter;
    EXPECT_EQ(interpreter.Run(c.text), c.result) << c.text;
    const std::string opened = interpreter.opened.empty() ? "" : interpreter.opened.front();
    EXPECT_EQ(opened, c.opened) << c.text;
  }
}

// A2 stands for a valid port without an opener. The port name is checked first, so com1 still
// gives A1. ShowServer succeeds even with no callback set.
TEST(TDaluInterpreter, WithoutOpenersPortsAreNotSupported) {
  TDaluInterpreter interpreter;
  std::string answer;
  EXPECT_EQ(interpreter.ExecuteCommand(0, "OpenDevice COM1", answer, 255), 0xA2);
  EXPECT_EQ(interpreter.ExecuteCommand(0, "OpenDevice CAN1", answer, 255), 0xA2);
  EXPECT_EQ(interpreter.ExecuteCommand(0, "OpenDevice com1", answer, 255), 0xA1);
  EXPECT_EQ(interpreter.ExecuteCommand(0, "ShowServer", answer, 255), 0x00);
}

TEST(TDaluInterpreter, OtherServicesKeepTheDefaults) {
  TDaluInterpreter interpreter;
  // Starts at 7 to show that the failing read sets the value to 0.
  std::int32_t value = 7;
  EXPECT_EQ(interpreter.ReadValue(0, 0x100, value), 0x34);
  EXPECT_EQ(value, 0);
  std::string name;
  EXPECT_EQ(interpreter.GetDeviceName(0, name, 255), 0x34);
  EXPECT_EQ(name, "unknown");
}

// Lines may end in CR LF or LF, and the last needs no line end. The bogus line gives A0 and CAN1
// gives 90 hex, yet neither stops the script or shows in its outcome.
TEST(StartupScript, RunsEveryLineThatIsNotACommentAndIgnoresResults) {
  test::WriteFile("daluserv.cnf",
                  "; opened at start\r\n"
                  "OpenDevice COM3\r\n"
                  "\r\n"
                  "Bogus line\n"
                  "  ; not trimmed, so this one reaches the interpreter\n"
                  "LoadSocket,COM4\n"
                  "OpenDevice CAN1");
  RecordingInterpreter interpreter;
  interpreter.RunStartupScript();
  EXPECT_EQ(interpreter.opened, (std::vector<std::string>{"COM3", "COM4", "CAN1"}));
}

TEST(StartupScript, MissingScriptDoesNothing) {
  RecordingInterpreter interpreter;
  // A missing script is a normal case, so it must not even be reported.
  std::vector<std::string> reports;
  interpreter.OnReport = [&](const std::string& line) { reports.push_back(line); };
  interpreter.RunStartupScript();
  EXPECT_TRUE(interpreter.opened.empty());
  EXPECT_TRUE(reports.empty());
}

TEST(StartupScript, UnreadableScriptIsReportedAndTheServerGoesOn) {
  // A directory under the script's name makes the read fail although the name exists. The name is
  // in capitals here and in small letters above; the interpreter finds both.
  std::filesystem::create_directory(test::ProgramDir() / "DALUSERV.CNF");
  RecordingInterpreter interpreter;
  std::vector<std::string> reports;
  interpreter.OnReport = [&](const std::string& line) { reports.push_back(line); };
  interpreter.RunStartupScript();
  EXPECT_TRUE(interpreter.opened.empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("DALUSERV.CNF"), std::string::npos);
}

// Fields and positions count from 1. A field that is empty or beyond the last one gives an empty
// string. CharPosFrom looks from the given position onward, that position included, and returns
// the length plus 1 when there is no separator: "a,b,c" from 5 gives 6, and an empty string gives
// 1. The end of the text thus counts like a separator.
TEST(Fields, GetFieldAndCharPosFrom) {
  EXPECT_EQ(GetField("1A2B,FF", 1, ','), "1A2B");
  EXPECT_EQ(GetField("1A2B,FF", 2, ','), "FF");
  EXPECT_EQ(GetField("1A2B,FF,3", 2, ','), "FF");
  EXPECT_EQ(GetField("1A2B", 2, ','), "");
  EXPECT_EQ(GetField("1A2B,", 2, ','), "");
  EXPECT_EQ(GetField(",5", 1, ','), "");
  EXPECT_EQ(GetField(",5", 2, ','), "5");
  EXPECT_EQ(GetField("", 1, ','), "");
  EXPECT_EQ(GetField("a,b", 7, ','), "");
  EXPECT_EQ(CharPosFrom("a,b,c", 1, ','), 2u);
  EXPECT_EQ(CharPosFrom("a,b,c", 3, ','), 4u);
  EXPECT_EQ(CharPosFrom("a,b,c", 5, ','), 6u);
  EXPECT_EQ(CharPosFrom("", 1, ','), 1u);
}

}  // namespace
}  // namespace dalu::server
