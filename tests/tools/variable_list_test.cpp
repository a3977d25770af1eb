/*
 * Checks the list of variables: its text format, index checks and scale rules, and the function
 * that classifies address texts. A file starts with a name line, a version line and a count,
 * followed by the variables; loading either replaces the whole list or leaves it as it was.
 * ThreeVariables supplies the common data: index 0 is a word, 1 a bit and 2 a parameter.
 */
#include "tools/variable_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tests/support/test_env.h"
#include "tools/tool_errors.h"

namespace dalu::tools {
namespace {

using enum TVariableKind;

std::filesystem::path FilePath() { return dalu::test::ProgramDir() / "vars.ova"; }

// A word, a bit and a parameter, as the box makes them.
TVariableList ThreeVariables() {
  TVariableList list;
  // The values run: name, address, type, unit, scale text, bit text, scale, kind, value. Texts and
  // their numbers are both given, as "0.5" and 0.5.
  list.Insert(0, {"Position", "1f40", "SI", "mm", "0.5", "", 0.5, MemoryWord, 0x1F40});
  list.Insert(1, {"Ready", "FD80.3", "BIT", "", "1", "3", 1.0, MemoryBit, 0xFD80});
  list.Insert(2, {"Velocity", "#C043", "UI", "m/s", "2", "", 2.0, Parameter, 0xC043});
  return list;
}

void Save(const TVariableList& list) {
  rtl::TextFileWriter file(FilePath());
  list.SaveToText(file);
  file.Close();
}

void Load(TVariableList& list, const std::string& text) {
  dalu::test::WriteFile(FilePath(), text);
  rtl::TextFileReader file(FilePath());
  list.LoadFromText(file);
}

// Returns an empty string when nothing is thrown, which is how a file that is passed over shows.
std::string ErrorOfLoad(TVariableList& list, const std::string& text) {
  try {
    Load(list, text);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

TEST(VariableList, FileHoldsEightLinesAVariableAndSixForAParameter) {
  Save(ThreeVariables());
  // A memory variable writes name, address, kind, decimal value, type, unit, scale and bit. A
  // parameter stops after the type and one empty line, so its m/s and 2 are not in the file.
  EXPECT_EQ(dalu::test::ReadFile(FilePath()),
            "TVariableList\r\n1\r\n3\r\n"
            "Position\r\n1f40\r\n1\r\n8000\r\nSI\r\nmm\r\n0.5\r\n\r\n"
            "Ready\r\nFD80.3\r\n2\r\n64896\r\nBIT\r\n\r\n1\r\n3\r\n"
            "Velocity\r\n#C043\r\n3\r\n49219\r\nUI\r\n\r\n");
}

TEST(VariableList, ReloadsWhatWasSavedButAParametersUnitAndScale) {
  Save(ThreeVariables());
  TVariableList loaded;
  rtl::TextFileReader file(FilePath());
  loaded.LoadFromText(file);
  ASSERT_EQ(loaded.Count(), 3);
  const TVariableList saved = ThreeVariables();
  EXPECT_EQ(loaded.Field(0), saved.Field(0));
  EXPECT_EQ(loaded.Field(1), saved.Field(1));
  TVariableField parameter = saved.Field(2);
  // These were not written, so loading leaves them as in a new field.
  parameter.unitText.clear();
  parameter.scaleText.clear();
  parameter.scale = 0.0;
  EXPECT_EQ(loaded.Field(2), parameter);
}

TEST(VariableList, BlockInsideALargerFileLeavesTheRestToRead) {
  // The variable's eight lines end with x as its bit text; reading one line more or fewer would
  // miss the next block.
  dalu::test::WriteFile(FilePath(), "TVariableList\n1\n1\nA\n1F40\n1\n8000\nUI\nV\n\nx\nnext block\n");
  rtl::TextFileReader file(FilePath());
  TVariableList list;
  list.LoadFromText(file);
  EXPECT_EQ(list.Name(0), "A");
  EXPECT_EQ(list.Scale(0), 0.0);  // an empty scale text keeps the new field's scale
  std::string line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "next block");
}

TEST(VariableList, EmptyKindAndValueLinesKeepZero) {
  TVariableList list;
  // An empty kind or value line is allowed, while a text such as x is an error in the cases
  // further down.
  Load(list, "TVariableList\n1\n1\nA\n\n\n\nUI\n\n\n\n");
  EXPECT_EQ(list.Kind(0), None);
  EXPECT_EQ(list.Value(0), 0);
}

TEST(VariableList, CountZeroEmptiesTheList) {
  TVariableList list = ThreeVariables();
  Load(list, "TVariableList\n1\n0\n");
  EXPECT_EQ(list.Count(), 0);
}

TEST(VariableList, AFileThatIsWrongOrBrokenLeavesTheListAsItWas) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A count that is negative or larger than the data makes an invalid file; a text that is no
  // number is quoted in the error instead.
  const Case cases[] = {
      {"TVariablelist\n1\n0\n", "Invalid file"},
      {"", "Invalid file"},
      {"TVariableList\n2\n0\n", ""},  // another version: passed over
      {"TVariableList\n1\n2\nA\n1F40\n1\n8000\nUI\n\n\n\n", "Invalid file"},  // one variable short
      {"TVariableList\n1\n1\nA\n1F40\n1\n8000\nUI\n", "Invalid file"},        // ends inside it
      {"TVariableList\n1\n-1\n", "Invalid file"},
      {"TVariableList\n1\nthree\n", "'three' is not a valid integer value"},
      {"TVariableList\n1\n1\nA\n1F40\nx\n8000\nUI\n\n\n\n", "'x' is not a valid integer value"},
      {"TVariableList\n1\n1\nA\n1F40\n1\n8000\nUI\n\nabc\n\n", "'abc' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh list. An error can come late, as abc does on the seventh line of its
    // variable, and what was read before it must not show in the list.
    TVariableList list = ThreeVariables();
    EXPECT_EQ(ErrorOfLoad(list, c.text), c.error) << c.text;
    ASSERT_EQ(list.Count(), 3) << c.text;
    EXPECT_EQ(list.Field(2), ThreeVariables().Field(2)) << c.text;
  }
}

TEST(VariableList, AnotherVersionIsPassedOverAfterItsSecondLine) {
  dalu::test::WriteFile(FilePath(), "TVariableList\n2\n7\n");
  rtl::TextFileReader file(FilePath());
  TVariableList list;
  list.LoadFromText(file);
  std::string line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "7");
}

TEST(VariableList, ScaleTexts) {
  forms::ScriptedPrompts prompts;
  TVariableList list = ThreeVariables();
  // An empty text means 1 and is stored as "1". A refused text beeps, returns false and keeps the
  // former text and number.
  EXPECT_TRUE(list.SetScaleText(0, ""));
  EXPECT_EQ(list.Scale(0), 1.0);
  EXPECT_EQ(list.ScaleText(0), "1");
  EXPECT_TRUE(list.SetScaleText(0, "2.5E-1"));
  EXPECT_EQ(list.Scale(0), 0.25);
  EXPECT_EQ(list.ScaleText(0), "2.5E-1");
  EXPECT_TRUE(prompts.Beeps().empty());
  EXPECT_FALSE(list.SetScaleText(0, "abc"));
  EXPECT_FALSE(list.SetScaleText(0, "FalseValue"));
  EXPECT_EQ(list.Scale(0), 0.25);
  EXPECT_EQ(list.ScaleText(0), "2.5E-1");
  EXPECT_EQ(prompts.Beeps().size(), 2u);
  // Sets the number alone: the text still says 1.
  list.SetScale(1, 4.0);
  EXPECT_EQ(list.Scale(1), 4.0);
  EXPECT_EQ(list.ScaleText(1), "1");
  // An index past the end beeps here, where SetName throws.
  list.SetScale(3, 4.0);
  EXPECT_EQ(prompts.Beeps().size(), 3u);
}

TEST(VariableList, IndicesAreChecked) {
  TVariableList list = ThreeVariables();
  // Index 3 is the end of a list of three: a place to insert, but not a variable.
  EXPECT_NO_THROW(list.CheckIndex(3, true));
  for (const auto& [index, allowEnd] : {std::pair{3, false}, {-1, true}, {4, true}}) {
    try {
      list.CheckIndex(index, allowEnd);
      ADD_FAILURE() << index;
    } catch (const EParHandler& error) {
      EXPECT_STREQ(error.what(), "parameter index out of bounds");
    }
  }
  EXPECT_THROW(list.Insert(5), EParHandler);
  EXPECT_THROW(list.Delete(3), EParHandler);
  EXPECT_THROW(list.SetName(-1, "x"), EParHandler);
  EXPECT_THROW(list.Name(3), EParHandler);
  // Appends an empty variable and removes the first, so the bit moves to 0 and the new one ends up
  // at 2.
  list.Insert(3);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Name(0), "Ready");
  EXPECT_EQ(list.Field(2), TVariableField{});
}

TEST(VariableList, AddressBitNumberAndLongTexts) {
  TVariableList list = ThreeVariables();
  list.Insert(3);
  // A question, not an access: indices outside the list give false instead of an exception. Index
  // 3 exists but has no address yet.
  EXPECT_TRUE(list.HasAddress(0));
  EXPECT_FALSE(list.HasAddress(3));
  EXPECT_FALSE(list.HasAddress(4));
  EXPECT_FALSE(list.HasAddress(-1));
  EXPECT_EQ(list.BitNumber(1), 3);
  EXPECT_EQ(list.BitNumber(0), 0);
  list.SetBitText(0, "7");
  EXPECT_EQ(list.BitNumber(0), 0);  // a word has no bit
  list.SetName(3, std::string(300, 'n'));
  EXPECT_EQ(list.Name(3), std::string(255, 'n'));
}

struct AddressCase {
  const char* text;
  TVariableKind kind;
  std::size_t digits;
};

TEST(CheckAddressText, Syntax) {
  // The limits show in pairs: 8 hex digits pass and 9 fail, bit 15 passes and 16 fails. A bit may
  // have two decimal digits, so 03 passes and 123 fails. The digits column counts the hex digits
  // before the dot; it is 1 for both parameters.
  const AddressCase cases[] = {
      {"1F40", MemoryWord, 4},       {"1f40", MemoryWord, 4},       {"FD80.3", MemoryBit, 4},
      {"#C043", Parameter, 1},       {"#c", Parameter, 1},          {"FD80.16", Invalid, 0},
      {"FD80.15", MemoryBit, 4},     {"FD80.03", MemoryBit, 4},     {"123456789", Invalid, 0},
      {"12345678", MemoryWord, 8},   {".3", Invalid, 0},            {"#", Invalid, 0},
      {"#12345", Invalid, 0},        {"#12G", Invalid, 0},          {"12345678.15", MemoryBit, 8},
      {"123456789.1", Invalid, 0},   {"1.2.3", Invalid, 0},         {"", Invalid, 0},
      {"FD80.", Invalid, 0},         {"FD80.123", Invalid, 0},      {"FD80.A", Invalid, 0},
      {"XYZ", Invalid, 0},           {"1F 40", Invalid, 0},         {"-1F40", Invalid, 0},
  };
  for (const AddressCase& c : cases) {
    const TAddressCheck check = CheckAddressText(c.text);
    EXPECT_EQ(check.kind, c.kind) << '"' << c.text << '"';
    if (c.kind != Invalid) {
      EXPECT_EQ(check.digits, c.digits) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace dalu::tools
