/*
 * Drives a TVarBoxModel without a window: texts go in by column and row, as the grid hands them
 * over, and the tests read back the stored variable, the displayed text and the number of beeps.
 * The address decides the kind of a variable, and the kind rules what the other cells accept or
 * show. Tests that resolve parameter ids set services with a description first. Rows count from 1
 * and variable indices from 0, so row 2 is index 1, which is also how LastEditedRow counts.
 */
#include "tools/var_box_model.h"

#include <gtest/gtest.h>

#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "tests/tools/described_controller.h"
#include "tools/tool_errors.h"

namespace dalu::tools {
namespace {

using enum TVariableKind;

// Starts at 1 because column 0 is the grid's fixed column.
enum Column { kName = 1, kAddress = 2, kType = 3, kUnit = 4, kScale = 5 };

class VarBoxCells : public testing::Test {
protected:
  // Row 1 is the first variable.
  void Type(int col, const std::string& text, int row = 1) { model.SetCellText(text, col, row); }
  const TVariableField& Variable(int index = 0) const { return model.Variables().Field(index); }
  std::size_t Beeps() const { return prompts.Beeps().size(); }

  // Declared before the model, so it is in place when the model is built and outlives it.
  forms::ScriptedPrompts prompts;
  test::DescribedController controller;
  TVarBoxModel model;
};

TEST_F(VarBoxCells, ANewBoxHoldsOneEmptyVariableThatCannotBeRemoved) {
  ASSERT_EQ(model.Variables().Count(), 1);
  EXPECT_EQ(Variable(), TVariableField{});
  EXPECT_FALSE(model.CanDelete());
  EXPECT_EQ(model.LastEditedRow(), 0);
}

TEST_F(VarBoxCells, HeadersAndCellTexts) {
  EXPECT_EQ(model.HeaderText(kName), (TCellText{"Name", 'L'}));
  EXPECT_EQ(model.HeaderText(kAddress), (TCellText{"Address", 'R'}));
  EXPECT_EQ(model.HeaderText(kType), (TCellText{"Type", 'L'}));
  EXPECT_EQ(model.HeaderText(kUnit), (TCellText{"Unit", 'C'}));
  EXPECT_EQ(model.HeaderText(kScale), (TCellText{"Scale", 'C'}));
  // One past the last column gives an empty cell, not an exception; so do the header row and a row
  // without a variable.
  EXPECT_EQ(model.HeaderText(6), TCellText{});
  Type(kName, "Position");
  Type(kAddress, "1f40");
  Type(kUnit, "mm");
  Type(kScale, "0.5");
  EXPECT_EQ(model.CellText(kName, 1), (TCellText{"Position", 'L'}));
  EXPECT_EQ(model.CellText(kAddress, 1), (TCellText{"1F40", 'R'}));
  EXPECT_EQ(model.CellText(kUnit, 1), (TCellText{"mm", 'C'}));
  EXPECT_EQ(model.CellText(kScale, 1), (TCellText{"0.5", 'C'}));
  EXPECT_EQ(model.CellText(kName, 2), TCellText{});
  EXPECT_EQ(model.CellText(kName, 0), TCellText{});
}

TEST_F(VarBoxCells, AMemoryWordAndItsBit) {
  model.InsertVariable(1);
  Type(kAddress, "1F41", 2);
  EXPECT_EQ(model.Variables().Kind(1), MemoryWord);
  EXPECT_EQ(model.Variables().Value(1), 0x1F41);
  EXPECT_EQ(model.LastEditedRow(), 1);
  // The text is split at the dot: 0xFD80 becomes the value, 3 the bit text, and the type turns to
  // BIT without being typed.
  Type(kAddress, "FD80.3");
  EXPECT_EQ(Variable().kind, MemoryBit);
  EXPECT_EQ(Variable().value, 0xFD80);
  EXPECT_EQ(Variable().bitText, "3");
  EXPECT_EQ(Variable().typeText, "BIT");
  EXPECT_EQ(model.LastEditedRow(), 0);
  Type(kType, "SI");  // a bit keeps its type
  EXPECT_EQ(Variable().typeText, "BIT");
  // Back to a word: the bit text is cleared, but the type stays BIT until a new one is typed,
  // which is accepted again and stored in capitals.
  Type(kAddress, "12345678");
  EXPECT_EQ(Variable().kind, MemoryWord);
  EXPECT_EQ(Variable().value, 0x12345678);
  EXPECT_EQ(Variable().bitText, "");
  EXPECT_EQ(Variable().typeText, "BIT");
  Type(kType, "si");
  EXPECT_EQ(Variable().typeText, "SI");
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(VarBoxCells, AParameterByIdTakesNameTypeAndValue) {
  model.SetServices(&controller.services);
  Type(kUnit, "mm");
  // The id is found in small letters too and shown in capitals; dashes replace the mm typed
  // before.
  Type(kAddress, "#c043");
  EXPECT_EQ(Variable().kind, Parameter);
  EXPECT_EQ(Variable().value, 0xC043);
  EXPECT_EQ(Variable().name, "Velocity");
  EXPECT_EQ(Variable().typeText, "UI");
  EXPECT_EQ(model.CellText(kAddress, 1).text, "#C043");
  EXPECT_EQ(model.CellText(kUnit, 1), (TCellText{"--", 'C'}));
  EXPECT_EQ(model.CellText(kScale, 1), (TCellText{"--", 'C'}));
  Type(kName, "Renamed");  // named after its parameter
  EXPECT_EQ(Variable().name, "Velocity");
  // The order matters: the TBIT expected for #C046 is the one left by #C045.
  const std::pair<const char*, const char*> types[] = {{"#C044", "SI"}, {"#C045", "TBIT"}, {"#C046", "TBIT"}};
  for (const auto& [address, type] : types) {
    Type(kAddress, address);
    EXPECT_EQ(Variable().typeText, type) << address;  // a text parameter leaves the type
  }
  EXPECT_EQ(Variable().name, "Label");
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(VarBoxCells, WrongAddressesBeepAndKeepTextsAndValue) {
  model.SetServices(&controller.services);
  model.InsertVariable(1);
  Type(kAddress, "1F40", 2);
  Type(kName, "Position", 2);
  // An id the description lacks, a bit without its address, and plain junk
  // are all the same: kind 4, the rest as it was.
  for (const char* text : {"#C0FF", ".3", "XYZ", "", "FD80.16"}) {
    model.SetCellText(text, kAddress, 1);
    Type(kAddress, text, 2);
    const TVariableField& field = Variable(1);
    EXPECT_EQ(field.kind, Invalid) << text;
    EXPECT_EQ(field.addressText, "1F40") << text;
    EXPECT_EQ(field.value, 0x1F40) << text;
    EXPECT_EQ(field.name, "Position") << text;
  }
  // Five texts typed into two rows, one beep each.
  EXPECT_EQ(Beeps(), 10u);
  EXPECT_EQ(model.LastEditedRow(), 1);
}

TEST_F(VarBoxCells, WithoutServicesAnIdBeeps) {
  Type(kAddress, "#C043");
  EXPECT_EQ(Variable().kind, Invalid);
  EXPECT_EQ(Variable().addressText, "");
  EXPECT_EQ(Beeps(), 1u);
  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices withoutDescription(link);
  model.SetServices(&withoutDescription);
  Type(kAddress, "#C043");
  EXPECT_EQ(Beeps(), 2u);
}

TEST_F(VarBoxCells, TypeUnitAndScale) {
  Type(kType, "bit");
  EXPECT_EQ(Variable().typeText, "BIT");
  // TBIT is refused when typed, though a parameter such as #C045 can bring it along.
  Type(kType, "TBIT");
  EXPECT_EQ(Variable().typeText, "BIT");
  EXPECT_EQ(Beeps(), 1u);
  Type(kScale, "");
  EXPECT_EQ(Variable().scaleText, "1");
  EXPECT_EQ(Variable().scale, 1.0);
  model.InsertVariable(1);
  Type(kScale, "FalseValue");  // an emptied scale cell, as the grid hands it over
  EXPECT_EQ(Variable().scaleText, "1");
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_EQ(model.LastEditedRow(), 0);
  Type(kUnit, "", 2);
  EXPECT_EQ(model.LastEditedRow(), 1);
}

TEST_F(VarBoxCells, InsertAndDeleteVariables) {
  model.InsertVariable(1);
  model.InsertVariable(0);
  Type(kName, "first");
  EXPECT_EQ(model.Variables().Count(), 3);
  EXPECT_TRUE(model.CanDelete());
  // With three variables 0 to 3 are valid places, 3 meaning the end; -1 and 4 lie just outside.
  for (const int index : {-1, 4}) {
    try {
      model.InsertVariable(index);
      ADD_FAILURE() << index;
    } catch (const rtl::Exception& error) {
      EXPECT_STREQ(error.what(), "variable index out of bounds");
    }
  }
  EXPECT_THROW(model.DeleteVariable(4), rtl::Exception);
  EXPECT_THROW(model.DeleteVariable(3), EParHandler);
  model.DeleteVariable(1);
  // The same index again: the first deletion moved the last variable up to 1.
  model.DeleteVariable(1);
  EXPECT_EQ(model.Variables().Count(), 1);
  EXPECT_EQ(Variable().name, "first");
  EXPECT_FALSE(model.CanDelete());
  EXPECT_THROW(Type(kName, "x", 2), EParHandler);
}

TEST_F(VarBoxCells, OkCallsTheCallbackWhenThereIsOne) {
  model.Ok();
  int calls = 0;
  model.SetOkCallback([&] { ++calls; });
  model.Ok();
  EXPECT_EQ(calls, 1);
  // An empty callback switches the call off again.
  model.SetOkCallback(nullptr);
  model.Ok();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace dalu::tools
