/*
 * Covers reading and writing text line by line, first on a string stream and then on files in the
 * test folder. Reading takes CRLF or LF as a line end, cuts long lines and treats a final ^Z as
 * the end of the text; writing uses CRLF.
 */
#include "platform/rtl/text_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/rtl/exception.h"
#include "tests/support/test_env.h"

namespace dalu::rtl {
namespace {

// Reads until ReadTextLine answers false, so a table row can state the complete split. No input
// gives no lines, whereas a lone line end gives one empty line.
std::vector<std::string> Lines(const std::string& bytes) {
  std::istringstream in(bytes);
  std::vector<std::string> lines;
  for (std::string line; ReadTextLine(in, line);) lines.push_back(line);
  return lines;
}

struct LinesCase {
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(ReadTextLine, SplitsCutsAndDropsTheEndMark) {
  const std::string k255(255, 'x');
  // Where the mark stands inside a line, the literal is split, because the hex escape would
  // otherwise take the b as another digit. In the last row the extra CR is character 256 and is
  // cut off like any other surplus.
  const LinesCase cases[] = {
      LinesCase{"a\r\nb\r\n", {"a", "b"}}, LinesCase{"a\nb", {"a", "b"}},
      LinesCase{"a\r\nb\nc\r\n", {"a", "b", "c"}}, LinesCase{"", {}}, LinesCase{"\r\n", {""}},
      LinesCase{"\n\n", {"", ""}}, LinesCase{"last\r", {"last"}},
      // A ^Z that ends the text is no character of it.
      LinesCase{"a\r\n\x1A", {"a"}}, LinesCase{"a\x1A", {"a"}}, LinesCase{"\x1A", {}},
      LinesCase{"a\x1A"
                "b\n",
                {"a\x1A"
                 "b"}},
      // A lone CR inside a line is kept.
      LinesCase{"a\rb\n", {"a\rb"}},
      // Lines longer than 255 characters are cut; the rest is skipped.
      LinesCase{k255 + "\r\n", {k255}}, LinesCase{k255 + "y\r\nnext", {k255, "next"}},
      LinesCase{std::string(1000, 'x') + "\nnext\n", {k255, "next"}},
      LinesCase{k255 + "\r\r\n", {k255}}};
  for (const LinesCase& c : cases)
    EXPECT_EQ(Lines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(TextFile, WritesCrLfAndReadsItBack) {
  const auto path = test::ProgramDir() / "out.txt";
  {
    TextFileWriter writer(path);
    writer.WriteLine("first");
    // Write adds no line end, so sec and ond form one line in the file.
    writer.Write("sec");
    writer.WriteLine("ond");
    writer.Close();
  }
  {
    TextFileWriter writer(path, TextFileWriter::Mode::Append);
    writer.WriteLine("third");
    writer.Close();
  }
  EXPECT_EQ(test::ReadFile("out.txt"), "first\r\nsecond\r\nthird\r\n");

  TextFileReader reader(path);
  std::vector<std::string> lines;
  // Eof must turn true right after the last line; otherwise ReadLine would fail the assertion.
  while (!reader.Eof()) {
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(TextFile, EofSeesAFinalEndMark) {
  // One byte is left after the line, yet Eof must already be true, so it has to recognise the
  // final ^Z without a read in between.
  test::WriteFile("marked.txt", "only\r\n\x1A");
  TextFileReader reader(test::ProgramDir() / "marked.txt");
  std::string line;
  EXPECT_FALSE(reader.Eof());
  EXPECT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "only");
  EXPECT_TRUE(reader.Eof());
  EXPECT_FALSE(reader.ReadLine(line));
}

TEST(TextFile, FilesThatCannotBeOpenedRaise) {
  EXPECT_THROW(TextFileReader(test::ProgramDir() / "missing.txt"), EInOutError);
  EXPECT_THROW(TextFileWriter(test::ProgramDir() / "no-such-dir" / "out.txt"), EInOutError);
  try {
    TextFileReader reader(test::ProgramDir() / "missing.txt");
    FAIL();
  } catch (const EInOutError& error) {
    // The message is searched for the file name; its other wording is left open.
    EXPECT_NE(std::string(error.what()).find("missing.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace dalu::rtl
