/*
 * Exercises the grid controller without a widget: the tests call its edit and key methods directly
 * and compare the lines that EventLog collects from its events. The layout tests pass text blocks
 * through a file in the test's program directory and check both the exact bytes written and the
 * refusal of malformed blocks.
 */
#include "tools/data_grid_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tests/support/test_env.h"
#include "tests/tools/grid_event_log.h"

namespace dalu::tools {
namespace {

using test::EventLog;

// The order is part of the check: the end of the edit is reported before the new text is handed
// over.
TEST(DataGridController, EditCycleReportsStartEndAndText) {
  TDataGridController grid;
  EventLog log(grid.events);
  grid.BeginEdit(2, 3);
  EXPECT_TRUE(grid.Editing());
  EXPECT_EQ(grid.EditText(2, 3), "cell 2,3");
  grid.SetEditText(2, 3, "1F40");
  grid.EndEdit();
  EXPECT_FALSE(grid.Editing());
  grid.EndEdit();  // nothing open: nothing reported
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 2,3 start", "edit 2,3 end", "set 2,3 1F40"}));
}

// Escape only marks the edit; the EndEdit that follows still reports the end but drops the 12. The
// second cycle on the same cell shows that the mark is gone by then, as the 13 arrives.
TEST(DataGridController, EscDropsTheEdit) {
  TDataGridController grid;
  EventLog log(grid.events);
  grid.BeginEdit(5, 1);
  grid.SetEditText(5, 1, "12");
  EXPECT_FALSE(grid.KeyDown(TGridKey::Escape, TShiftState::None, 5, 1));  // the editor still closes itself
  grid.EndEdit();
  grid.BeginEdit(5, 1);
  grid.SetEditText(5, 1, "13");
  grid.EndEdit();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"edit 5,1 start", "edit 5,1 end", "edit 5,1 start",
                                                 "edit 5,1 end", "set 5,1 13"}));
}

// Columns 4 and 5 test both sides of a border: an emptied cell hands over an empty text in column
// 4 and the word FalseValue in column 5. Column 0 expects the word too.
TEST(DataGridController, AnEmptiedValueCellHandsOverFalseValue) {
  const std::pair<int, const char*> cases[] = {{0, "FalseValue"}, {1, ""}, {4, ""}, {5, "FalseValue"}, {9, "FalseValue"}};
  for (const auto& [col, handed] : cases) {
    TDataGridController grid;
    // Starts as a text that no case expects, so an event that does not fire fails the check.
    std::string text = "none";
    grid.events.OnSetCellText = [&](const std::string& edited, int, int) { text = edited; };
    grid.BeginEdit(col, 1);
    grid.SetEditText(col, 1, "");
    grid.EndEdit();
    EXPECT_EQ(text, handed) << col;
  }
}

TEST(DataGridController, CtrlKeysByColumnAreAlwaysConsumed) {
  struct Case {
    TGridKey key;
    int col;
    const char* event;  // empty: none fires
  };
  // The key must be consumed even where no event is expected, as for Ctrl+Right in columns 3 and
  // 4. Ctrl+Left names its cell in column 6, but in columns 1 and 4 it reports only the row.
  const Case cases[] = {
      {TGridKey::Right, 5, "right 5,2"}, {TGridKey::Right, 3, ""},         {TGridKey::Right, 4, ""},
      {TGridKey::Left, 6, "left 6,2"},   {TGridKey::Left, 1, "left fixed 2"}, {TGridKey::Left, 4, "left fixed 2"},
      {TGridKey::Down, 2, "down 2,2"},   {TGridKey::C, 3, "copy"},         {TGridKey::V, 7, "paste"},
  };
  for (const Case& c : cases) {
    TDataGridController grid;
    EventLog log(grid.events);
    EXPECT_TRUE(grid.KeyDown(c.key, TShiftState::Ctrl, c.col, 2)) << c.event;
    EXPECT_EQ(log.lines, c.event[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.event});
  }
  TDataGridController grid;
  EventLog log(grid.events);
  // These three must be neither consumed nor reported; the empty log at the end of the test shows
  // the second part.
  EXPECT_FALSE(grid.KeyDown(TGridKey::Other, TShiftState::Ctrl, 5, 2));
  EXPECT_FALSE(grid.KeyDown(TGridKey::Right, TShiftState::None, 5, 2));
  EXPECT_FALSE(grid.KeyDown(TGridKey::C, TShiftState::Other, 5, 2));
  TDataGridController silent;  // without events the keys are consumed all the same
  EXPECT_TRUE(silent.KeyDown(TGridKey::Left, TShiftState::Ctrl, 6, 2));
  EXPECT_TRUE(log.lines.empty());
}

TEST(DataGridController, CellTextsComeFromTheirEvents) {
  TDataGridController grid;
  EXPECT_EQ(grid.CellText(1, 1), TCellText{});
  // 300 characters go in and 255 are expected back, with the letter beside them unchanged.
  grid.events.OnGetCellText = [](int, int) { return TCellText{std::string(300, 'x'), 'C'}; };
  grid.events.OnGetColHeader = [](int col) { return TCellText{"col " + std::to_string(col), 'R'}; };
  grid.events.OnGetRowHeader = [](int row) { return TCellText{"row " + std::to_string(row), 'Q'}; };
  EXPECT_EQ(grid.CellText(1, 1), (TCellText{std::string(255, 'x'), 'C'}));
  // Row 0 asks the column header event and column 0 the row header event. Cell 0,0 lies in both
  // and must stay empty.
  EXPECT_EQ(grid.CellText(3, 0), (TCellText{"col 3", 'R'}));
  EXPECT_EQ(grid.CellText(0, 4), (TCellText{"row 4", 'Q'}));
  EXPECT_EQ(grid.CellText(0, 0), TCellText{});
}

std::filesystem::path LayoutFile() { return dalu::test::ProgramDir() / "layout.txt"; }

TEST(GridLayout, RoundTripThroughItsTextBlock) {
  // Six columns, a row height of 25 and one width per column; the file holds them in this order,
  // after the class name and a 1.
  const TGridLayout layout{6, 25, {20, 150, 100, 40, 100, 100}};
  {
    rtl::TextFileWriter file(LayoutFile());
    SaveGridLayout(file, layout);
    // A line behind the block shows that loading stops after the last width and leaves the reader
    // there.
    file.WriteLine("after");
    file.Close();
  }
  EXPECT_EQ(dalu::test::ReadFile(LayoutFile()),
            "TDataGrid\r\n1\r\n6\r\n25\r\n20\r\n150\r\n100\r\n40\r\n100\r\n100\r\nafter\r\n");
  rtl::TextFileReader file(LayoutFile());
  EXPECT_EQ(LoadGridLayout(file), layout);
  std::string line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "after");
}

// A block with another class name or another second line is no error and gives nullopt, while bad
// figures raise EConvertError with the offending text.
TEST(GridLayout, OtherBlocksAndBadNumbers) {
  struct Case {
    const char* text;
    const char* error;  // empty: no layout, nothing raised
  };
  // The count 2147483647 has to be refused before any width is read, or the message would be about
  // the missing line. That happens with two columns and one width: the absent line counts as an
  // empty number.
  const Case cases[] = {
      {"TDataGrid\n2\n6\n25\n", ""},
      {"TStringGrid\n1\n1\n25\n20\n", ""},
      {"TDataGrid\n1\n-3\n25\n", "'-3' is not a valid grid size"},
      {"TDataGrid\n1\n0\n25\n", "'0' is not a valid grid size"},
      {"TDataGrid\n1\n2147483647\n25\n", "'2147483647' is not a valid grid size"},
      {"TDataGrid\n1\n2\n25\n20\n-1\n", "'-1' is not a valid grid size"},
      {"TDataGrid\n1\n2\n25\n20\n99999\n", "'99999' is not a valid grid size"},
      {"TDataGrid\n1\n2\n-25\n20\n20\n", "'-25' is not a valid grid size"},
      {"TDataGrid\n1\n2\n25\n20\n", "'' is not a valid integer value"},
      {"TDataGrid\n1\nsix\n", "'six' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    dalu::test::WriteFile(LayoutFile(), c.text);
    rtl::TextFileReader file(LayoutFile());
    try {
      EXPECT_EQ(LoadGridLayout(file), std::nullopt) << c.text;
      // Reached only when nothing was raised, so a case that expects an error fails here.
      EXPECT_STREQ(c.error, "") << c.text;
    } catch (const rtl::EConvertError& error) {
      EXPECT_STREQ(error.what(), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace dalu::tools
