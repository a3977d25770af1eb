/*
 * Drives the grid as a shown Qt widget: QTest sends real key and mouse events, and the tests read
 * back the logged events, the cursor and the sizes. The fixture builds a fresh grid of 7 by 4 for
 * each test, and its Edit helper runs one whole edit from F2 to the closing key. Some tests also
 * ask the controller whether an edit is open, since it and the editor widget must agree.
 */
#include "tools/data_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tests/support/test_env.h"
#include "tests/tools/grid_event_log.h"

namespace dalu::tools {
namespace {

using test::EventLog;

// A shown grid of 7 columns and 4 rows whose events are logged; keys go in
// as real key events, to the grid or to its open editor.
class DataGridWidget : public testing::Test {
protected:
  // The window must be exposed and the grid focused before keys are sent. A failed ASSERT here
  // keeps the test body from running.
  void SetUp() override {
    grid.SetColCount(7);
    grid.SetRowCount(4);
    grid.SetEditing(true);
    grid.resize(600, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
  }

  // The open editor of the current cell, or nil.
  QLineEdit* Editor() { return qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex())); }

  // F2 on the cell, the editor's text replaced by `text`, then `end`.
  void Edit(int col, int row, const QString& text, Qt::Key end = Qt::Key_Return) {
    grid.SetCurrent(col, row);
    QTest::keyClick(&grid, Qt::Key_F2);
    QLineEdit* editor = Editor();
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "cell " + std::to_string(col) + "," + std::to_string(row));
    // Ctrl+A selects the old text, so that typing replaces it. An empty text needs Backspace,
    // because typing nothing would leave the old one in place.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
      QTest::keyClick(editor, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(editor, text);
    }
    QTest::keyClick(editor, end);
    QApplication::processEvents();  // Return closes the editor by a queued call
  }

  void CtrlKey(Qt::Key key) { QTest::keyClick(&grid, key, Qt::ControlModifier); }

  TDataGrid grid;
  // Declared after the grid, whose events it needs when it is constructed.
  EventLog log{grid.Events()};
};

// Neither a repaint nor a direct draw of the cell being edited may report an event or end the
// edit, so the log still holds only the start.
TEST_F(DataGridWidget, PaintingOnlyDraws) {
  grid.SetCurrent(2, 3);
  QTest::keyClick(&grid, Qt::Key_F2);
  ASSERT_NE(Editor(), nullptr);
  grid.viewport()->repaint();
  grid.DrawCellNow(2, 3);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 2,3 start"}));
  EXPECT_TRUE(grid.Controller().Editing());
}

TEST_F(DataGridWidget, AnEditEndsWhenItsEditorCloses) {
  Edit(2, 3, "1F40");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 2,3 start", "edit 2,3 end", "set 2,3 1F40"}));
  EXPECT_FALSE(grid.Controller().Editing());
  EXPECT_EQ(Editor(), nullptr);
}

// No F2 here: the key itself opens the editor, and its 7 takes the place of the old text instead
// of being added to it.
TEST_F(DataGridWidget, TypingOnACellReplacesItsText) {
  grid.SetCurrent(6, 2);
  QTest::keyClick(&grid, Qt::Key_7);
  QLineEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 6,2 start", "edit 6,2 end", "set 6,2 7"}));
}

// The second edit of the same cell shows that Escape drops one edit only and leaves nothing behind
// for the next.
TEST_F(DataGridWidget, EscDropsTheEdit) {
  Edit(5, 1, "77", Qt::Key_Escape);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 5,1 start", "edit 5,1 end"}));
  log.lines.clear();
  Edit(5, 1, "78");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 5,1 start", "edit 5,1 end", "set 5,1 78"}));
}

// Tab hands the text over as Return does, then moves the cursor from column 3 to column 4.
TEST_F(DataGridWidget, TabEndsTheEditAndMovesOn) {
  Edit(3, 2, "x", Qt::Key_Tab);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 3,2 start", "edit 3,2 end", "set 3,2 x"}));
  EXPECT_EQ(grid.Col(), 4);
  EXPECT_EQ(Editor(), nullptr);  // the next cell is not opened
}

// Columns 1 and 4 hand over an empty text, which shows in the log as a line ending in a space;
// columns 5 and 6 hand over FalseValue.
TEST_F(DataGridWidget, AnEmptiedCellHandsOverFalseValueInValueColumns) {
  for (const int col : {1, 4, 5, 6}) Edit(col, 1, "");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 1,1 start", "edit 1,1 end", "set 1,1 ", "edit 4,1 start",
                                                 "edit 4,1 end", "set 4,1 ", "edit 5,1 start", "edit 5,1 end",
                                                 "set 5,1 FalseValue", "edit 6,1 start", "edit 6,1 end",
                                                 "set 6,1 FalseValue"}));
}

// In column 3 Ctrl+Right reports nothing and Ctrl+Left reports only the row. Two plain Right
// presses lead to column 5, where both directions name their cell. The cursor stays put at each
// Ctrl+arrow checked, so the table's own navigation did not act on the key.
TEST_F(DataGridWidget, CtrlKeysByColumn) {
  grid.SetCurrent(3, 2);
  CtrlKey(Qt::Key_Right);
  EXPECT_EQ(grid.Col(), 3);  // consumed: the cursor stays
  CtrlKey(Qt::Key_Left);
  EXPECT_EQ(grid.Col(), 3);
  QTest::keyClick(&grid, Qt::Key_Right);
  QTest::keyClick(&grid, Qt::Key_Right);
  EXPECT_EQ(grid.Col(), 5);
  CtrlKey(Qt::Key_Right);
  CtrlKey(Qt::Key_Left);
  CtrlKey(Qt::Key_Down);
  EXPECT_EQ(grid.Row(), 2);
  CtrlKey(Qt::Key_C);
  CtrlKey(Qt::Key_V);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"left fixed 2", "right 5,2", "left 5,2", "down 5,2", "copy", "paste"}));
}

// Shift+Down twice from row 1 stretches the selection to row 3, so {2, 1, 2, 3} means column 2,
// rows 1 to 3. The current row moves along with the far end.
TEST_F(DataGridWidget, ARangeOfRowsIsSelected) {
  grid.SetRangeSelect(true);
  grid.SetCurrent(2, 1);
  EXPECT_EQ(grid.Selection(), (TGridRect{2, 1, 2, 1}));
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid.Selection(), (TGridRect{2, 1, 2, 3}));
  EXPECT_EQ(grid.Row(), 3);
}

// A font of 16 points asks for more than 12 pixels, so the header and the rows must take the
// height given and not one fitted to the text.
TEST_F(DataGridWidget, FixedRowAndColumnTakeTheSizesGiven) {
  grid.setFont(QFont("Arial", 16));
  grid.SetDefaultRowHeight(12);
  grid.SetColWidth(0, 8);
  QApplication::processEvents();
  EXPECT_EQ(grid.horizontalHeader()->height(), 12);
  EXPECT_EQ(grid.ColWidth(0), 8);
  // Row index 1 of the view starts right below index 0, so its position equals one row height.
  EXPECT_EQ(grid.rowViewportPosition(1), 12);
}

TEST_F(DataGridWidget, LayoutRoundTripAndARefusedBlock) {
  grid.SetDefaultRowHeight(25);
  grid.SetColWidth(0, 20);
  grid.SetColWidth(1, 150);
  grid.SetColWidth(6, 33);
  const std::filesystem::path path = dalu::test::ProgramDir() / "grid.txt";
  {
    rtl::TextFileWriter file(path);
    grid.SaveToText(file);
    file.Close();
  }
  TDataGrid loaded;
  rtl::TextFileReader file(path);
  loaded.LoadFromText(file);
  EXPECT_EQ(loaded.ColCount(), 7);
  EXPECT_EQ(loaded.DefaultRowHeight(), 25);
  for (int col = 0; col < 7; ++col) EXPECT_EQ(loaded.ColWidth(col), grid.ColWidth(col)) << col;

  // The second width, -40, is refused after the count 3 has been read. The grid must still have
  // its 7 columns and the width 150, so nothing may be applied before the whole block has been
  // accepted.
  dalu::test::WriteFile(path, "TDataGrid\n1\n3\n25\n20\n-40\n10\n");
  rtl::TextFileReader bad(path);
  EXPECT_THROW(loaded.LoadFromText(bad), rtl::EConvertError);
  EXPECT_EQ(loaded.ColCount(), 7);
  EXPECT_EQ(loaded.ColWidth(1), 150);
}

// The header's own move must not last: section 0 is back in its place, the drop is reported as an
// event, and the widths have moved instead, from 111, 22, 33 to 22, 33, 111.
TEST_F(DataGridWidget, ADraggedColumnIsMovedByTheOwnerWithItsWidth) {
  grid.SetColWidth(1, 111);
  grid.SetColWidth(2, 22);
  grid.SetColWidth(3, 33);
  grid.horizontalHeader()->moveSection(0, 2);  // column 1 dropped at column 3
  QApplication::processEvents();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"column 1>3"}));
  EXPECT_EQ(grid.horizontalHeader()->visualIndex(0), 0);
  EXPECT_EQ(grid.ColWidth(1), 22);
  EXPECT_EQ(grid.ColWidth(2), 33);
  EXPECT_EQ(grid.ColWidth(3), 111);
  grid.MoveColumn(3, 1);  // the owner takes it back
  EXPECT_EQ(grid.ColWidth(1), 111);
}

TEST_F(DataGridWidget, MousePressesNameTheirCell) {
  QHeaderView* header = grid.horizontalHeader();
  // The fixed column is not a section of this header, so section 2 is grid column 3. The header
  // counts as row 0, which gives 3,0; the 5 pixels put the press inside the section.
  const QPoint typeHeader(header->sectionViewportPosition(2) + 5, 5);
  QTest::mousePress(header->viewport(), Qt::RightButton, {}, typeHeader);
  QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, typeHeader);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"right press 3,0"}));
}

}  // namespace
}  // namespace dalu::tools
