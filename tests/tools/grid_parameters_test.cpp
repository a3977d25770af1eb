/*
 * Pins down the behaviour of one grid row, then of the list that holds such rows, and last of the
 * text block the list is stored in. A row takes typed text for its address and type code and is
 * valid when it has both. The list reaches its rows by index and reports edits through OnChange.
 * The storage tests write a block to a file, load it and compare the rows, their validity and how
 * far the reader got.
 */
#include "tools/grid_parameters.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tests/support/test_env.h"
#include "tools/tool_errors.h"

namespace dalu::tools {
namespace {

// The type is valid from the start because HX is the default, so it is the missing address that
// makes a new row invalid.
TEST(ParameterField, ANewFieldIsHexWithoutAddressAndNotValid) {
  const TParameterField field;
  EXPECT_EQ(field.GetTypeCode(), "HX");
  EXPECT_EQ(field.GetAddressText(), "");
  EXPECT_EQ(field.Access(), ' ');
  EXPECT_EQ(field.Name(), "");
  EXPECT_TRUE(field.TypeValid());
  EXPECT_FALSE(field.IsValid());
}

// The colon is optional and short input is filled with zeros on the left: fd80 becomes 0000:FD80.
// More than one colon is refused. The address is a signed 32-bit number, so FFFF:FFFE reads back
// as -2.
TEST(ParameterField, AddressTexts) {
  struct Case {
    const char* typed;
    bool valid;
    std::int32_t address;
    const char* shown;
  };
  const Case cases[] = {
      {"0020:1234", true, 0x00201234, "0020:1234"},
      {"201234", true, 0x00201234, "0020:1234"},
      {"fd80", true, 0xFD80, "0000:FD80"},
      {"FFFF:FFFE", true, -2, "FFFF:FFFE"},
      {"xyz", false, 0, ""},
      {"", false, 0, ""},
      {"00:20:12", false, 0, ""},
      {"1:0000:0000", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TParameterField field;
    field.SetAddressText(c.typed);
    EXPECT_EQ(field.AddressValid(), c.valid);
    EXPECT_EQ(field.Address(), c.address);
    EXPECT_EQ(field.GetAddressText(), c.shown);
  }
}

TEST(ParameterField, ABadAddressTextKeepsTheAddressThereWas) {
  TParameterField field;
  field.SetAddressText("0020:1234");
  field.SetAddressText("xyz");
  EXPECT_EQ(field.GetAddressText(), "0020:1234");
  EXPECT_TRUE(field.IsValid());
}

TEST(ParameterField, TypeCodes) {
  struct Case {
    const char* typed;
    const char* code;
  };
  // Case does not matter and the first two characters decide, so uint gives UI. A single letter or
  // an unknown pair leaves the row without a type.
  const Case cases[] = {{"fp", "FP"}, {"FX", "FX"}, {"uint", "UI"}, {"Si", "SI"}, {"bn", "BN"},
                        {"hx", "HX"}, {"ZZ", ""},   {"H", ""},       {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TParameterField field;
    // A good address comes first so that IsValid depends on the type alone.
    field.SetAddressText("100");
    field.SetTypeCode(c.typed);
    EXPECT_EQ(field.GetTypeCode(), c.code);
    EXPECT_EQ(field.IsValid(), *c.code != '\0');
  }
}

TEST(ParameterField, ARowWithoutTypeTakesAndShowsNothing) {
  TParameterField field;
  field.SetAddressText("100");
  field.SetTypeCode("ZZ");
  // The 7 is a marker: refused text must leave the caller's number untouched, whereas ValueToText
  // below empties the caller's string.
  std::int32_t value = 7;
  EXPECT_EQ(field.TextToValue("12", value), TInputResult::NotANumber);
  EXPECT_EQ(value, 7);
  std::string text = "old";
  EXPECT_EQ(field.ValueToText(12, text), TShowResult::OutOfRange);
  EXPECT_EQ(text, "");
  field.SetTypeCode("UI");
  EXPECT_EQ(field.TextToValue("12", value), TInputResult::Accepted);
  EXPECT_EQ(value, 12);
}

class ParameterListTest : public testing::Test {
protected:
  // Rows "first" at 0020:1234 (UI, R) and "second" (no address).
  void SetUp() override {
    list.Insert(0, std::make_unique<TParameterField>());
    list.Insert(1, std::make_unique<TParameterField>());
    list.SetName(0, "first");
    list.SetAddressText(0, "0020:1234");
    list.SetTypeCode(0, "ui");
    list.SetAccess(0, 'r');
    list.SetName(1, "second");
    // Set last, so that the edits made while building the rows are not recorded.
    list.OnChange = [this](int index) { changes.push_back(index); };
  }

  std::filesystem::path path = dalu::test::ProgramDir() / "rows.grd";
  TParameterList list;
  std::vector<int> changes;
};

TEST_F(ParameterListTest, IndexesOutsideTheListRaise) {
  // With two rows, the flag of CheckIndex decides about index 2: true admits the place after the
  // last row, as an insertion needs, false does not. Insert and the target of Move use the wider
  // range and fail from 3 on.
  const std::function<void()> calls[] = {
      [&] { list.CheckIndex(2, false); },
      [&] { list.CheckIndex(3, true); },
      [&] { list.CheckIndex(-1, true); },
      [&] { list.Insert(3, std::make_unique<TParameterField>()); },
      [&] { list.Delete(2); },
      [&] { list.Move(2, 0); },
      [&] { list.Move(0, 3); },
      [&] { list.CopyField(0, 2); },
      [&] { list.CopyField(-1, 0); },
      [&] { list.SetName(2, "x"); },
      [&] { list.SetAccess(-1, 'R'); },
      [&] { list.SetSkip(2, true); },
      [&] { list.GetName(2); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const EParHandler& error) {
      EXPECT_STREQ(error.what(), "parameter index out of bounds");
    }
  }
  list.CheckIndex(2, true);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(ParameterListTest, AccessIsStoredInUpperCase) {
  EXPECT_EQ(list.GetAccess(0), 'R');
  list.SetAccess(1, 'w');
  EXPECT_EQ(list.GetAccess(1), 'W');
}

TEST_F(ParameterListTest, TheChangeEventFiresForValidRowsOnly) {
  list.SetAddressText(1, "xyz");
  list.SetTypeCode(1, "SI");
  EXPECT_TRUE(changes.empty());
  list.SetAddressText(1, "4000");
  list.SetTypeCode(0, "HX");
  // ZZ takes the type away, so the row is no longer valid; this edit and the rename after it add
  // no entry.
  list.SetTypeCode(0, "ZZ");
  list.SetName(0, "renamed");
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

TEST_F(ParameterListTest, CopyFieldGoesTwoBytesFurther) {
  // Row 1 began with HX, a blank access and no address, so type, access and address validity must
  // all come from the copy. The address becomes 0x00201234 + 2 = 0x00201236.
  list.CopyField(0, 1);
  EXPECT_EQ(list.GetName(1), "first");
  EXPECT_EQ(list.GetAddress(1), 0x00201236);
  EXPECT_EQ(list.GetAddressText(1), "0020:1236");
  EXPECT_EQ(list.GetTypeCode(1), "UI");
  EXPECT_EQ(list.GetAccess(1), 'R');
  EXPECT_TRUE(list.IsValid(1));
  // Each row has a type object of its own.
  list.SetTypeCode(0, "ZZ");
  std::string text;
  EXPECT_EQ(list.ValueToText(65535, 1, text), TShowResult::Shown);
  EXPECT_EQ(text, "65535");

  // FFFF:FFFE is -2, so two bytes further is 0: the address wraps round and is still shown. Source
  // and target may be the same row.
  list.SetAddressText(0, "FFFF:FFFE");
  list.CopyField(0, 0);
  EXPECT_EQ(list.GetAddressText(0), "0000:0000");
}

TEST_F(ParameterListTest, MoveTakesARowToAnotherPlace) {
  list.Insert(2, std::make_unique<TParameterField>());
  list.SetName(2, "third");
  // The target is counted before the row is taken out, so 3 means behind the last of three rows:
  // first, second, third becomes second, third, first.
  list.Move(0, 3);
  EXPECT_EQ(list.GetName(0), "second");
  EXPECT_EQ(list.GetName(2), "first");
  list.Move(2, 0);
  EXPECT_EQ(list.GetName(0), "first");
  EXPECT_EQ(list.GetName(2), "third");
  list.Delete(1);
  EXPECT_EQ(list.GetName(1), "third");
}

TEST_F(ParameterListTest, SavedBlockIsSixLinesARow) {
  rtl::TextFileWriter file(path);
  list.SaveToText(file);
  file.Close();
  // Class name, version and row count lead the block. A row then gives its name, address, type
  // code, access and two flags, for the address and for the type. The address is decimal:
  // 0x00201234 is written as 2101812.
  EXPECT_EQ(dalu::test::ReadFile(path),
            "TParameterList\r\n1\r\n2\r\n"
            "first\r\n2101812\r\nUI\r\nR\r\nTrue\r\nTrue\r\n"
            "second\r\n0\r\nHX\r\n \r\nFalse\r\nTrue\r\n");
}

TEST_F(ParameterListTest, LoadedBlocks) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> names;  // of the rows afterwards
    const char* nextLine;            // the line after what was read
  };
  const Case cases[] = {
      {"replaces the rows", "TParameterList\n1\n1\nloaded\n-2\nfx\nW\nTrue\nTrue\nnext\n", {"loaded"}, "next"},
      {"count 0 keeps them", "TParameterList\n1\n0\nnext\n", {"first", "second"}, "next"},
      {"another class", "TVariableList\n1\n1\n", {"first", "second"}, "1"},
      {"another version", "TParameterList\n2\n1\n", {"first", "second"}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    dalu::test::WriteFile(path, c.text);
    TParameterList loaded;
    loaded.Insert(0, std::make_unique<TParameterField>());
    loaded.Insert(1, std::make_unique<TParameterField>());
    loaded.SetName(0, "first");
    loaded.SetName(1, "second");
    rtl::TextFileReader file(path);
    loaded.LoadFromText(file);
    std::vector<std::string> names;
    for (int i = 0; i < loaded.Count(); ++i) names.push_back(loaded.GetName(i));
    EXPECT_EQ(names, c.names);
    // The line left over shows how far the loader read. With version 2 it stops after the second
    // line, so the count is still there; with count 0 it has taken the whole header.
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, c.nextLine);
  }
}

TEST_F(ParameterListTest, LoadedFields) {
  struct Case {
    const char* what;
    const char* lines;  // the six lines of one field
    const char* code;
    char access;
    bool valid;
  };
  // A True type flag does not help an unknown code, and a False one removes a known code; either
  // way the code ends up empty.
  const Case cases[] = {
      {"valid", "n\n2101812\nFP\nR\nTrue\nTrue\n", "FP", 'R', true},
      {"address not valid", "n\n2101812\nFP\nR\nFalse\nTrue\n", "FP", 'R', false},
      {"unknown code with True", "n\n2101812\nQQ\nR\nTrue\nTrue\n", "", 'R', false},
      {"known code with False", "n\n2101812\nSI\nR\nTrue\nFalse\n", "", 'R', false},
      {"an empty access line is blank", "n\n2101812\nHX\n\nTrue\nTrue\n", "HX", ' ', true},
      {"the first character of the access line", "n\n2101812\nHX\nWrite\nTrue\nTrue\n", "HX", 'W', true},
      {"only True is true", "n\n2101812\nHX\nR\ntrue\nTrue\n", "HX", 'R', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dalu::test::WriteFile(path, std::string("TParameterList\n1\n1\n") + c.lines);
    TParameterList loaded;
    rtl::TextFileReader file(path);
    loaded.LoadFromText(file);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetAddress(0), 2101812);
    EXPECT_EQ(loaded.GetTypeCode(0), c.code);
    EXPECT_EQ(loaded.GetAccess(0), c.access);
    EXPECT_EQ(loaded.IsValid(0), c.valid);
    std::string text;
    // Showing a value depends on the type only: the row with the False address flag still
    // converts.
    EXPECT_EQ(loaded.ValueToText(1, 0, text) == TShowResult::Shown, *c.code != '\0');
  }
}

TEST_F(ParameterListTest, ABadAddressLineRaisesAndKeepsTheRows) {
  for (const char* bad : {"12x\n", "\n", ""}) {
    SCOPED_TRACE(bad);
    // The first row is complete and the second breaks off at its address: a stray letter, an empty
    // line or the end of the file. The old rows must survive although one new row was readable, so
    // a failed load may not replace them halfway.
    dalu::test::WriteFile(path, std::string("TParameterList\n1\n2\na\n10\nHX\nR\nTrue\nTrue\nb\n") + bad);
    rtl::TextFileReader file(path);
    EXPECT_THROW(list.LoadFromText(file), rtl::EConvertError);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetName(0), "first");
  }
}

TEST_F(ParameterListTest, SaveAndLoadGiveTheSameBlock) {
  list.SetTypeCode(1, "ZZ");
  list.SetAccess(1, 'W');
  list.SetName(1, std::string(300, 'n'));
  rtl::TextFileWriter out(path);
  list.SaveToText(out);
  out.Close();
  const std::string saved = dalu::test::ReadFile(path);
  TParameterList loaded;
  {
    rtl::TextFileReader in(path);
    loaded.LoadFromText(in);
  }
  rtl::TextFileWriter again(path);
  loaded.SaveToText(again);
  again.Close();
  // Equal blocks and a loaded name of 255 characters mean that the 300 characters were already cut
  // when the block was first saved.
  EXPECT_EQ(dalu::test::ReadFile(path), saved);
  EXPECT_EQ(loaded.GetName(1).size(), 255u);
}

}  // namespace
}  // namespace dalu::tools
