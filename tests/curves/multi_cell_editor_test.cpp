/*
 * Drives the cell panel of the table editor through a fake view, with no window. Open loads a
 * table and selects a cell, Pick chooses a command as the list box would, and the tests then
 * change the view's value texts and commit or drop them. The editor writes committed cells
 * straight into the loaded table, so results are read from there without a separate store. Answers
 * to message boxes are queued before the call that raises them. Raw cell numbers and displayed
 * texts differ by a scale, and many expectations pin that conversion.
 */
#include <gtest/gtest.h>

#include "curves/drive_types.h"
#include "curves/multi.h"
#include "curves/multi_editor.h"
#include "curves/multi_vocabulary.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/curves/fake_multi_view.h"
#include "tests/curves/multi_fixture.h"

namespace dalu::curves::test {
namespace {

using forms::Button;

class CellEditorTest : public ::testing::Test {
protected:
  CellEditorTest() { view.Attach(editor); }

  // Loads the table and puts the editor on cell (col, state), focused.
  void Open(int col, int state, parameters::TDeviceServices* services) {
    editor.LoadFromMulti(table, services);
    // Grid row 0 and column 0 hold the headings, so cell (0, 0) of the table is grid position (1,
    // 1).
    view.Click(col + 1, state + 1);
    view.SetFocus(TFocusTarget::CommandList);
  }
  void Pick(const std::string& command) {
    const auto& commands = editor.Panel().Commands;
    const auto at = std::ranges::find(commands, command);
    // A fatal assertion in a helper returns from the helper alone: the test body goes on with the
    // command it had before, so later failures may follow from this one.
    ASSERT_NE(at, commands.end()) << command;
    editor.CommandIndexChange(static_cast<int>(at - commands.begin()));
  }
  std::array<bool, 3> Shown() const {
    const auto& rows = editor.Panel().Rows;
    return {rows[0].Shown, rows[1].Shown, rows[2].Shown};
  }

  forms::ScriptedPrompts prompts;
  FakeMultiView view;
  // The editor is built on the view, so the view has to be declared before it.
  TMultiEditor editor{view};
  TestController controller;
  TMulti table = MakeTable({MotorCorvak, MotorStepper, MotorMagnet}, 3);
};

// Format 4 adds eight commands for a Corvak (10 to 18) but just "Set CP" for the Stepper (10 to
// 11) and the Magnet (7 to 8). The last entry is checked as well because a count alone would not
// show which command was added.
TEST_F(CellEditorTest, TheCommandListOffersTheRowsOfTheTypeAndTableFormat) {
  struct Case {
    int col;
    int format;
    std::size_t offered;
    std::string last;
  };
  for (const Case& c : {Case{0, 4, 18, "Curve ActPos"}, Case{0, 3, 10, "Set Current"}, Case{1, 4, 11, "Set CP"},
                        Case{1, 0, 10, "Set Current"}, Case{2, 4, 8, "Set CP"}, Case{2, 3, 7, "Unfreeze"}}) {
    TestController drive("Z400-KX/1", c.format);
    Open(c.col, 0, &drive.services);
    EXPECT_EQ(editor.Panel().Commands.size(), c.offered) << c.col << " " << c.format;
    EXPECT_EQ(editor.Panel().Commands.back(), c.last);
  }
}

TEST_F(CellEditorTest, AStoredCellShowsInTheEditor) {
  table.SetCell(0, 1, {cmdAbsPosition, 51, 4095, 128});
  table.SetCell(2, 2, {cmdCurveActPos, 5, 0, 0});  // not offered on a Magnet column
  Open(0, 1, &controller.services);
  EXPECT_EQ(editor.Panel().Caption, "Edit: State 1 - Drive A");
  EXPECT_EQ(editor.Panel().CommandIndex, 1);
  // One raw position step is about 0.01953, so 51 steps show as 0.996.
  EXPECT_EQ(view.values, (std::array<std::string, 3>{"0.996", "0.781", "30.518"}));
  EXPECT_EQ(Shown(), (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(editor.Panel().Rows[1].Unit, "[m/s]");

  view.Click(3, 3);
  // The stored command has no place in the Magnet list, so nothing is selected and no value row is
  // laid out.
  EXPECT_EQ(editor.Panel().CommandIndex, -1);
  EXPECT_EQ(Shown(), (std::array<bool, 3>{false, false, false}));
  view.SetFocus(TFocusTarget::CommandList);
  editor.UpdateClick();  // no choice: the cell takes command 0
  // Update replaces the command but leaves Value1 at 5, since no row was shown to edit it.
  EXPECT_EQ(table.GetCell(2, 2), (TMultiCell{cmdNoOperation, 5, 0, 0}));
}

TEST_F(CellEditorTest, APickedCommandFillsItsDefaultsAndLaysOutItsRows) {
  Open(0, 0, &controller.services);
  Pick("Set PID");
  EXPECT_EQ(view.values, (std::array<std::string, 3>{"0.999", "4.005", "0"}));
  // The reference stays bound to the editor's panel, so the checks after the later picks read the
  // new layout through it.
  const auto& rows = editor.Panel().Rows;
  // Row 1 after the list, rows 2 and 3 one above the other in a second
  // column; a character is 6 pixels in the fake window.
  const TPanelMetrics metrics;
  EXPECT_EQ(rows[0].LabelLeft, metrics.CommandListLeft + metrics.CommandListWidth + 20);
  EXPECT_EQ(rows[0].EditLeft, rows[0].LabelLeft + 6 * 2 + 10);
  EXPECT_EQ(rows[1].LabelLeft, rows[0].UnitLeft + 6 * 9 + 15);  // "[A/(m/s)]" is wider than "[A/mm]"
  EXPECT_EQ(rows[2].LabelLeft, rows[1].LabelLeft);
  // The third row sits 26 pixels below the 20 that a label on the first line has; its edit box is
  // 4 pixels higher than its label.
  EXPECT_EQ(rows[2].LabelTop, 46);
  EXPECT_EQ(rows[2].EditTop, 42);
  EXPECT_EQ(editor.Panel().GroupWidth, rows[2].UnitLeft + 6 * 10 + 10);
  EXPECT_EQ(editor.Panel().UpdateCancelLeft, editor.Panel().GroupWidth - 2);

  Pick("Stop");
  // Stop uses the third value alone. Its row keeps index 2 but moves up to the first line and the
  // first column, as the position checks below show.
  EXPECT_EQ(Shown(), (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ(rows[2].Label, "Acc.");
  EXPECT_EQ(rows[2].LabelTop, 20);
  EXPECT_EQ(rows[2].LabelLeft, metrics.CommandListLeft + metrics.CommandListWidth + 20);
  Pick("Freeze");
  // A command without values shrinks the group to the list plus a fixed margin.
  EXPECT_EQ(editor.Panel().GroupWidth, metrics.CommandListWidth + 35);
}

TEST_F(CellEditorTest, CommitChecksTheValuesAndStoresRawUnits) {
  Open(0, 0, &controller.services);
  Pick("Abs. Position");
  // 1.0000001 is about 51.2 steps of 0.01953 and is stored as 51, which reads back as 0.996 below.
  view.values = {"1.0000001", "0.781", "30.518"};
  editor.UpdateClick();
  EXPECT_EQ(table.GetCell(0, 0), (TMultiCell{cmdAbsPosition, 51, 4095, 128}));
  EXPECT_EQ(view.focus, TFocusTarget::Grid);
  EXPECT_TRUE(editor.Modified());

  view.SetFocus(TFocusTarget::Value1);
  view.values[0] = "700";
  // Boxes take their answers from this queue, so the answer has to be there before the key is
  // handled.
  prompts.Answer(Button::Ok);
  editor.PanelEnterKey();
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Position must be between -629.96 and 629.96"}));
  EXPECT_EQ(prompts.Boxes().back().type, forms::BoxType::Plain);
  // A number out of range is replaced by the nearest limit and selected for retyping, while the
  // cell keeps its old value until the next commit.
  EXPECT_EQ(view.values[0], "629.96");
  EXPECT_EQ(view.focus, TFocusTarget::Value1);
  EXPECT_EQ(view.selectedValue, 0);
  EXPECT_EQ(table.GetCell(0, 0).Value1, 51);

  view.values[0] = "1.5x";
  prompts.Answer(Button::Ok);
  editor.UpdateClick();
  EXPECT_EQ(prompts.Texts().back(), "'1.5x' is not a valid floating point value");
  EXPECT_EQ(table.GetCell(0, 0).Value1, 51);

  // Escape drops the panel's edits: the grid reloads the cell.
  editor.PanelEscapeKey();
  EXPECT_EQ(view.values[0], "0.996");
}

TEST_F(CellEditorTest, CurveNumbersAndCurrentsOnTheirOwnScales) {
  Open(1, 0, &controller.services);
  Pick("Curve");
  EXPECT_EQ(view.values[0], "1");
  // Zero is below the lowest curve number, so the box falls back to 1 just as 700 fell back to the
  // upper position limit.
  view.values[0] = "0";
  prompts.Answer(Button::Ok);
  editor.UpdateClick();
  EXPECT_EQ(prompts.Texts().back(), "Curve number must be between 1 and 63!");
  EXPECT_EQ(view.values[0], "1");
  Pick("Set Current");
  view.values[0] = "3";
  editor.UpdateClick();
  // 3 A becomes 128 raw units. The other two values are the defaults that picking the command
  // filled in.
  EXPECT_EQ(table.GetCell(1, 0), (TMultiCell{cmdSetCurrent, 128, 2631, 42}));
}

TEST_F(CellEditorTest, OkCommitsTheCellAndClosesOnlyWhenItWasStored) {
  Open(0, 0, &controller.services);
  Pick("Curve");
  view.SetFocus(TFocusTarget::Value1);
  view.values[0] = "64";
  prompts.Answer(Button::Ok);
  editor.OkClick();
  EXPECT_EQ(view.closedWithOk, 0);
  // 64 was cut to the limit 63, so the second Ok below has a valid value to store and closes
  // without another box about the range.
  EXPECT_EQ(view.values[0], "63");
  // The failed Ok leaves the close query in force.
  prompts.Answer(Button::Cancel);
  EXPECT_FALSE(editor.FormCloseQuery());
  editor.OkClick();
  EXPECT_EQ(view.closedWithOk, 1);
  EXPECT_EQ(table.GetCell(0, 0).Value1, 63);
}

TEST_F(CellEditorTest, TakePositionIsOfferedForAbsolutePositionsOfAConnectedCorvak) {
  // The Stepper column gets a drive of its own, so the disabled button further down is due to the
  // drive type and not to a missing port.
  table.Headers().SetPort(1, 2);
  Open(0, 0, &controller.services);
  Pick("Abs. Position");
  EXPECT_TRUE(editor.Panel().TakePositionVisible);
  EXPECT_TRUE(editor.Panel().TakePositionEnabled);
  Pick("Rel. Position");
  EXPECT_FALSE(editor.Panel().TakePositionVisible);

  view.Click(2, 1);
  view.SetFocus(TFocusTarget::CommandList);
  Pick("Abs. Position");
  EXPECT_TRUE(editor.Panel().TakePositionVisible);
  EXPECT_FALSE(editor.Panel().TakePositionEnabled);  // a Stepper

  TestController offline;
  offline.services.SetPortOpen(parameters::PortOffline);
  Open(0, 0, &offline.services);
  Pick("Abs. Position");
  EXPECT_FALSE(editor.Panel().TakePositionEnabled);
  view.FocusGrid();
  EXPECT_FALSE(editor.Panel().TakePositionEnabled);  // the panel lost the focus
}

TEST_F(CellEditorTest, TakePositionReadsTheDriveOrTellsWhyNot) {
  table.Headers().SetPort(0, 2);  // drive B
  Open(0, 0, &controller.services);
  Pick("Abs. Position");
  // Drive B's words lie at fixed distances from drive A's: 8 for kind and position, 192 for the
  // state. Reading drive A by mistake would miss the values put here.
  const std::uint32_t kindB = TestController::kDriveKind + 8;
  const std::uint32_t positionB = TestController::kPosition + 8;
  const std::uint32_t stateB = 0xE052 + 192;
  struct Case {
    bool running;
    std::uint32_t kind, state, position;
    std::string message;  // empty: the position is taken
    std::string value;
  };
  // The first three rows each break one condition. State 0xBF has the low eight bits set except
  // 0x40, so that bit alone blocks the reading, and kind 0x3001 still counts as a Corvak.
  // Positions are signed 16-bit words: 0xFF9C is -100 steps, or -1.953. The last value, 639.94,
  // lies beyond the 629.96 that a commit accepts and is still shown as read.
  const Case cases[] = {
      {false, 0x3000, 0, 100, "Z400-KX is stopped, position is not available!", "0"},
      {true, 0x1000, 0, 100, "The connected drive is not a Corvak, position is not available!", "0"},
      {true, 0x3000, 0x40, 100, "Initialization not done, actual position is not valid!", "0"},
      {true, 0x3000, 0xBF, 0xFF9C, "", "-1.953"},
      {true, 0x3001, 0, 0x7FFF, "", "639.94"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Starting from a known text shows that a refusal leaves the box alone.
    view.values[0] = "0";
    controller.link.SetProgramRunning(c.running);
    controller.link.Put(kindB, c.kind);
    controller.link.Put(stateB, c.state);
    controller.link.Put(positionB, c.position);
    if (!c.message.empty()) prompts.Answer(Button::Ok);
    const std::size_t shown = prompts.Texts().size();
    editor.TakePositionClick();
    // Counting the boxes also proves that a successful reading shows none.
    EXPECT_EQ(prompts.Texts().size(), shown + (c.message.empty() ? 0 : 1));
    if (!c.message.empty()) {
      EXPECT_EQ(prompts.Texts().back(), c.message);
    }
    EXPECT_EQ(view.values[0], c.value);
  }
  // The busy state goes on and off once per click, also when the position is refused.
  EXPECT_EQ(view.busyChanges.size(), 2 * std::size(cases));
  EXPECT_EQ(table.GetCell(0, 0).Command, cmdNoOperation);  // only Update stores it
}

TEST_F(CellEditorTest, TakePositionWithoutTheDriveParametersNamesTheMissingOne) {
  TestController drive("Z400-KX/1", 4, false);
  table.Headers().SetPort(0, 2);
  Open(0, 0, &drive.services);
  Pick("Abs. Position");
  // The kind is readable, so the click gets past the drive type check and fails at the position
  // parameter of drive B.
  drive.link.Put(TestController::kDriveKind + 8, 0x3000);
  view.values[0] = "0.5";
  prompts.Answer(Button::Ok);
  editor.TakePositionClick();
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Parameter $8504 is not available, position is not available!"}));
  EXPECT_EQ(view.values[0], "0.5");
}

TEST_F(CellEditorTest, AMagnetCellKeepsItsOneValueLine) {
  // The second and third values are set to 9 to show that committing a command with one visible
  // row leaves them untouched.
  table.SetCell(2, 0, {cmdAbsPosition, 100, 9, 9});
  Open(2, 0, &controller.services);
  EXPECT_EQ(editor.Panel().Commands[1], "Abs. Current");
  EXPECT_EQ(Shown(), (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(editor.Panel().Rows[0].Unit, "[A]");
  view.values[0] = "-1";
  editor.UpdateClick();
  // At 128 raw units for 3 A, -1 A is -42.67, rounded to -43.
  EXPECT_EQ(table.GetCell(2, 0), (TMultiCell{cmdAbsPosition, -43, 9, 9}));
  // Height entry 0 belongs to the heading row, so entry 1 is state 0: a command line and a value
  // line plus 8 pixels.
  EXPECT_EQ(view.heights[1], 2 * FakeMultiView::kTextHeight + 8);
}

}  // namespace
}  // namespace dalu::curves::test
