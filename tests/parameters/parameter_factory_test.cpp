/*
 * Feeds small description texts to a parameter factory and checks what it builds from them or
 * which error it raises. Tests of faulty input go through LoadError, which turns an exception into
 * its message. The others keep a LoadedDescription, whose factory, services and fake device link
 * stay alive so that results can be looked up by parameter id. The later tests put words into the
 * fake link first, because selectors, units and selections depend on values read from the device.
 * Parameters are addressed in two ways: by id in lookups, and by zero-based list position in next,
 * parent and child indices.
 */
#include <gtest/gtest.h>

#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "tests/parameters/description_fixture.h"

namespace dalu::parameters::test {
namespace {

// The factory is local and gone on return, so this serves only to see whether loading throws.
void LoadText(const std::string& text, uint8_t type = TParameterFactory::ftOnlineValues) {
  FakeDeviceLink link;
  TDeviceServices services(link);
  TParameterFactory factory(services);
  factory.Load(WriteDescription("ERR04.INI", text), type);
}

// An empty result means that the text loaded. Only rtl::Exception is turned into a message;
// another exception type escapes and fails the calling test.
std::string LoadError(const std::string& text, uint8_t type = TParameterFactory::ftOnlineValues) {
  try {
    LoadText(text, type);
  } catch (const rtl::Exception& e) {
    return e.what();
  }
  return "";
}

const char* const kClassifications = "#CLASSIFICATION\nAll,0,0,0,0,0,,\n#END\n";
const char* const kUnits = "#UNIT\n#END\n";
// Field order as the tests rely on it: id, a skipped field, address words A and B, node type, unit
// number, flags, required and forbidden selector bits, minimum, maximum, default, next index,
// name. A next index of -1 ends the current level.
const char* const kTopRecord = "1,x,0,0,16,0,3,0,0,0,0,0,-1,P\n";
const char* const kParameters = "#PARAMETER\n1,x,0,0,16,0,3,0,0,0,0,0,-1,P\n#END\n";

TEST(DescriptionFile, MissingSectionsAreReportedInTheirOrder) {
  struct Case {
    std::string text;
    std::string message;
  };
  // With several sections absent, the first in the order classification, unit, parameter is named.
  // The end marker must match exactly: neither "#end" nor " #END" with a leading blank closes a
  // section. In the second of these cases the unclosed #UNIT is reported, although #PARAMETER is
  // absent too.
  const Case cases[] = {
      {"", "Missing classification data in '*.ini' file"},
      {std::string(kUnits) + kParameters, "Missing classification data in '*.ini' file"},
      {std::string(kClassifications) + kParameters, "Missing unit data in '*.ini' file"},
      {std::string(kClassifications) + kUnits, "Missing parameter data in '*.ini' file"},
      {std::string(kClassifications) + kUnits + "#PARAMETER\n1,x,0,0,16,0,3,0,0,0,0,0,-1,P\n#end\n",
       "Missing '#END' statement in '*.ini' file"},
      {std::string(kClassifications) + "#UNIT\n1,0,0,mm,1.0\n #END\n",
       "Missing '#END' statement in '*.ini' file"},
      {std::string(kClassifications) + kUnits + kParameters, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.text), c.message) << c.text;
}

TEST(DescriptionFile, AParameterRecordFillsEveryField) {
  LoadedDescription d(DescriptionText("5,x,0,0,16,0,3,0,0,0,100,7,-1,Speed\n"));
  TParameter& p = d.Parameter(5);
  EXPECT_EQ(p.Name(), "Speed");
  EXPECT_EQ(p.NodeType(), ntWord);
  EXPECT_EQ(p.Flags(), 3);
  EXPECT_EQ(p.MinLong(), 0);
  EXPECT_EQ(p.MaxLong(), 100);
  EXPECT_EQ(p.DefaultValue(), 7);
  EXPECT_TRUE(p.IsLast());
  EXPECT_EQ(p.ParentIndex(), -1);
  EXPECT_FALSE(p.IsReadOnly());
  EXPECT_TRUE(p.IsVisible());
}

TEST(DescriptionFile, FieldConversions) {
  // A middle field that does not convert reads 0; hexadecimal after "$"; the
  // low 16 bits of a negative number; blanks before a number.
  LoadedDescription d(
      DescriptionText("$C001,skipped,abc,$FFFF,16,0, 3,0,0,-2,0,0,-1,Name, with comma\n"));
  // Flags 3 lack the $100 bit, so the primary address is made from the default and address word A,
  // both 0 here, and the secondary address is word B alone. The minimum -2 is kept as 0xFFFE, and
  // the name ends at the comma inside it.
  TParameter& p = d.Parameter(0xC001);
  EXPECT_EQ(p.SecondaryAddress(), 0xFFFFu);
  EXPECT_EQ(p.PrimaryAddress(), 0u);
  EXPECT_EQ(p.Flags(), 3);
  EXPECT_EQ(p.MinWord(), 0xFFFE);
  EXPECT_EQ(p.Name(), "Name");
  // A short line: the missing fields are empty.
  LoadedDescription shortLine(DescriptionText(kTopRecord, "#APP_ERRORS\n12\n#END\n"));
  ASSERT_EQ(shortLine.factory->AppErrors().size(), 1u);
  EXPECT_EQ(shortLine.factory->AppErrors()[0].code, 12);
  EXPECT_EQ(shortLine.factory->AppErrors()[0].text, "");
}

TEST(DescriptionFile, RealFieldsMustConvertIntegerFieldsReadZero) {
  // The head is already a complete description, so an error can come only from the section added
  // behind it. A section kind may occur more than once.
  const std::string head = std::string(kClassifications) + kUnits + kParameters;
  EXPECT_THROW(LoadText(head + "#UNIT\n1,0,0,mm,one\n#END\n"), rtl::EConvertError);
  EXPECT_THROW(LoadText(head + "#UNIT\n1,0,0,mm,x,\n#END\n"), rtl::EConvertError);
  // "12x" reads 0, not 12: an integer field converts as a whole or not at all. An empty scale is
  // accepted as 0.0, while the text "one" above throws.
  LoadedDescription d(
      DescriptionText(kTopRecord, "#APP_ERRORS\n12x\n#END\n#UNIT\n1,0,0,mm,\n#END\n"));
  EXPECT_EQ(d.factory->AppErrors()[0].code, 0);
  EXPECT_EQ(d.factory->Units()[0].scale, 0.0);
}

TEST(DescriptionFile, AWrongFactoryTypeFailsAtTheFirstParameter) {
  EXPECT_EQ(LoadError(DescriptionText("1,x,0,0,16,0,3,0,0,0,0,0,-1,P\n"), 2),
            "Wrong factory type!");
}

// Next indices must point forward and stay inside the list: anything else
// would make every walk over the tree loop or run off the list.
TEST(DescriptionFile, NextIndicesThatLoopOrLeaveTheListAreRejectedWithTheirLine) {
  struct Case {
    std::string records;
    std::string message;
  };
  const Case cases[] = {
      {"1,x,0,0,16,0,3,0,0,0,0,0,1,A\n2,x,0,0,16,0,3,0,0,0,0,0,0,B\n",
       "Invalid next index in line 8 of ERR04.INI"},
      {"1,x,0,0,16,0,3,0,0,0,0,0,0,A\n", "Invalid next index in line 7 of ERR04.INI"},
      {"1,x,0,0,16,0,3,0,0,0,0,0,5,A\n2,x,0,0,16,0,3,0,0,0,0,0,-1,B\n",
       "Invalid next index in line 7 of ERR04.INI"},
      {"1,x,0,0,16,0,3,0,0,0,0,0,1,A\n2,x,0,0,16,0,3,0,0,0,0,0,-1,B\n", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadError(DescriptionText(c.records)), c.message) << c.records;
}

TEST(DescriptionFile, FoldersNestedBeyondTheTreeLevelsAreRejected) {
  std::string records;
  for (int depth = 0; depth < 32; ++depth) records += "1,x,0,0,16,0,$43,0,0,0,0,0,-1,F\n";
  const std::string leaf = "2,x,0,0,16,0,3,0,0,0,0,0,-1,Leaf\n";
  EXPECT_EQ(LoadError(DescriptionText(records + leaf)), "");
  EXPECT_EQ(LoadError(DescriptionText(records + "1,x,0,0,16,0,$43,0,0,0,0,0,-1,F\n" + leaf)),
            "Folders nested deeper than 32 levels in line 39 of ERR04.INI");
}

// Drive A: a folder with two children, then a last top-level parameter.
const std::string kTreeRecords =
    "$8001,x,0,0,16,0,3,0,0,0,0,0,1,Top\n"
    "$8002,x,0,0,16,0,$43,0,0,0,0,0,4,Folder\n"
    "$8003,x,0,0,16,0,3,0,0,0,0,0,3,Child 1\n"
    "$8004,x,0,0,16,0,3,0,0,0,0,0,-1,Child 2\n"
    "$8005,x,0,0,16,0,3,0,0,0,0,0,-1,Last\n";

TEST(DescriptionFile, ParentsFollowTheFolders) {
  // Positions are 0 Top, 1 Folder, 2 and 3 its children, 4 Last. The -1 of Child 2 closes only the
  // folder's level; the top level goes on at 4, the folder's own next index.
  LoadedDescription d(DescriptionText(kTreeRecords));
  EXPECT_EQ(d.Parameter(0x8003).ParentIndex(), 1);
  EXPECT_EQ(d.Parameter(0x8004).ParentIndex(), 1);
  EXPECT_EQ(d.Parameter(0x8005).ParentIndex(), -1);
  EXPECT_EQ(d.factory->TopLevel(), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(d.factory->ChildrenOf(1), (std::vector<int>{2, 3}));
}

TEST(DescriptionFile, AnAppendedFileContinuesTheTopLevel) {
  LoadedDescription d(DescriptionText(kTreeRecords));
  d.factory->Append(WriteDescription("KM00.INI",
                                     "#PARAMETER\n"
                                     "$E001,x,0,0,16,0,3,0,0,0,0,0,1,App 1\n"
                                     "$E002,x,0,0,16,0,3,0,0,0,0,0,-1,App 2\n"
                                     "#END\n"));
  // Next indices in a file count from that file's first parameter. The list held five records, so
  // the 1 of App 1 becomes 5 + 1 = 6, and the former last parameter, which had -1, is linked to 5.
  EXPECT_EQ(d.Parameter(0x8005).NextIndex(), 5);
  EXPECT_EQ(d.Parameter(0xE001).NextIndex(), 6);
  EXPECT_EQ(d.Parameter(0xE002).NextIndex(), -1);
  EXPECT_EQ(d.factory->TopLevel(), (std::vector<int>{0, 1, 4, 5, 6}));
  ASSERT_EQ(d.factory->LoadedFiles().size(), 2u);
  EXPECT_EQ(d.factory->LoadedFiles()[0].name, "TEST04.INI");
  EXPECT_EQ(d.factory->LoadedFiles()[1].name, "KM00.INI");
  EXPECT_EQ(d.factory->LoadedFiles()[1].firstParameter, 5);
  EXPECT_EQ(d.factory->LoadedFiles()[1].firstClassification, 1);
}

// An empty #PARAMETER section brings nothing to continue the top level
// with: the former last parameter stays last until parameters follow.
TEST(DescriptionFile, AnEmptyParameterSectionLeavesTheTopLevelClosed) {
  // The record after the empty section takes position 5 and is linked to position 4, so the empty
  // section in between has not broken the chain.
  LoadedDescription d(DescriptionText(kTreeRecords,
                                      "#PARAMETER\n#END\n#PARAMETER\n"
                                      "$E001,x,0,0,16,0,3,0,0,0,0,0,-1,After\n#END\n"));
  EXPECT_EQ(d.factory->TopLevel(), (std::vector<int>{0, 1, 4, 5}));
  LoadedDescription empty(DescriptionText(kTreeRecords, "#PARAMETER\n#END\n"));
  EXPECT_EQ(empty.factory->TopLevel(), (std::vector<int>{0, 1, 4}));
  EXPECT_TRUE(empty.Parameter(0x8005).IsLast());
}

TEST(DescriptionFile, AnAppendedFileWithoutParametersLeavesNoTraceInTheLoadedFiles) {
  LoadedDescription d(DescriptionText(kTreeRecords));
  // Only the error list grows. LoadedFiles still holds just the first file, since its entries mark
  // where a file's parameters begin.
  d.factory->Append(WriteDescription("ERRORS.INI", "#APP_ERRORS\n$21,Motor too hot\n#END\n"));
  ASSERT_EQ(d.factory->AppErrors().size(), 1u);
  EXPECT_EQ(d.factory->AppErrors()[0].code, 0x21);
  EXPECT_EQ(d.factory->AppErrors()[0].text, "Motor too hot");
  EXPECT_EQ(d.factory->LoadedFiles().size(), 1u);
}

TEST(DescriptionFile, ReadingAParameterSectionClearsTheExportFilterAndTranslation) {
  LoadedDescription d(DescriptionText(kTreeRecords));
  // Both values are set to something other than 0 first, so that the zeros below can only come
  // from the appended #PARAMETER section.
  d.factory->SetExportFilter(0x8400, 0xFC00);
  d.factory->Append(
      WriteDescription("KM00.INI", "#PARAMETER\n$E001,x,0,0,16,0,3,0,0,0,0,0,-1,A\n#END\n"));
  EXPECT_EQ(d.factory->ExportIdMask(), 0);
  EXPECT_EQ(d.factory->ExportIdValue(), 0);
}

TEST(Selectors, TheFiveSelectorIdsAreRecordedAndAMissingOneReadsZero) {
  // $C001 is selector 0, $8200 selector 1 and $8600 selector 2. When an id occurs twice the later
  // record wins, so selector 2 is at position 2 and not 1. Numbers outside 0 to 4 answer -1, like
  // a selector that the description lacks.
  LoadedDescription d(
      DescriptionText("$C001,x,$2,0,16,0,$103,0,0,0,0,0,1,System\n"
                      "$8600,x,$4,0,16,0,$103,0,0,0,0,0,2,Drive B\n"
                      "$8600,x,$6,0,16,0,$103,0,0,0,0,0,-1,Drive B again\n"));
  EXPECT_EQ(d.factory->SelectorIndex(0), 0);
  EXPECT_EQ(d.factory->SelectorIndex(2), 2);
  EXPECT_EQ(d.factory->SelectorIndex(1), -1);
  EXPECT_EQ(d.factory->SelectorIndex(5), -1);
  EXPECT_EQ(d.factory->SelectorIndex(-1), -1);
  // The address belongs to the second $8600 record: page 0x0020 in the high word, its address word
  // $6 in the low word.
  d.link.Put(0x00200006, 0x55);
  EXPECT_EQ(d.factory->SelectorValue(2), 0x55);
  EXPECT_EQ(d.factory->SelectorValue(1), 0);
  EXPECT_EQ(d.factory->SelectorValue(7), 0);
}

// An id belongs to a class when the id masked with the second field equals the third. The fourth
// field is the flag that FlaggedClassifications looks for; Drives alone has 0 there.
const std::string kClassificationSection =
    "#CLASSIFICATION\n"
    "Drives,$E000,$8000,0,0,0,,\n"
    "Drive A,$FC00,$8000,1,1,1,*.dra,Drive A\n"
    "Drive B,$FC00,$8400,1,1,1,*.drb,Drive B\n"
    "System,$E000,$C000,1,0,0,*.sys,System\n"
    "#END\n";

TEST(Classifications, TheDeepestMatchWinsAndParentsAndChildrenFollowTheLevels) {
  // #UNIT stands before #CLASSIFICATION here and the text still loads: the order of sections
  // matters only for which absent one is reported.
  LoadedDescription d("#UNIT\n#END\n" + kClassificationSection + kParameters);
  const auto& all = d.factory->Classifications();
  // 0x8412 matches twice: masked with $E000 it gives $8000 (Drives), masked with $FC00 it gives
  // $8400 (Drive B). The deeper level wins. Results are pointers into the factory's own list, so
  // they are compared by address.
  EXPECT_EQ(d.factory->ClassificationOfId(0x8412), &all[2]);
  EXPECT_EQ(d.factory->ClassificationOfId(0xC005), &all[3]);
  EXPECT_EQ(d.factory->ClassificationOfId(0x0005), nullptr);
  EXPECT_EQ(d.factory->ParentClassification(&all[2]), &all[0]);
  EXPECT_EQ(d.factory->ParentClassification(&all[0]), nullptr);
  EXPECT_EQ(d.factory->ChildClassifications(&all[0]),
            (std::vector<const TClassification*>{&all[1], &all[2]}));
  EXPECT_EQ(d.factory->FlaggedClassifications(),
            (std::vector<const TClassification*>{&all[1], &all[2], &all[3]}));
}

TEST(Units, TheFirstApplicableUnitGivesNameAndScale) {
  // Unit 1 depends on the drive's own selector 0x8200 (the selector id names
  // drive A; a drive B parameter tests 0x8600); unit 2 always applies.
  const std::string units =
      "#UNIT\n"
      "1,$8200,1,mm,0.001\n"
      "1,$8200,2,inch,0.0254\n"
      "2,0,0,V,0.1\n"
      "#END\n";
  const std::string parameters =
      "#PARAMETER\n"
      "$8200,x,$2,0,16,0,$103,0,0,0,0,0,1,Selector A\n"
      "$8600,x,$4,0,16,0,$103,0,0,0,0,0,2,Selector B\n"
      "$8410,x,$6,0,16,1,$103,0,0,0,0,0,3,Position B\n"
      "$C010,x,$8,0,16,2,$103,0,0,0,0,0,4,Voltage\n"
      "$C011,x,$A,0,16,3,$103,0,0,0,0,0,-1,No unit\n"
      "#END\n";
  LoadedDescription d(units + kClassificationSection + parameters);
  // The two selectors get different values, so the result shows which one was tested. Position B
  // has id $8410 and belongs to drive B, so selector B with value 2 picks "inch"; selector A with
  // value 1 would have picked "mm".
  d.link.Put(0x00200002, 1);
  d.link.Put(0x00200004, 2);
  std::string name;
  double scale = 0;
  d.factory->GetUnit(d.Parameter(0x8410), name, 255, scale);
  EXPECT_EQ(name, "inch");
  EXPECT_DOUBLE_EQ(scale, 0.0254);
  // The length limit cuts the name, "inch" to "in".
  d.factory->GetUnit(d.Parameter(0x8410), name, 2, scale);
  EXPECT_EQ(name, "in");
  d.factory->GetUnit(d.Parameter(0xC010), name, 255, scale);
  EXPECT_EQ(name, "V");
  EXPECT_DOUBLE_EQ(scale, 0.1);
  // No unit has number 3: the name is emptied and the scale set to 1.0, so nothing is left of the
  // "V" and 0.1 from the call before.
  d.factory->GetUnit(d.Parameter(0xC011), name, 255, scale);
  EXPECT_EQ(name, "");
  EXPECT_DOUBLE_EQ(scale, 1.0);
}

// A selection (0x8010) with two choices, followed by a sibling that is no
// choice of it but holds the same value.
const std::string kSelectionRecords =
    "$C001,x,$2,0,16,0,$103,0,0,0,0,0,1,System selector\n"
    "$8010,x,$10,0,16,0,$143,0,0,0,0,0,4,Mode\n"
    "$8011,x,0,0,16,0,$3,0,0,$0001,$0002,1,3,Mode one\n"
    "$8012,x,0,0,16,0,$3,0,0,$0004,$0001,2,-1,Mode two\n"
    "$8013,x,0,0,16,0,$3,0,0,$0100,0,3,-1,Not a choice\n";

TEST(Selections, TheChosenEntryIsSearchedAmongTheSelectionsOwnChoicesOnly) {
  LoadedDescription d(DescriptionText(kSelectionRecords));
  TParameter& mode = d.Parameter(0x8010);
  d.link.Put(0x00200010, 2);
  EXPECT_EQ(d.factory->SelectedEntry(mode), &d.Parameter(0x8012));
  // The value 3 is the default of "Not a choice", but that record lies behind the -1 that ends the
  // choices, so nothing is found. A parameter that is no selection, as in the last check, has no
  // selected entry either.
  mode.SetWord(3);
  EXPECT_EQ(d.factory->SelectedEntry(mode), nullptr);
  EXPECT_EQ(d.factory->SelectedEntry(d.Parameter(0x8011)), nullptr);
}

TEST(Selections, ChoicesSetAndClearTheirSelectorBits) {
  LoadedDescription d(DescriptionText(kSelectionRecords));
  d.link.Put(0x00200002, 0x0003);
  // 0x0003 with $0004 set gives 0x0007, and with $0001 cleared gives 0x0006. The result reaches
  // the device as well as the parameter.
  d.factory->ApplySetBits(d.Parameter(0x8012));
  d.factory->ApplyClearBits(d.Parameter(0x8012));
  EXPECT_EQ(d.Parameter(0xC001).GetWord(), 0x0006);
  EXPECT_EQ(d.link.At(0x00200002), 0x0006u);
}

TEST(Selections, WithoutASelectorParameterChoicesChangeNothing) {
  // The first record is replaced, not removed: with one record fewer, the next indices of those
  // behind it would point to the wrong places. $C002 is not a selector id, so there is no word to
  // change.
  LoadedDescription d(
      DescriptionText(kSelectionRecords.substr(kSelectionRecords.find('\n') + 1)
                          .insert(0, "$C002,x,$2,0,16,0,$103,0,0,0,0,0,1,Other\n")));
  d.factory->ApplySetBits(d.Parameter(0x8012));
  EXPECT_TRUE(d.link.Writes().empty());
}

}  // namespace
}  // namespace dalu::parameters::test
