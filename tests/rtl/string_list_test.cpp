/*
 * Covers StringList, a list of lines with a length limit, range checks, lookup without case and a
 * text form that can be saved and loaded.
 */
#include "platform/rtl/string_list.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"
#include "tests/support/test_env.h"

namespace dalu::rtl {
namespace {

// The limit holds for all three ways in. The insert moves the 300 letters to index 1, where Set
// then replaces them.
TEST(StringList, LinesAreCutAt255Characters) {
  StringList list;
  list.Add(std::string(300, 'a'));
  list.Insert(0, std::string(255, 'b'));
  list.Set(1, std::string(256, 'c'));
  EXPECT_EQ(list[0], std::string(255, 'b'));
  EXPECT_EQ(list[1], std::string(255, 'c'));
}

TEST(StringList, InsertDeleteAndIndexOfWithoutCase) {
  StringList list{"10", "FF"};
  list.Insert(2, "Client");  // at Count: appends
  list.Insert(0, "first");
  // The list is now first, 10, FF, Client, so index 1 removes 10.
  list.Delete(1);
  EXPECT_EQ(list, (StringList{"first", "FF", "Client"}));
  EXPECT_EQ(list.IndexOf("ff"), 1);
  EXPECT_EQ(list.IndexOf("CLIENT"), 2);
  EXPECT_EQ(list.IndexOf("missing"), -1);
}

TEST(StringList, IndexOutsideRaisesTheListError) {
  StringList list{"a"};
  try {
    (void)list[1];
    FAIL();
  } catch (const EStringListError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (1)");
  }
  EXPECT_THROW((void)list[-1], EStringListError);
  EXPECT_THROW(list.Set(1, "x"), EStringListError);
  // Insert accepts an index equal to Count, so with one element 2 is the first bad one. The count
  // below shows that the failed calls changed nothing.
  EXPECT_THROW(list.Insert(2, "x"), EStringListError);
  EXPECT_THROW(list.Delete(1), EStringListError);
  EXPECT_EQ(list.Count(), 1);
}

TEST(StringList, TextUsesCrLfAndReadsBothLineEnds) {
  StringList list;
  // CRLF follows directly after the LF of 01, which makes an empty line. The last line counts
  // without a line end, and Text adds one.
  list.SetText("10\r\n01\n\r\nlast");
  EXPECT_EQ(list, (StringList{"10", "01", "", "last"}));
  EXPECT_EQ(list.Text(), "10\r\n01\r\n\r\nlast\r\n");
}

TEST(StringList, SavesAndLoadsAFile) {
  const StringList lines{"Device1=COM1", "", std::string(255, 'x')};
  lines.SaveToFile(test::ProgramDir() / "list.txt");
  EXPECT_EQ(test::ReadFile("list.txt"), "Device1=COM1\r\n\r\n" + std::string(255, 'x') + "\r\n");
  // The old entry must vanish, because loading replaces the content.
  StringList loaded{"old"};
  loaded.LoadFromFile(test::ProgramDir() / "list.txt");
  EXPECT_EQ(loaded, lines);
  EXPECT_THROW(loaded.LoadFromFile(test::ProgramDir() / "missing.txt"), EInOutError);
}

}  // namespace
}  // namespace dalu::rtl
