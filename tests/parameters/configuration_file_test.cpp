/*
 * Checks how parameter values become text and come back, on a small description loaded without a
 * device. A value block holds an id line followed by a value line for each parameter, under the
 * name of its description; copy and paste uses single lines of the form "id,value". Ids are
 * decimal in the text and hexadecimal in the code, so 32784 is 0x8010. Each test loads a factory
 * of its own, because values, export filter and id translation stay in the factory. Reading and
 * pasting return how many values they passed over for lack of write access.
 */
#include <gtest/gtest.h>

#include "parameters/configuration_exchange.h"
#include "parameters/configuration_file.h"
#include "parameters/parameter_errors.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/string_list.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::parameters::test {
namespace {

// One parameter of each node type, two drive-B parameters, a selection of
// the system selector and a developer-only value.
const std::string kRecords =
    "$C001,x,$2,0,16,0,$337,0,0,0,0,0,1,System selector\n"     // 0
    "$8010,x,$10,0,16,0,$303,0,0,0,0,0,2,Word\n"               // 1
    "$8011,x,$12,0,17,0,$303,0,0,0,0,0,3,Signed\n"             // 2
    "$8012,x,$14,0,32,0,$303,0,0,0,0,0,4,Text\n"               // 3
    "$8013,x,$24,0,48,0,$303,0,0,0,0,0,5,Bits\n"               // 4
    "$8014,x,$26,0,272,0,$301,0,0,0,0,0,6,Status\n"            // 5
    "$8015,x,$28,0,64,0,$3,0,0,0,0,0,7,Not saveable\n"         // 6
    "$8412,x,$2A,0,16,0,$303,0,0,0,0,0,8,Drive B word\n"       // 7
    "$8413,x,0,0,16,0,$203,0,0,0,0,5,9,Drive B constant\n"     // 8
    "$C002,x,$2C,0,16,0,$343,0,0,0,0,0,12,Mode\n"              // 9
    "$C0F1,x,0,0,16,0,$3,0,0,$0001,$0002,1,11,Mode one\n"      // 10
    "$C0F2,x,0,0,16,0,$3,0,0,$0004,$0001,2,-1,Mode two\n"      // 11
    "$C0F3,x,0,0,16,0,$3,0,0,$0100,0,3,13,Other with 3\n"      // 12
    "$C010,x,$2E,0,48,0,$343,0,0,0,0,0,16,Options\n"           // 13
    "$C0E0,x,0,0,48,0,$3,0,0,$0010,$0020,1,15,Option 1\n"      // 14
    "$C0E1,x,0,0,48,0,$3,0,0,$0040,$0080,2,-1,Option 2\n"      // 15
    "$C020,x,$30,0,16,0,$330,0,0,0,0,0,-1,Developer value\n";  // 16

// Gives no access masks, so the default level applies. The tests of passed-over values rely on it
// being too low to write 0xC020.
struct Offline : LoadedDescription {
  Offline() : LoadedDescription(DescriptionText(kRecords), TParameterFactory::ftFileValues) {}
};

std::string WrittenValues(TParameterFactory& factory) {
  const auto path = dalu::test::ProgramDir() / "values.txt";
  rtl::TextFileWriter out(path);
  factory.WriteValues(out);
  // The file must be closed before it is read back, or buffered output could be missing from the
  // text.
  out.Close();
  return dalu::test::ReadFile(path);
}

// Words are written unsigned and signed values with their sign; bits appear as a number, 0x8001 as
// 32769. The status 0x8014 keeps its id but has an empty value line. Absent are 0x8015, which is
// not saveable, the constant 0x8413 (33811) and the choices below the two selections.
TEST(ValueBlock, HoldsEverySaveableDeviceValueByNodeType) {
  Offline d;
  d.Parameter(0x8010).SetWord(65535);
  d.Parameter(0x8011).SetSigned(-2);
  d.Parameter(0x8012).SetText("abc def");
  d.Parameter(0x8013).SetBits(0x8001);
  d.Parameter(0x8412).SetWord(32768);
  EXPECT_EQ(WrittenValues(*d.factory),
            "TParameterFactory\r\n2\r\nTEST04.INI\r\n"
            "49153\r\n0\r\n32784\r\n65535\r\n32785\r\n-2\r\n32786\r\nabc def\r\n32787\r\n32769\r\n"
            "32788\r\n\r\n33810\r\n32768\r\n49154\r\n0\r\n49168\r\n0\r\n49184\r\n0\r\n");
}

TEST(ValueBlock, TheClassFilterKeepsEveryFileNameLine) {
  Offline d;
  d.factory->Append(
      WriteDescription("KM00.INI", "#PARAMETER\n$E001,x,$40,0,16,0,$303,0,0,0,0,0,-1,A\n#END\n"));
  // An id is kept when id & 0xFC00 equals 0x8400: 0x8412 passes, while 0xE001 gives 0xE000 and
  // drops out. KM00.INI is still named although no value follows it.
  d.factory->SetExportFilter(0x8400, 0xFC00);
  EXPECT_EQ(WrittenValues(*d.factory),
            "TParameterFactory\r\n2\r\nTEST04.INI\r\n33810\r\n0\r\nKM00.INI\r\n");
}

// The export keeps every saveable value whatever the level; a password
// only when the level may read it.
TEST(ValueBlock, TheExportKeepsEveryValueButOnlyThePasswordsTheLevelReads) {
  const std::string records =
      "$C020,x,$30,0,16,0,$330,0,0,0,0,0,1,Developer value\n"
      "$C043,x,$40,0,32,0,$303,0,0,0,0,0,2,User password\n"
      "$C045,x,$50,0,32,0,$330,0,0,0,0,0,-1,Developer password\n";
  struct Case {
    uint16_t read, write;
    std::string values;
  };
  // The masks stand for user, service and developer. The access field $303 of the user password
  // shares a bit with read mask 1 but none with 4 or 0x10, and $330 of the developer password only
  // with 0x10. So the service level exports neither, while 49184 is written at each level.
  const Case cases[] = {
      {0x0001, 0x0002, "49184\r\n7\r\n49219\r\nu-pass\r\n"},
      {0x0004, 0x0008, "49184\r\n7\r\n"},
      {0x0010, 0x0020, "49184\r\n7\r\n49221\r\nd-pass\r\n"},
  };
  for (const Case& c : cases) {
    LoadedDescription d(DescriptionText(records), TParameterFactory::ftFileValues, c.read, c.write);
    d.Parameter(0xC020).SetWord(7);
    d.Parameter(0xC043).SetText("u-pass");
    d.Parameter(0xC045).SetText("d-pass");
    EXPECT_EQ(WrittenValues(*d.factory), "TParameterFactory\r\n2\r\nTEST04.INI\r\n" + c.values)
        << c.read;
  }
}

TEST(ValueBlock, ReadingSetsTheValuesByNodeType) {
  Offline d;
  // The text starts at the version, as the class name line has been read by then. The comma in
  // "abc, def" belongs to the value. The line that is no number raises no error, and it is
  // consumed together with the line after it: just the four closing texts remain.
  TConfigReader file = ConfigLines(
      "2\nTEST04.INI\n32784\n65535\n32785\n-2\n32786\nabc, def\n32787\n7\n"
      "not a number\n65535\nt7\nt3\nt4\nt5\n");
  EXPECT_EQ(d.factory->ReadValues(file, nullptr, TParameterFactory::WriteMask::Apply), 0);
  EXPECT_EQ(d.Parameter(0x8010).GetWord(), 65535);
  EXPECT_EQ(d.Parameter(0x8011).GetSigned(), -2);
  EXPECT_EQ(d.Parameter(0x8012).GetText(), "abc, def");
  EXPECT_EQ(d.Parameter(0x8013).GetBits(), 7);
  EXPECT_EQ(file.RemainingLines(), 4);  // the closing texts stay unread
}

TEST(ValueBlock, ReadingErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The four letters at the end fill the place of the closing texts; without them the id and value
  // under test would be taken for closing texts themselves. 32788 is the status 0x8014, 33811 the
  // constant 0x8413, and 4660 (0x1234) is not in the description at all.
  const Case cases[] = {
      {"3\n32784\n1\n", "File version is not supported"},
      {"2\n32788\n5\na\nb\nc\nd\n", "Unknown node type"},
      {"2\n33811\n5\na\nb\nc\nd\n", "Wrong node type"},
      {"2\n4660\n5\na\nb\nc\nd\n", "Wrong token id"},
      {"2\n32784\nx\na\nb\nc\nd\n", "'x' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    Offline d;
    TConfigReader file = ConfigLines(c.text);
    EXPECT_EQ(ErrorOf([&] {
                d.factory->ReadValues(file, nullptr, TParameterFactory::WriteMask::Ignore);
              }),
              c.message)
        << c.text;
  }
}

TEST(ValueBlock, AVersionOneBlockRefuses0x8019EvenWithAHandler) {
  Offline d;
  bool called = false;
  // 32793 is 0x8019, which the description does not contain, so only the handler can accept it.
  // The handler has to read the value line itself, or that line would be taken for the next id.
  const TParameterFactory::TokenHandler handler = [&](uint16_t, TConfigReader& lines,
                                                      TParameterFactory&) {
    called = true;
    lines.NextLine();
  };
  TConfigReader v1 = ConfigLines("1\n32793\n5\n");
  EXPECT_EQ(
      ErrorOf([&] { d.factory->ReadValues(v1, handler, TParameterFactory::WriteMask::Ignore); }),
      "Wrong token id");
  EXPECT_FALSE(called);
  TConfigReader v2 = ConfigLines("2\n32793\n5\na\nb\nc\nd\n");
  d.factory->ReadValues(v2, handler, TParameterFactory::WriteMask::Ignore);
  EXPECT_TRUE(called);
}

// The four texts that close a file are no values, even when one reads as a
// number that is a parameter id.
TEST(ValueBlock, TheClosingTextsAreNeverTakenForIds) {
  Offline d;
  // After the version and the pair 32784, 5 exactly four lines are left. The second 32784 and its
  // 9 are therefore closing texts, and the value stays 5. Position decides, not content, as the
  // all-numeric text below confirms.
  TConfigReader file = ConfigLines(
      "2\n32784\n5\n32784\n9\n"
      "R1.3\n"
      "32784\n");
  d.factory->ReadValues(file, nullptr, TParameterFactory::WriteMask::Ignore);
  EXPECT_EQ(d.Parameter(0x8010).GetWord(), 5);
  TConfigReader numeric = ConfigLines("2\n32784\n5\n32784\n9\n1234\n7\n");
  d.factory->ReadValues(numeric, nullptr, TParameterFactory::WriteMask::Ignore);
  EXPECT_EQ(d.Parameter(0x8010).GetWord(), 5);
}

TEST(ValueBlock, IdTranslationMapsOneDriveOntoAnother) {
  Offline d;
  // The class bits are exchanged and the rest is kept: 0x8412 & 0xFC00 is 0x8400, so it becomes
  // 0x8000 | 0x0012. 0xC001 belongs to another class and passes unchanged.
  d.factory->SetIdTranslation(0x8400, 0x8000, 0xFC00);
  EXPECT_EQ(d.factory->TranslateId(0x8412), 0x8012);
  EXPECT_EQ(d.factory->TranslateId(0xC001), 0xC001);
  d.factory->SetIdTranslation(0x8000, 0x8400, 0xFC00);
  // 32786 is the text 0x8012, but it is translated to the word 0x8412 before the value is
  // interpreted, so "moved" fails as a number.
  TConfigReader file = ConfigLines("2\n32786\nmoved\na\nb\nc\nd\n");
  EXPECT_THROW(d.factory->ReadValues(file, nullptr, TParameterFactory::WriteMask::Ignore),
               rtl::Exception);
  d.factory->SetIdTranslation(0x8400, 0x8000, 0xFC00);
  // 33808 is 0x8410, which the description does not have; only the translation to 0x8010 makes the
  // line readable.
  TConfigReader back = ConfigLines("2\n33808\n17\na\nb\nc\nd\n");
  d.factory->ReadValues(back, nullptr, TParameterFactory::WriteMask::Ignore);
  EXPECT_EQ(d.Parameter(0x8010).GetWord(), 17);
}

// An import at the user level must not write what only the developer may.
TEST(ValueBlock, ImportPassesOverValuesTheLevelMayNotWrite) {
  Offline d;
  // The forbidden 49184 (0xC020) comes first on purpose: its value line must be consumed as well,
  // or 32784 would not be recognised as the next id.
  TConfigReader file = ConfigLines("2\n49184\n9\n32784\n4\na\nb\nc\nd\n");
  EXPECT_EQ(d.factory->ReadValues(file, nullptr, TParameterFactory::WriteMask::Apply), 1);
  EXPECT_EQ(d.Parameter(0xC020).GetWord(), 0);
  EXPECT_EQ(d.Parameter(0x8010).GetWord(), 4);
}

// The id ends at the first comma, so a text with commas needs no quoting. A status gives an empty
// value, as it does in the value block.
TEST(CopyAndPaste, ValueLinesByNodeType) {
  Offline d;
  d.Parameter(0x8011).SetSigned(-7);
  d.Parameter(0x8012).SetText("x,y");
  EXPECT_EQ(d.factory->ValueLine(d.Parameter(0x8010)), "32784,0");
  EXPECT_EQ(d.factory->ValueLine(d.Parameter(0x8011)), "32785,-7");
  EXPECT_EQ(d.factory->ValueLine(d.Parameter(0x8012)), "32786,x,y");
  EXPECT_EQ(d.factory->ValueLine(d.Parameter(0x8014)), "32788,");
}

TEST(CopyAndPaste, AFolderCopiesItsSaveableValuesWithItsSubfolders) {
  // The number before the name is the index of the next sibling, or -1 for none. Folder points to
  // record 5, so records 1 to 4 lie inside it and Outside does not. The folders have no line of
  // their own here, and id 5 is left out as not saveable.
  LoadedDescription d(DescriptionText("1,x,0,0,16,0,$43,0,0,0,0,0,5,Folder\n"
                                      "2,x,$2,0,16,0,$303,0,0,0,0,0,2,A\n"
                                      "3,x,0,0,16,0,$43,0,0,0,0,0,4,Sub\n"
                                      "4,x,$4,0,16,0,$303,0,0,0,0,0,-1,B\n"
                                      "5,x,$6,0,16,0,$103,0,0,0,0,0,-1,Not saveable\n"
                                      "6,x,$8,0,16,0,$303,0,0,0,0,0,-1,Outside\n"),
                      TParameterFactory::ftFileValues);
  rtl::StringList lines;
  d.factory->CopyFolderToStrings(*d.factory->GetParameter(1), lines);
  EXPECT_EQ(lines, (rtl::StringList{"2,0", "4,0"}));
}

TEST(CopyAndPaste, PastingASelectionAppliesTheBitsOfItsChoiceOnly) {
  struct Case {
    std::string line;
    uint16_t selector;
  };
  // The selector starts at 0x0003. Choosing Mode two gives (0x0003 | 0x0004) & ~0x0001 = 0x0006.
  // The third Mode record is a sibling of the selection and not one of its choices, so its 0x0100
  // must not appear. For the options each bit of the pasted number stands for one choice.
  const Case cases[] = {
      {"49154,2", 0x0006},  // Mode two: set 0x0004, clear 0x0001
      {"49154,3", 0x0003},  // no choice of its own holds 3: the selector stays
      {"49168,1", 0x0013},  // option 1 set (0x0010), option 2 clear (0x0080)
      {"49168,2", 0x0043},  // option 1 clear (0x0020 none), option 2 set 0x0040
  };
  for (const Case& c : cases) {
    Offline d;
    d.Parameter(0xC001).SetWord(0x0003);
    EXPECT_EQ(d.factory->PasteStrings(rtl::StringList{c.line}), 0);
    EXPECT_EQ(d.Parameter(0xC001).GetWord(), c.selector) << c.line;
  }
}

TEST(CopyAndPaste, PasteTranslatesAndPassesOverWhatTheLevelMayNotWrite) {
  Offline d;
  d.factory->SetIdTranslation(0x8000, 0x8400, 0xFC00);
  // 32786 (0x8012) is translated to 0x8412. 49184 is refused by the level and makes up the
  // returned 1. The unknown id 4660 is dropped without an error and is not counted, whereas
  // ReadValues raises for it.
  EXPECT_EQ(d.factory->PasteStrings(rtl::StringList{"32786,8", "49184,5", "4660,1"}), 1);
  EXPECT_EQ(d.Parameter(0x8412).GetWord(), 8);
  EXPECT_EQ(d.Parameter(0xC020).GetWord(), 0);
}

}  // namespace
}  // namespace dalu::parameters::test
