/*
 * Operates the table form and the port and type dialog through their widgets and checks what they
 * show, store and ask. The form tests share a fixture that loads one sample table and a fake
 * controller into the form's editor, and message boxes are answered from a script filled
 * beforehand. Calls that block until a dialog closes are served by a zero timer started before the
 * call.
 */
#include "curves/multi_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "curves/drive_types.h"
#include "curves/multi.h"
#include "curves/multi_table_dialog.h"
#include "curves/multi_vocabulary.h"
#include "curves/set_col_head.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/curves/multi_fixture.h"
#include "tests/support/screenshot.h"

namespace dalu::curves::test {
namespace {

using forms::Button;

// A Corvak column on drive A and a Stepper on drive B with a few commands.
TMulti SampleTable() {
  TMulti table = MakeTable({MotorCorvak, MotorStepper}, 5);
  // MakeTable puts every column on port 1, so the Stepper is moved to drive B here.
  table.Headers().SetPort(1, 2);
  table.SetName("Pick and place");
  table.SetCell(0, 0, {cmdAbsPosition, 5120, 4095, 128});
  table.SetCell(0, 1, {cmdCurve, 3, 0, 0});
  table.SetCell(0, 2, {cmdSetPID, 427, 267, 0});
  table.SetCell(1, 0, {cmdRelPosition, -800, 4096, 128});
  table.SetCell(1, 3, {cmdStop, 0, 0, 128});
  table.SetInput(5, InputGotoState(3));
  // Inputs A to C are on and D is off. Input table entry 5 is binary 0101 and needs only A and C,
  // so it stays in use, while entry 8 is 1000 and needs D.
  table.SetInputMask(0b0111);
  return table;
}

class MultiFormTest : public ::testing::Test {
protected:
  void Open() {
    form.Editor().LoadFromMulti(table, &controller.services);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void ToStateTable() {
    // Pending events are run at once so that the page change has taken effect before a test looks
    // at the focus or sends keys.
    form.TabSet1()->setCurrentIndex(1);
    QCoreApplication::processEvents();
  }

  forms::ScriptedPrompts prompts;
  TestController controller;
  TMulti table = SampleTable();
  // Declared last and so destroyed first, before the table and the controller its editor was
  // loaded from.
  TMultiForm form;
};

TEST_F(MultiFormTest, BothPagesShowTheTable) {
  Open();
  EXPECT_EQ(form.windowTitle(), "Edit Multi Trigger Table");
  EXPECT_EQ(form.MultiEditName()->text(), "Pick and place");
  EXPECT_FALSE(form.InputCheck(3)->isChecked());
  EXPECT_FALSE(form.TriggerCheck(3)->isEnabled());
  EXPECT_FALSE(form.InputList(8)->isEnabled());  // needs input D
  EXPECT_TRUE(form.InputSpin(5)->isVisible());
  EXPECT_EQ(form.InputSpin(5)->value(), 3);
  EXPECT_EQ(form.ButtonOk()->toolTip(), "Close and Keep Changes");
  dalu::test::SaveScreenshot(form, "multi_form_settings");

  ToStateTable();
  EXPECT_TRUE(form.MDDrawGrid()->hasFocus());
  EXPECT_EQ(form.MDDrawGrid()->horizontalHeaderItem(1)->text(), "Drive B - Stepper");
  EXPECT_EQ(form.CommandCbo()->currentText(), "Abs. Position");
  EXPECT_EQ(form.ValueEdit(0)->text(), "99.994");
  EXPECT_TRUE(form.TakePosSpb()->isVisible());
  EXPECT_FALSE(form.TakePosSpb()->isEnabled());  // the panel has no focus
  EXPECT_EQ(form.StructureButton(0)->toolTip(), "Add State");
  dalu::test::SaveScreenshot(form, "multi_form_state_table");
}

// The selection covers all five states, and deleting it is refused with a beep instead of a
// message box.
TEST_F(MultiFormTest, DeleteOnTheWholeTableBeeps) {
  Open();
  ToStateTable();
  form.MDDrawGrid()->selectAll();
  QTest::keyClick(form.MDDrawGrid(), Qt::Key_Delete);
  EXPECT_EQ(prompts.Beeps().size(), 1u);
  EXPECT_TRUE(prompts.Boxes().empty());
  EXPECT_EQ(form.Editor().StateCount(), 5);
}

// Down goes from state 0 to state 1, whose curve number 3 appears in the value field. Return in
// the grid moves the focus to the command list; Return in the value field writes 12 into the table
// itself and gives the focus back to the grid.
TEST_F(MultiFormTest, EnterInTheCommandListCommitsTheCell) {
  Open();
  ToStateTable();
  QTest::keyClick(form.MDDrawGrid(), Qt::Key_Down);
  QTest::keyClick(form.MDDrawGrid(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.CommandCbo());
  EXPECT_EQ(form.ValueEdit(0)->text(), "3");
  form.ValueEdit(0)->setFocus();
  form.ValueEdit(0)->setText("12");
  QTest::keyClick(form.ValueEdit(0), Qt::Key_Return);
  EXPECT_EQ(table.GetCell(0, 1), (TMultiCell{cmdCurve, 12, 0, 0}));
  EXPECT_TRUE(form.MDDrawGrid()->hasFocus());
}

TEST_F(MultiFormTest, CloseAsksAboutChangesYesNoCancel) {
  Open();
  form.InputCheck(0)->click();
  // The answer is queued before close() because the question is asked during that call.
  prompts.Answer(Button::Cancel);
  form.close();
  EXPECT_TRUE(form.isVisible());
  prompts.Answer(Button::No);
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);

  // Answering No has hidden the form, so the table is loaded and shown again to make a new change
  // to ask about.
  form.Editor().LoadFromMulti(table, &controller.services);
  form.show();
  form.InputCheck(0)->click();
  prompts.Answer(Button::Yes);
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>(3, "Do you want to save changes?"));
}

TEST(SetColHead, OffersThePortsAndTypesAndTakesTheFocusToOk) {
  TSetColHead dialog;
  EXPECT_EQ(dialog.windowTitle(), "Set Port and Drive Type");
  // Ask returns only after the dialog closes, so these steps are queued first and run inside it.
  // The port stays at the preset index 1, "Not Assigned", while the type goes from 0 to 2.
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(dialog.focusWidget(), dialog.OkButton());
    dialog.TypeCbo()->setCurrentIndex(2);
    dialog.OkButton()->click();
  });
  const auto choice = dialog.Ask({{"Drive B", "Not Assigned"}, 1, 0, true});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->Port, "Not Assigned");
  EXPECT_EQ(choice->TypeIndex, 2);
  EXPECT_EQ(dialog.TypeCbo()->itemText(0), "Corvak");
}

TEST(MultiTableDialog, OkStoresTheTableAndTheNextRunStartsOnTheFirstPage) {
  forms::ScriptedPrompts prompts;
  QWidget mainWindow;
  TMultiForm& form = CreateMultiForm(&mainWindow);
  EXPECT_EQ(&MultiForm(), &form);
  TMulti table = SampleTable();
  QTimer::singleShot(0, [&] {
    form.ShowPage(1);
    form.MultiEditName()->selectAll();
    QTest::keyClicks(form.MultiEditName(), "Renamed");
    form.ButtonOk()->click();
  });
  EXPECT_TRUE(EditTable(table, nullptr));
  EXPECT_EQ(table.GetName(), "Renamed");
  EXPECT_EQ(form.TabSet1()->currentIndex(), 0);

  // The stored table is marked changed, so Cancel asks.
  prompts.Answer(Button::No);
  QTimer::singleShot(0, [&] { form.ButtonCancel()->click(); });
  EXPECT_FALSE(EditTable(table, nullptr));
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Do you want to save changes?"}));
}

}  // namespace
}  // namespace dalu::curves::test
