/*
 * Checks which parameters a tree shows and how its levels open, close and read from the device.
 * The fixture loads one description, gives the same read mask to the description and the tree, and
 * initializes the tree, which builds the top level at once. From there a test either changes a
 * selector word and calls Rebuild, or calls Select with a level and a row. Rows count only the
 * visible entries of a level, so they differ from the list positions in the records. The fake
 * link's log shows which addresses were read.
 */
#include <gtest/gtest.h>

#include "parameters/parameter_tree.h"
#include "platform/rtl/exception.h"
#include "tests/parameters/description_fixture.h"

namespace dalu::parameters::test {
namespace {

// index: 0 system selector, 1 folder "Drive A" (children 2-5, with folder
// "Motor" at 3 holding 4), 6 service-only, 7 developer-only, 8 shown only
// while bit 0 of the system selector is set, 9 hidden while bit 1 is set,
// 10 a selection whose choice 11 sets bit 0 and 12 clears it, 13 a
// parameter of selector 6 (none), 14 one of selector 1, which the
// description lacks.
const std::string kTree =
    "$C001,x,$2,0,16,0,$115,0,0,0,0,0,1,System selector\n"
    "$8000,x,0,0,16,0,$57,0,0,0,0,0,6,Drive A\n"
    "$8001,x,$10,0,16,0,$103,0,0,0,0,0,3,Speed\n"
    "$8002,x,0,0,16,0,$57,0,0,0,0,0,5,Motor\n"
    "$8003,x,$12,$14,16,0,$511,0,0,0,0,1,-1,Temperature\n"
    "$8004,x,$16,0,16,0,$103,0,0,0,0,0,-1,Current\n"
    "$C002,x,$20,0,16,0,$10C,0,0,0,0,0,7,Service only\n"
    "$C003,x,$22,0,16,0,$130,0,0,0,0,0,8,Developer only\n"
    "$C004,x,$24,0,16,0,$115,$0001,0,0,0,0,9,Needs bit 0\n"
    "$C005,x,$26,0,16,0,$115,0,$0002,0,0,0,10,Hidden by bit 1\n"
    "$C006,x,$28,0,16,0,$157,0,0,0,0,0,13,Option\n"
    "$C007,x,0,0,16,0,$17,0,0,$0001,0,1,12,Option on\n"
    "$C008,x,0,0,16,0,$17,0,0,0,$0001,0,-1,Option off\n"
    "$C009,x,$2A,0,16,0,$C115,$0001,0,0,0,0,14,Selector six\n"
    "$C00A,x,$2C,0,16,0,$2115,$0001,0,0,0,0,-1,Drive A selector missing\n";

std::vector<std::string> Names(const TParameterTreeNodes* level) {
  std::vector<std::string> names;
  for (int i = 0; level != nullptr && i < level->Count(); ++i)
    names.push_back(level->GetParameter(i)->Name());
  return names;
}

struct TreeFixture {
  explicit TreeFixture(uint16_t readMask = 0x0001)
      : d(DescriptionText(kTree), TParameterFactory::ftOnlineValues, readMask) {
    // The masks come before Initialize, which already fills the top level. The write bit is the
    // read bit shifted left by one, 0x0001 giving 0x0002.
    tree.SetAccessMasks(readMask, readMask << 1);
    tree.Initialize(*d.factory);
  }
  // Declared before the tree, so it is built first and destroyed last: the tree never outlives the
  // factory it was initialized from.
  LoadedDescription d;
  TParameterTree tree;
};

TEST(AccessFilter, EachLevelSeesWhatItsReadMaskGrants) {
  struct Case {
    uint16_t readMask;
    std::vector<std::string> top;
  };
  const Case cases[] = {
      {0x0001, {"System selector", "Drive A", "Hidden by bit 1", "Option"}},
      {0x0004, {"System selector", "Drive A", "Service only", "Hidden by bit 1", "Option"}},
      {0x0010, {"System selector", "Drive A", "Developer only", "Hidden by bit 1", "Option"}},
  };
  for (const Case& c : cases) {
    TreeFixture f(c.readMask);
    EXPECT_EQ(Names(f.tree.GetLevel(0)), c.top) << c.readMask;
  }
}

TEST(AccessFilter, SelectorBitsRevealAndHide) {
  TreeFixture f;
  // Bit 0 brings in "Needs bit 0" and bit 1 takes out "Hidden by bit 1". Rebuild filters the level
  // again with the new word.
  f.d.Parameter(0xC001).SetWord(0x0003);
  f.tree.Rebuild();
  EXPECT_EQ(Names(f.tree.GetLevel(0)),
            (std::vector<std::string>{"System selector", "Drive A", "Needs bit 0", "Option"}));
}

TEST(AccessFilter, AChoiceAppliedToItsSelectorRevealsAParameter) {
  TreeFixture f;
  EXPECT_FALSE(f.d.Parameter(0xC004).IsVisible());
  f.d.factory->ApplySetBits(f.d.Parameter(0xC007));
  f.tree.Rebuild();
  EXPECT_TRUE(f.d.Parameter(0xC004).IsVisible());
  EXPECT_EQ(Names(f.tree.GetLevel(0))[2], "Needs bit 0");
  // No Rebuild follows: IsVisible tests the selector word at the time of the call, whereas a level
  // keeps the entries it was built with.
  f.d.factory->ApplyClearBits(f.d.Parameter(0xC008));
  EXPECT_FALSE(f.d.Parameter(0xC004).IsVisible());
}

// Selector number 6 names no selector, and the description has no drive A
// selector: both read 0, so a set mask hides the parameter instead of
// testing parameter 0 (the system selector, all bits set here).
TEST(AccessFilter, AMissingSelectorReadsZero) {
  TreeFixture f;
  f.d.link.Put(0x00200002, 0xFFFF);
  // Building the tree has already read the selector, so without Refresh the parameter would go on
  // answering the old word.
  f.d.Parameter(0xC001).Refresh();
  EXPECT_FALSE(f.d.Parameter(0xC009).IsVisible());
  EXPECT_FALSE(f.d.Parameter(0xC00A).IsVisible());
  EXPECT_TRUE(f.d.Parameter(0xC004).IsVisible());
}

TEST(AccessFilter, IsVisibleTestsEveryFolderAbove) {
  TreeFixture f(0x0004);
  LoadedDescription& d = f.d;
  d.services.SetAccessMasks(0x0010, 0x0020);
  EXPECT_FALSE(d.Parameter(0x8001).IsVisible());  // Speed is visible, Drive A is not
  d.services.SetAccessMasks(0x0001, 0x0002);
  EXPECT_TRUE(d.Parameter(0x8001).IsVisible());
  // Under write mask 0x0002, Temperature's $511 lacks the bit and Speed's $103 has it.
  EXPECT_TRUE(d.Parameter(0x8003).IsReadOnly());
  EXPECT_FALSE(d.Parameter(0x8001).IsReadOnly());
}

TEST(ParameterTree, OpeningFoldersAddsLevelsAndPathText) {
  TreeFixture f;
  EXPECT_EQ(f.tree.PathText(), "");
  EXPECT_EQ(f.tree.LevelCount(), 1);
  // Row 1 is Drive A. Temperature is absent from the new level because it lies one folder deeper,
  // in Motor. A new level starts without a selection.
  f.tree.Select(0, 1);
  ASSERT_EQ(f.tree.LevelCount(), 2);
  EXPECT_EQ(Names(f.tree.GetLevel(1)), (std::vector<std::string>{"Speed", "Motor", "Current"}));
  EXPECT_EQ(f.tree.GetSelection(1), -1);
  f.tree.Select(1, 1);
  EXPECT_EQ(Names(f.tree.GetLevel(2)), (std::vector<std::string>{"Temperature"}));
  EXPECT_EQ(f.tree.PathText(), "\\Drive A\\Motor");
  // Speed is no folder, so the level that Motor had opened is closed and the path ends in Speed.
  f.tree.Select(1, 0);
  EXPECT_EQ(f.tree.LevelCount(), 2);
  EXPECT_EQ(f.tree.PathText(), "\\Drive A\\Speed");
  f.tree.Select(0, 0);
  EXPECT_EQ(f.tree.LevelCount(), 1);
}

TEST(ParameterTree, AFolderWhoseChildrenCannotBeReadLeavesNoSelection) {
  TreeFixture f;
  // This is the address of Current, the last child of Drive A, so the failure comes after Speed
  // has been read. The half-read level must not stay, nor a selection that points to it.
  f.d.link.FailAt(0x00200016);
  try {
    f.tree.Select(0, 1);
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Device timeout during read!");
  }
  EXPECT_EQ(f.tree.LevelCount(), 1);
  EXPECT_EQ(f.tree.GetSelection(0), -1);
  EXPECT_EQ(f.tree.PathText(), "");
}

TEST(ParameterTree, ReopeningAFolderRereadsOnlyTheReadOnlyTwins) {
  TreeFixture f;
  f.tree.Select(0, 1);
  f.tree.Select(1, 1);
  f.tree.Select(0, 0);
  // Clears the reads of the first opening, so the log shows only what opening the folders again
  // costs.
  f.d.link.ClearLog();
  f.tree.Select(0, 1);
  EXPECT_TRUE(f.d.link.ReadAddresses().empty());
  f.tree.Select(1, 1);
  // Temperature is stored twice and nobody may write it: status, then value.
  EXPECT_EQ(f.d.link.ReadAddresses(), (std::vector<uint32_t>{0xFD80, 0x00010014}));
}

TEST(ParameterTree, ShowParameterOpensThePath) {
  TreeFixture f;
  f.tree.ShowParameter(f.d.Parameter(0x8003));
  EXPECT_EQ(f.tree.LevelCount(), 3);
  EXPECT_EQ(f.tree.PathText(), "\\Drive A\\Motor\\Temperature");
  EXPECT_EQ(f.tree.GetSelection(2), 0);
}

TEST(ParameterTree, BoundsAnswerNilAndMinusOne) {
  TreeFixture f;
  EXPECT_EQ(f.tree.GetLevel(1), nullptr);
  EXPECT_EQ(f.tree.GetLevel(-1), nullptr);
  EXPECT_EQ(f.tree.GetSelection(33), -1);
  EXPECT_EQ(f.tree.GetLevel(0)->GetParameter(99), nullptr);
  // Row 0 is no folder and has no child nodes. Row 1, Drive A, has them even though it was not
  // selected.
  EXPECT_EQ(f.tree.GetLevel(0)->GetChildNodes(0), nullptr);
  EXPECT_NE(f.tree.GetLevel(0)->GetChildNodes(1), nullptr);
}

TEST(ParameterTree, AddingALevelReadsItsValuesOnce) {
  TreeFixture f;
  // Top level: the selector and the folders' own words, by node type.
  EXPECT_EQ(f.d.link.ReadAddresses(),
            (std::vector<uint32_t>{0x00200002, 0x00200020, 0x00200022, 0x00200024, 0x00200026,
                                   0x00200028, 0x0020002A, 0x0020002C}));
}

}  // namespace
}  // namespace dalu::parameters::test
