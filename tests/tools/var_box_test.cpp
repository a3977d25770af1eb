/*
 * Drives the variable box as a user would: buttons are clicked, texts are typed through the grid's
 * editor, and files are opened and saved in the program directory. Dialogs and message boxes take
 * their answers from ScriptedPrompts, so a test queues them before the click that needs them, in
 * the order in which they are asked. Row 0 of the grid is the header, so the grid has one row more
 * than there are variables. The last test covers the program-wide box instead of a local one.
 */
#include "tools/var_box.h"

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "platform/forms/exception_barrier.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/tools/described_controller.h"
#include "tests/tools/grid_typing.h"
#include "tools/data_grid.h"

namespace dalu::tools {
namespace {

using enum TVariableKind;

enum Column { kName = 1, kAddress = 2, kType = 3, kUnit = 4, kScale = 5 };

std::filesystem::path InProgramDir(const std::string& name) { return dalu::test::ProgramDir() / name; }

// The box shown offscreen; errors that reach the barrier are shown as the
// program shows them (error beep and box), so the scripted prompts see them.
class VarBoxWindow : public testing::Test {
protected:
  // The old handler is kept for TearDown, so the change does not leak into other tests. Waiting
  // for exposure makes sure the window is up before clicks and keys are sent.
  void SetUp() override {
    previousHandler_ = forms::SetErrorHandler(forms::ShowError);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  }
  void TearDown() override { forms::SetErrorHandler(previousHandler_); }

  // The text typed into a cell through the grid's editor.
  void Type(int col, int row, const QString& text) { test::TypeIntoCell(box.Grid(), col, row, text); }
  // Asks the controller the same question as the grid's painting does, so it gives the text on
  // show, such as the dashes of a parameter.
  std::string Cell(int col, int row) { return box.Grid().Controller().CellText(col, row).text; }
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  forms::ScriptedPrompts prompts;
  TVarBox box;

private:
  forms::ErrorHandler previousHandler_;
};

TEST_F(VarBoxWindow, ANewBoxHoldsOneEmptyVariableThatCannotBeRemoved) {
  EXPECT_EQ(box.windowTitle().toStdString(), "Variable-Panel");
  EXPECT_EQ(box.VariableCount(), 1);
  EXPECT_EQ(box.Grid().RowCount(), 2);
  EXPECT_EQ(box.Grid().ColCount(), 6);
  EXPECT_FALSE(box.DelVarBtn()->isEnabled());
  const int widths[] = {20, 150, 100, 40, 100, 100};
  for (int col = 0; col < 6; ++col) EXPECT_EQ(box.Grid().ColWidth(col), widths[col]) << col;
  EXPECT_EQ(box.Grid().DefaultRowHeight(), 25);
  const std::pair<QAbstractButton*, const char*> hints[] = {
      {box.OpenVarFileBtn(), "Open from File"}, {box.SaveVarToFileBtn(), "Save to File"},
      {box.AddVarBtn(), "Add Variable"},        {box.InsertVarBtn(), "Insert Variable"},
      {box.DelVarBtn(), "Remove Variable"}};
  for (const auto& [button, hint] : hints) EXPECT_EQ(button->toolTip().toStdString(), hint);
  EXPECT_EQ(box.OkBtn()->text().toStdString(), "Ok");
  EXPECT_EQ(box.CancelBtn()->text().toStdString(), "Cancel");
  // The two buttons sit side by side around the middle of the panel.
  const int middle = box.OkBtn()->parentWidget()->width() / 2;
  // QRect::right() is the last pixel inside, hence the + 1; the gap is 4 pixels, 2 on each side of
  // the middle.
  EXPECT_EQ(box.OkBtn()->geometry().right() + 1, middle - 2);
  EXPECT_EQ(box.CancelBtn()->x(), middle + 2);
}

TEST_F(VarBoxWindow, AddInsertAndRemoveVariables) {
  Click(box.AddVarBtn());
  EXPECT_EQ(box.Grid().RowCount(), 3);
  EXPECT_EQ(box.Grid().Row(), 2);
  EXPECT_TRUE(box.DelVarBtn()->isEnabled());
  Type(kName, 2, "second");
  box.Grid().SetRow(2);
  // Inserts in front of the current row: the new variable takes row 2, the cursor stays there, and
  // "second" moves to row 3.
  Click(box.InsertVarBtn());
  EXPECT_EQ(box.Grid().Row(), 2);
  Type(kName, 2, "inserted");
  EXPECT_EQ(box.Name(0), "");
  EXPECT_EQ(box.Name(1), "inserted");
  EXPECT_EQ(box.Name(2), "second");
  box.Grid().SetRow(1);
  Click(box.DelVarBtn());
  EXPECT_EQ(box.Grid().RowCount(), 3);
  EXPECT_TRUE(box.DelVarBtn()->isEnabled());
  box.Grid().SetRow(1);
  Click(box.DelVarBtn());
  EXPECT_EQ(box.Grid().RowCount(), 2);
  EXPECT_FALSE(box.DelVarBtn()->isEnabled());
  EXPECT_EQ(box.Name(0), "second");
  // Called directly, not from a click, so the exception reaches the test and no error box is
  // recorded.
  EXPECT_THROW(box.InsertVariable(3), rtl::Exception);
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(VarBoxWindow, AddingScrollsToTheLastRow) {
  for (int i = 0; i < 20; ++i) Click(box.AddVarBtn());
  const TDataGrid& grid = box.Grid();
  EXPECT_EQ(grid.RowCount(), 22);
  // If 10 rows fit, the top row is 22 - 10 = 12, and rows 12 to 21 are on show, 21 being the last.
  EXPECT_EQ(grid.TopRow(), grid.RowCount() - grid.VisibleRowCount());
}

TEST_F(VarBoxWindow, SavingOverAFileAsksFirst) {
  const std::filesystem::path path = InProgramDir("vars.ova");
  dalu::test::WriteFile(path, "keep me");
  prompts.AnswerFile(path.string());
  prompts.Answer(forms::Button::No);
  Click(box.SaveVarToFileBtn());
  EXPECT_EQ(dalu::test::ReadFile(path), "keep me");
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(prompts.Boxes()[0].type, forms::BoxType::Warning);
  EXPECT_EQ(prompts.Boxes()[0].text, "File already exists. Do you want to overwrite it?");
  EXPECT_EQ(prompts.Boxes()[0].buttons, (std::vector<forms::Button>{forms::Button::Yes, forms::Button::No}));
  EXPECT_EQ(prompts.FileDialogs()[0].filter, "Import_Export_Var_File(*.ova)|*.ova");

  // No file name means the dialog was cancelled: nothing is written and nothing asked.
  prompts.AnswerFile(std::nullopt);
  Click(box.SaveVarToFileBtn());
  EXPECT_EQ(dalu::test::ReadFile(path), "keep me");

  Type(kName, 1, "Position");
  prompts.AnswerFile(path.string());
  prompts.Answer(forms::Button::Yes);
  Click(box.SaveVarToFileBtn());
  EXPECT_EQ(dalu::test::ReadFile(path), "TVariableList\r\n1\r\n1\r\nPosition\r\n\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n");

  const std::filesystem::path fresh = InProgramDir("new.ova");
  prompts.AnswerFile(fresh.string());
  // A new name brings no question, so no answer is queued and the number of boxes stays at 2.
  Click(box.SaveVarToFileBtn());
  EXPECT_EQ(dalu::test::ReadFile(fresh), dalu::test::ReadFile(path));
  EXPECT_EQ(prompts.Boxes().size(), 2u);
}

TEST_F(VarBoxWindow, LoadingFitsTheGridAndAWrongFileChangesNothing) {
  const std::filesystem::path path = InProgramDir("three.ova");
  // Values are stored in decimal: 64896 is 0xFD80 and 49219 is 0xC043. The parameter C has six
  // lines, the other two have eight.
  dalu::test::WriteFile(path,
                        "TVariableList\n1\n3\nA\n1F40\n1\n8000\nUI\nmm\n0.5\n\nB\nFD80.3\n2\n64896\nBIT\n\n1\n3\n"
                        "C\n#C043\n3\n49219\nUI\n\n");
  prompts.AnswerFile(path.string());
  Click(box.OpenVarFileBtn());
  EXPECT_EQ(box.VariableCount(), 3);
  EXPECT_EQ(box.Grid().RowCount(), 4);
  EXPECT_TRUE(box.DelVarBtn()->isEnabled());
  EXPECT_EQ(Cell(kScale, 1), "0.5");
  EXPECT_EQ(Cell(kType, 2), "BIT");
  EXPECT_EQ(Cell(kUnit, 3), "--");
  EXPECT_EQ(box.BitNumber(1), 3);

  const std::filesystem::path wrong = InProgramDir("wrong.ova");
  dalu::test::WriteFile(wrong, "TMdiOsciForm\n1\n");
  prompts.AnswerFile(wrong.string());
  // The load fails inside the click; the barrier shows the error as a box, which needs this
  // answer.
  prompts.Answer(forms::Button::Ok);
  Click(box.OpenVarFileBtn());
  EXPECT_EQ(prompts.Events().back(), "Error: Invalid file [OK]");
  EXPECT_EQ(box.VariableCount(), 3);

  const std::filesystem::path empty = InProgramDir("empty.ova");
  // A stored count of 0 is honoured: loading can empty the box, though its button cannot remove
  // the last variable.
  dalu::test::WriteFile(empty, "TVariableList\n1\n0\n");
  prompts.AnswerFile(empty.string());
  Click(box.OpenVarFileBtn());
  EXPECT_EQ(box.VariableCount(), 0);
  EXPECT_EQ(box.Grid().RowCount(), 1);
  EXPECT_FALSE(box.DelVarBtn()->isEnabled());
}

TEST_F(VarBoxWindow, TheOwnersServicesAndCallbackAreUsedWhileItLives) {
  test::DescribedController controller;
  auto window = std::make_unique<QObject>();
  int refreshes = 0;
  box.SetOwner(window.get(), &controller.services, [&] { ++refreshes; });
  Type(kAddress, 1, "#C043");
  EXPECT_EQ(box.Kind(0), Parameter);
  EXPECT_EQ(box.Name(0), "Velocity");
  box.ReleaseOwner(nullptr);  // not the owner: nothing happens
  Click(box.OkBtn());
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(box.result(), QDialog::Accepted);

  box.show();
  // Destroying the owner drops its services and its callback: the next id is refused with a beep,
  // the name stays, and Ok refreshes nothing.
  window.reset();
  Type(kAddress, 1, "#C044");
  EXPECT_EQ(box.Kind(0), Invalid);
  EXPECT_EQ(box.Name(0), "Velocity");
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"beep"}));
  Click(box.OkBtn());
  EXPECT_EQ(refreshes, 1);

  box.show();
  auto closing = std::make_unique<QObject>();
  box.SetOwner(closing.get(), &controller.services, [&] { ++refreshes; });
  // Released by hand while the owner still lives, with the same effect on the callback as its
  // destruction.
  box.ReleaseOwner(closing.get());
  Click(box.CancelBtn());
  EXPECT_EQ(box.result(), QDialog::Rejected);
  Click(box.OkBtn());
  EXPECT_EQ(refreshes, 1);
}

TEST_F(VarBoxWindow, PictureWithAWordABitAndAParameter) {
  test::DescribedController controller;
  box.SetOwner(nullptr, &controller.services, nullptr);
  Type(kName, 1, "Position");
  Type(kAddress, 1, "1f40");
  Type(kType, 1, "SI");
  Type(kUnit, 1, "mm");
  Type(kScale, 1, "0.5");
  Click(box.AddVarBtn());
  Type(kName, 2, "Ready");
  Type(kAddress, 2, "FD80.3");
  Click(box.AddVarBtn());
  Type(kAddress, 3, "#C043");
  EXPECT_EQ(Cell(kAddress, 1), "1F40");
  EXPECT_EQ(Cell(kType, 2), "BIT");
  EXPECT_EQ(Cell(kName, 3), "Velocity");
  EXPECT_EQ(Cell(kScale, 3), "--");
  EXPECT_TRUE(prompts.Events().empty());
  box.Grid().SetCurrent(kName, 1);
  dalu::test::SaveScreenshot(box, "var_box");
}

TEST(VarBoxOfTheProgram, OneBoxOwnedByTheMainWindow) {
  EXPECT_THROW(VarBox(), rtl::Exception);
  auto mainWindow = std::make_unique<QWidget>();
  // A second call returns the same box. The box is a child of the main window and dies with it;
  // VarBox() throws before the first call and after that deletion, rather than hand out a box that
  // is gone.
  TVarBox& box = CreateVarBox(mainWindow.get());
  EXPECT_EQ(&CreateVarBox(mainWindow.get()), &box);
  EXPECT_EQ(&VarBox(), &box);
  EXPECT_EQ(box.parentWidget(), mainWindow.get());
  mainWindow.reset();
  EXPECT_THROW(VarBox(), rtl::Exception);
}

}  // namespace
}  // namespace dalu::tools
