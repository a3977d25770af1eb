/*
 * Tests the table editor as a whole: loading and storing, input signals and their action rows,
 * adding, removing and dragging states and columns, copy and paste, row heights and the close
 * query. A fake view plays the window: tests set its selection and the answers of its column
 * dialog, call the editor's handlers, then look at the editor's state and at what the view was
 * told. Name, inputs and headers reach a table through StoreToMulti, whereas cell edits go
 * directly into the loaded table. Grid positions count the heading row and column, so state 0 is
 * grid row 1.
 */
#include "curves/multi_editor.h"

#include <gtest/gtest.h>

#include "curves/curves.h"
#include "curves/drive_types.h"
#include "curves/multi.h"
#include "curves/multi_vocabulary.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/curves/fake_multi_view.h"
#include "tests/curves/multi_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::curves::test {
namespace {

using forms::Button;

class MultiEditorTest : public ::testing::Test {
protected:
  MultiEditorTest() { view.Attach(editor); }

  // Without services the editor works with no controller, which is enough for tests that do not
  // depend on the product's ports.
  void Load(parameters::TDeviceServices* services = nullptr) { editor.LoadFromMulti(table, services); }
  // The table as Ok leaves it.
  TMulti Stored() const {
    // Storing into a new table shows what the editor itself hands over, not what the loaded table
    // already held.
    TMulti stored;
    editor.StoreToMulti(stored);
    return stored;
  }
  int Goto(int entry) const {
    const TInputRow& row = editor.InputRows()[entry];
    // The spin may hold a number while another action is chosen, so -1 marks a row that is not a
    // "Goto state".
    return row.Item == TMultiEditor::kGotoState ? row.Spin : -1;
  }

  forms::ScriptedPrompts prompts;
  FakeMultiView view;
  TMultiEditor editor{view};
  TMulti table;
};

TEST_F(MultiEditorTest, LoadAndStoreKeepEveryPartOfTheTable) {
  table = MakeTable({MotorCorvak, MotorStepper}, 3);
  table.Headers().SetPort(1, 2);
  table.SetName("Press cycle");
  // Inputs A and C are on while the triggers are B and C, which gives one trigger without its
  // input.
  table.SetInputMask(0b0101);
  table.SetTriggerMask(0b0110);
  table.SetInput(5, InputGotoState(2));
  table.SetInput(6, InputRepeatState);
  table.SetChanged(true);
  table.SetCell(1, 2, {cmdCurve, 7, 0, 0});
  // Port 2 needs a product with several drives; on one with a single port the column would load as
  // "Not Assigned".
  TestController fourPorts;
  Load(&fourPorts.services);
  EXPECT_EQ(view.rows, 4);
  EXPECT_EQ(view.cols, 3);
  EXPECT_EQ(view.selection, (TGridRect{1, 1, 1, 1}));
  EXPECT_EQ(editor.Name(), "Press cycle");
  EXPECT_TRUE(editor.Modified());
  // Trigger B belongs to an input that is off: it keeps its state but is
  // disabled.
  EXPECT_TRUE(editor.Signals()[1].Trigger);
  EXPECT_FALSE(editor.Signals()[1].TriggerEnabled);
  EXPECT_EQ(Goto(5), 2);
  // States count from 0, so three states allow targets up to 2.
  EXPECT_EQ(editor.InputRows()[5].SpinMax, 2);
  EXPECT_EQ(editor.InputRows()[6].Item, 3);

  TMulti stored = table;
  editor.StoreToMulti(stored);
  EXPECT_EQ(stored.GetName(), "Press cycle");
  EXPECT_EQ(stored.InputMask(), 0b0101);
  EXPECT_EQ(stored.TriggerMask(), 0b0110);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(stored.GetInput(i), table.GetInput(i)) << i;
  EXPECT_EQ(stored.Headers(), table.Headers());
  EXPECT_EQ(stored.GetCell(1, 2), (TMultiCell{cmdCurve, 7, 0, 0}));
  EXPECT_TRUE(stored.IsChanged());
}

TEST_F(MultiEditorTest, ATableReadFromAFileAndStoredUneditedWritesTheSameFile) {
  table = MakeTable({MotorCorvak, MotorStepper, MotorMagnet}, 6);
  table.Headers().SetPort(1, 2);
  table.Headers().SetPort(2, 4);
  table.SetName("Round trip");
  table.SetInputMask(0b1011);
  table.SetTriggerMask(0b0110);
  table.SetInput(9, InputGotoState(5));
  table.SetCell(0, 0, {cmdSetPID, 427, 267, 1});
  table.SetCell(1, 5, {cmdRelPosition, -800, 4096, 128});
  table.SetCell(2, 3, {cmdSetCP, 3, 2048, 4096});
  TCurves curves;
  curves.AddToCurveList(std::make_unique<TMulti>(table));
  const auto first = dalu::test::ProgramDir() / "first.txt";
  ASSERT_TRUE(curves.SaveItemToFile(0, first, 4));

  TCurves loaded;
  bool logWritten = false;
  ASSERT_TRUE(loaded.LoadFromFile(first, logWritten, 4, false));
  // The curve list holds its entries by a base type; the file was written from a TMulti, which
  // makes this cast valid.
  auto& read = static_cast<TMulti&>(*loaded.CurveList()[0]);
  TestController fourPorts;
  editor.LoadFromMulti(read, &fourPorts.services);
  view.FocusGrid();
  // The target is the table the editor was loaded from, so storing must cope with source and
  // destination being the same object.
  editor.StoreToMulti(read);
  const auto second = dalu::test::ProgramDir() / "second.txt";
  ASSERT_TRUE(loaded.SaveItemToFile(0, second, 4));
  // Comparing whole files catches a change in any written field, including those no other test
  // names.
  EXPECT_EQ(dalu::test::ReadFile(second), dalu::test::ReadFile(first));
}

TEST_F(MultiEditorTest, PortsComeFromTheProductNameAndFreePortsStaySorted) {
  table = MakeTable({MotorCorvak, MotorCorvak}, 2);
  table.Headers().SetPort(1, 3);
  TestController fourPorts;
  Load(&fourPorts.services);
  EXPECT_EQ(editor.PortCount(), 4);
  // Column 0 holds Drive A and column 1 Drive C. "Not Assigned" closes the list and stays there
  // however many columns use it.
  EXPECT_EQ(editor.FreePorts(), (std::vector<std::string>{"Drive B", "Drive D", "Not Assigned"}));
  EXPECT_EQ(editor.HeaderText(1), "Drive C - Corvak");

  TestController onePort("Z100-KX/1");
  Load(&onePort.services);
  EXPECT_EQ(editor.PortCount(), 1);
  // Port 3 does not exist on a product with one port, so the column keeps its type and loses its
  // drive.
  EXPECT_EQ(editor.HeaderText(1), "Not Assigned - Corvak");
  EXPECT_EQ(editor.FreePorts(), (std::vector<std::string>{"Not Assigned"}));
}

TEST_F(MultiEditorTest, TypesAndPortsOutsideTheTablesLoadAsNone) {
  // 0x7000 is no known drive type, and port 9 set below exceeds the four ports. Both load as 0,
  // and without a type a cell has no text lines.
  table = MakeTable({0x7000, MotorMagnet}, 1);
  table.Headers().SetPort(1, 9);
  TestController fourPorts;
  Load(&fourPorts.services);
  EXPECT_EQ(editor.Headers().GetDriveType(0), 0);
  EXPECT_EQ(editor.Headers().GetPort(1), 0);
  EXPECT_EQ(editor.HeaderText(1), "Not Assigned - Magnet");
  EXPECT_TRUE(editor.CellLines(0, 0).empty());
}

TEST_F(MultiEditorTest, InputRowsFollowTheActiveInputsAndTriggersTheirInputs) {
  Load();
  // The arguments are the signal, whether its trigger box is meant, and the new check state.
  editor.SignalClick(1, false, false);  // B off
  editor.SignalClick(3, false, false);  // D off
  std::vector<int> enabled;
  for (int i = 0; i < 16; ++i) {
    if (editor.InputRows()[i].Enabled) enabled.push_back(i);
  }
  // A row number is a bit pattern of inputs, and the row takes part when its bits all belong to
  // active ones. With A (1) and C (4) left, these are 0, 1, 4 and 5; row 6 needs B as well.
  EXPECT_EQ(enabled, (std::vector<int>{0, 1, 4, 5}));
  EXPECT_TRUE(editor.Modified());

  editor.SignalClick(0, true, false);  // trigger A off, then input A off and on
  editor.SignalClick(0, false, false);
  EXPECT_FALSE(editor.Signals()[0].TriggerEnabled);
  editor.SignalClick(0, true, false);
  editor.SignalClick(0, false, true);
  EXPECT_TRUE(editor.Signals()[0].TriggerEnabled);
  // Switching the input back on enables the trigger box again but does not tick it, because it was
  // cleared by hand beforehand.
  EXPECT_FALSE(editor.Signals()[0].Trigger);
  editor.SignalClick(2, false, false);  // C was on with its trigger: cleared, then restored
  EXPECT_FALSE(editor.Signals()[2].Trigger);
  // Entering the input box of C brings back both the input and the trigger that the click had
  // cleared.
  editor.SignalEnter(2, false);
  EXPECT_TRUE(editor.Signals()[2].Input);
  EXPECT_TRUE(editor.Signals()[2].Trigger);
  // No input at all: not even row 0 takes part.
  for (int i : {0, 2}) editor.SignalClick(i, false, false);
  // Row 0 has no bits, so the pattern rule alone would leave it enabled; an empty set of inputs
  // needs its own case.
  EXPECT_FALSE(editor.InputRows()[0].Enabled);
}

TEST_F(MultiEditorTest, InputListsShowTheirSpinOnlyForGotoStateAndSetModifiedWhenChanged) {
  Load();
  EXPECT_FALSE(editor.Modified());
  // Edits of a list, spin or name run between an Enter and an Exit call, and Modified is checked
  // after the Exit.
  editor.InputListEnter(9);
  editor.InputListChange(9, TMultiEditor::kGotoState);
  EXPECT_TRUE(editor.InputRows()[9].SpinVisible);
  EXPECT_TRUE(editor.InputRows()[9].SpinEnabled);
  editor.InputListExit(9);
  EXPECT_TRUE(editor.Modified());
  editor.InputListChange(9, 2);
  EXPECT_FALSE(editor.InputRows()[9].SpinVisible);
  EXPECT_EQ(Stored().GetInput(9), InputPreviousState);

  // The first editor is already modified, so an unchanged spin can be proved on a new one. The
  // view has to be attached to it as well.
  TMultiEditor fresh(view);
  view.Attach(fresh);
  fresh.LoadFromMulti(table, nullptr);
  fresh.InputSpinEnter(4);
  fresh.InputSpinChange(4, 0);
  fresh.InputSpinExit(4);
  EXPECT_FALSE(fresh.Modified());  // entry 4 is "Goto state" 0 already
  fresh.NameEnter();
  fresh.SetName("A name longer than twenty-two");
  fresh.NameExit();
  EXPECT_TRUE(fresh.Modified());
  // Names are cut to 22 characters.
  EXPECT_EQ(fresh.Name(), "A name longer than twe");
}

TEST_F(MultiEditorTest, InsertAndRemoveStatesFixTheGotoTargets) {
  table = MakeTable({MotorCorvak}, 5);
  table.SetInput(5, InputGotoState(3));
  table.SetInput(6, InputGotoState(4));
  table.SetInput(7, InputGotoState(1));
  Load();
  view.Click(1, 3);  // state 2
  editor.InsertStateClick();
  EXPECT_EQ(editor.StateCount(), 6);
  // The new state goes in ahead of states 3 and 4, so targets 3 and 4 become 4 and 5, while target
  // 1 lies before it and stays.
  EXPECT_EQ(Goto(5), 4);
  EXPECT_EQ(Goto(6), 5);
  EXPECT_EQ(Goto(7), 1);
  EXPECT_EQ(editor.InputRows()[0].SpinMax, 5);

  prompts.Answer(Button::Yes);
  view.Select({1, 5, 1, 5});  // state 4
  editor.RemoveStateClick();
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Delete the state number 4?"}));
  // Row 5 pointed at the deleted state 4, so its action falls back to the first list entry. Row 6
  // pointed at state 5, which has moved down to 4.
  EXPECT_EQ(editor.InputRows()[5].Item, 0);
  EXPECT_FALSE(editor.InputRows()[5].SpinVisible);
  EXPECT_EQ(Goto(6), 4);
  EXPECT_EQ(editor.StateCount(), 5);
  EXPECT_EQ(view.rows, 6);

  prompts.Answer(Button::No);
  // A selection is left, top, right, bottom. Grid rows 2 to 4 are states 1 to 3, the numbers in
  // the question.
  view.Select({1, 2, 1, 4});
  editor.RemoveStateClick();
  EXPECT_EQ(prompts.Texts().back(), "Delete all states between 1 and 3?");
  EXPECT_EQ(editor.StateCount(), 5);
}

TEST_F(MultiEditorTest, TheStateButtonsFollowTheLimitsAndTheSelection) {
  // 63 states leave room for one more, so a single click reaches the limit of 64.
  table = MakeTable({MotorCorvak, MotorCorvak}, 63);
  Load();
  view.Select({1, 2, 2, 3});
  EXPECT_TRUE(editor.Buttons().RemoveState);
  EXPECT_FALSE(editor.Buttons().RemoveColumn);
  // The panel edits one cell, so a selection of several turns it off.
  EXPECT_FALSE(editor.Panel().Enabled);
  editor.AddStateClick();
  EXPECT_EQ(editor.StateCount(), 64);
  EXPECT_FALSE(editor.Buttons().AddState);
  EXPECT_FALSE(editor.Buttons().InsertState);
  EXPECT_TRUE(view.scrolledToLast);
  // Adding at the end scrolls there but leaves the selection on states 1 and 2, which the Delete
  // key below then removes: 64 becomes 62.
  EXPECT_EQ(view.selection, (TGridRect{1, 2, 2, 3}));
  EXPECT_EQ(view.heights.back(), TMultiEditor::kDefaultRowHeight);

  prompts.Answer(Button::Yes);
  editor.GridKeyDown(TMultiEditor::GridKey::Delete);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Delete all states between 1 and 2?"}));
  EXPECT_EQ(editor.StateCount(), 62);
  EXPECT_TRUE(editor.Buttons().AddState);
}

TEST_F(MultiEditorTest, ATableOfOneStateRemovesColumnsOnDeleteAndBeepsOnTheWholeTable) {
  table = MakeTable({MotorCorvak, MotorStepper, MotorMagnet}, 1);
  table.Headers().SetPort(1, 2);
  table.Headers().SetPort(2, 3);
  TestController fourPorts;
  Load(&fourPorts.services);
  view.Select({2, 1, 3, 1});
  // The only state cannot be removed, so Delete turns to the columns. Their numbers in the
  // question count from 1, unlike those of the states.
  EXPECT_FALSE(editor.Buttons().RemoveState);
  EXPECT_TRUE(editor.Buttons().RemoveColumn);
  prompts.Answer(Button::Yes);
  editor.GridKeyDown(TMultiEditor::GridKey::Delete);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Delete all columns between 2 and 3?"}));
  EXPECT_EQ(editor.ColumnCount(), 1);
  EXPECT_TRUE(editor.Modified());
  // The ports of the removed columns, B and C, return to their sorted places.
  EXPECT_EQ(editor.FreePorts(), (std::vector<std::string>{"Drive B", "Drive C", "Drive D", "Not Assigned"}));

  view.Select({1, 1, 1, 1});
  editor.GridKeyDown(TMultiEditor::GridKey::Delete);
  // Removing the selection would leave no column, so the key beeps and asks nothing; the box count
  // still stands at the one from before.
  EXPECT_EQ(prompts.Beeps().size(), 1u);
  EXPECT_EQ(prompts.Boxes().size(), 1u);
}

TEST_F(MultiEditorTest, ColumnsAreAddedOnFreePortsUpToEight) {
  TestController fourPorts;
  Load(&fourPorts.services);
  EXPECT_EQ(editor.FreePorts(), (std::vector<std::string>{"Drive B", "Drive C", "Drive D", "Not Assigned"}));
  // A choice is a port name and an index into the type list, where 1 is Magnet and 2 is Stepper.
  view.columnAnswers = {TColumnChoice{"Drive B", 2}};
  editor.AddColumnClick();
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0].Ports.front(), "Drive B");
  EXPECT_EQ(view.questions[0].TypeIndex, 0);
  EXPECT_EQ(editor.HeaderText(1), "Drive B - Stepper");
  EXPECT_EQ(editor.FreePorts(), (std::vector<std::string>{"Drive C", "Drive D", "Not Assigned"}));
  EXPECT_FALSE(editor.Modified());

  view.Click(1, 1);
  view.columnAnswers = {TColumnChoice{"Not Assigned", 1}, std::nullopt};
  editor.InsertColumnClick();
  EXPECT_EQ(editor.HeaderText(0), "Not Assigned - Magnet");
  EXPECT_EQ(editor.HeaderText(1), "Drive A - Corvak");
  // The second queued answer is empty, which stands for Cancel, so the count stays at three.
  editor.InsertColumnClick();  // cancelled
  EXPECT_EQ(editor.ColumnCount(), 3);
  for (int i = 3; i < 8; ++i) {
    // Drive ports can be used once, but "Not Assigned" can be repeated, which lets the table reach
    // eight columns on four ports.
    view.columnAnswers = {TColumnChoice{"Not Assigned", 0}};
    editor.AddColumnClick();
  }
  EXPECT_EQ(editor.ColumnCount(), 8);
  EXPECT_FALSE(editor.Buttons().AddColumn);
  EXPECT_FALSE(editor.Buttons().InsertColumn);
}

TEST_F(MultiEditorTest, ChangingAColumnHandsItsPortBackOrKeepsIt) {
  table = MakeTable({MotorCorvak, MotorStepper}, 2);
  table.Headers().SetPort(1, 2);
  table.SetCell(1, 1, {cmdStop, 0, 0, 0});
  TestController fourPorts;
  Load(&fourPorts.services);
  // The first double click is cancelled and the second moves the column to Drive D; type index -1
  // leaves its type as it was.
  view.columnAnswers = {std::nullopt, TColumnChoice{"Drive D", -1}};
  editor.GridDblClick({2, 0});
  const TColumnQuestion& question = view.questions[0];
  // The column's own Drive B joins the free ports while the dialog asks, so the user can keep it.
  // After the cancel it is taken out again.
  EXPECT_EQ(question.Ports, (std::vector<std::string>{"Drive B", "Drive C", "Drive D", "Not Assigned"}));
  EXPECT_EQ(question.PortIndex, 0);
  EXPECT_EQ(question.TypeIndex, 2);
  EXPECT_FALSE(question.TypeEnabled);  // a state holds a command
  EXPECT_EQ(editor.FreePorts(), (std::vector<std::string>{"Drive C", "Drive D", "Not Assigned"}));

  editor.GridDblClick({2, 0});
  EXPECT_EQ(editor.HeaderText(1), "Drive D - Stepper");
  // Drive B is handed back in its sorted place and Drive D leaves the list.
  EXPECT_EQ(editor.FreePorts(), (std::vector<std::string>{"Drive B", "Drive C", "Not Assigned"}));
  EXPECT_FALSE(editor.Modified());
  editor.GridDblClick({1, 2});  // not a header: nothing
  EXPECT_EQ(view.questions.size(), 2u);
}

TEST_F(MultiEditorTest, DraggedStatesCarryTheirGotoTargets) {
  table = MakeTable({MotorCorvak}, 4);  // entries 4..7 go to states 0..3
  table.SetCell(0, 0, {cmdCurve, 9, 0, 0});
  Load();
  // Grid row 1 to row 3 is state 0 to state 2. States 1 and 2 move up to 0 and 1, state 3 stays,
  // and the targets follow the states they meant.
  editor.RowMoved(1, 3);
  EXPECT_EQ(Goto(4), 2);
  EXPECT_EQ(Goto(5), 0);
  EXPECT_EQ(Goto(6), 1);
  EXPECT_EQ(Goto(7), 3);
  EXPECT_EQ(editor.Cells().GetCell(0, 2).Value1, 9);
  // The reverse move restores the original targets, which shows that the mapping works in both
  // directions.
  editor.RowMoved(3, 1);
  EXPECT_EQ(Goto(4), 0);
  EXPECT_EQ(Goto(5), 1);
  EXPECT_EQ(Goto(6), 2);
  EXPECT_TRUE(editor.Modified());

  table = MakeTable({MotorCorvak, MotorStepper}, 1);
  Load();
  editor.ColumnMoved(1, 2);
  EXPECT_EQ(editor.Headers().GetDriveType(0), MotorStepper);
  EXPECT_EQ(editor.Headers().GetDriveType(1), MotorCorvak);
}

TEST_F(MultiEditorTest, PasteNeedsTheShapeAndDriveTypesOfTheCopy) {
  table = MakeTable({MotorCorvak, MotorCorvak, MotorMagnet}, 3);
  table.SetCell(0, 0, {cmdAbsPosition, 1, 2, 3});
  table.SetCell(1, 1, {cmdSetPID, 4, 5, 6});
  Load();
  view.FocusGrid();
  view.Select({1, 1, 2, 3});  // 2 columns x 3 states
  editor.GridKeyDown(TMultiEditor::GridKey::Copy);
  prompts.Answer(Button::Ok);
  prompts.Answer(Button::Ok);
  // Three columns by two states hold six cells like the copy, so comparing cell counts would not
  // be enough.
  view.Select({1, 1, 3, 2});
  editor.PasteClick();
  // This area has the right shape, but its second column is a Magnet where the copy has a Corvak.
  view.Select({2, 1, 3, 3});
  editor.GridKeyDown(TMultiEditor::GridKey::Paste);
  EXPECT_EQ(prompts.Texts(),
            (std::vector<std::string>{
                "The Paste command failed because the copy and paste areas are different shapes",
                "Paste command failed because drive type in the copy and paste areas are different."}));
  // A refused paste writes nothing, not even the cells whose drive type would match.
  EXPECT_EQ(editor.Cells().GetCell(1, 0), TMultiCell{});
  EXPECT_TRUE(editor.Modified());

  // The copy outlives the table: pasted into another of the same types.
  TMulti other = MakeTable({MotorCorvak, MotorCorvak}, 3);
  editor.LoadFromMulti(other, nullptr);
  view.Select({1, 1, 2, 3});
  editor.PasteClick();
  EXPECT_EQ(other.GetCell(0, 0), (TMultiCell{cmdAbsPosition, 1, 2, 3}));
  EXPECT_EQ(other.GetCell(1, 1), (TMultiCell{cmdSetPID, 4, 5, 6}));
  // The pasted "Abs. Position" has three values on a Corvak, so the row grows to four text lines.
  EXPECT_EQ(view.heights[1], 4 * FakeMultiView::kTextHeight + 8);
}

TEST_F(MultiEditorTest, RowsAreAsHighAsTheirCommandsNeed) {
  table = MakeTable({MotorMagnet, MotorCorvak}, 4);
  table.SetCell(0, 0, {cmdAbsPosition, 10, 0, 0});  // Magnet: one value line
  table.SetCell(0, 1, {cmdSetCP, 0, 0, 0});          // three value lines
  table.SetCell(0, 2, {cmdStop, 0, 0, 0});           // Magnet: none
  table.SetCell(1, 2, {cmdStop, 0, 0, 128});         // Corvak: one
  table.SetCell(0, 3, {cmdFreeze, 0, 0, 0});
  Load();
  view.FocusGrid();
  const int h = FakeMultiView::kTextHeight;
  // A row is as high as its tallest cell: the command line plus the value lines, plus 8 pixels. In
  // state 2 the Magnet's Stop has no value and the Corvak's has one, which gives two lines. The 25
  // is the heading row.
  EXPECT_EQ(view.heights, (std::vector<int>{25, 2 * h + 8, 4 * h + 8, 2 * h + 8, h + 8}));
}

TEST_F(MultiEditorTest, CloseQueryAsksOnlyAboutModifiedTables) {
  Load();
  EXPECT_TRUE(editor.FormCloseQuery());
  editor.SignalClick(0, false, false);
  prompts.Answer(Button::Cancel);
  EXPECT_FALSE(editor.FormCloseQuery());
  EXPECT_EQ(prompts.Boxes().back().type, forms::BoxType::Warning);
  EXPECT_EQ(prompts.Texts().back(), "Do you want to save changes?");
  prompts.Answer(Button::No);
  // Answering No lets the form close without storing, so the Ok count stays at 0.
  EXPECT_TRUE(editor.FormCloseQuery());
  EXPECT_EQ(view.closedWithOk, 0);
  view.stateTable = false;
  prompts.Answer(Button::Yes);
  // Yes runs the Ok path, which closes the form itself, so this query is refused. The query that
  // Ok's own close raises must then pass without asking again.
  EXPECT_FALSE(editor.FormCloseQuery());
  EXPECT_EQ(view.closedWithOk, 1);
  EXPECT_TRUE(editor.FormCloseQuery());  // closing by Ok
}

}  // namespace
}  // namespace dalu::curves::test
