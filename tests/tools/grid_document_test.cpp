/*
 * Drives TGridDocument without a window and checks its cells, device transfers, row and column
 * commands and file format. The fixtures wire one document to fake controllers, which hold memory
 * by node and address and log the transfers, and to a scripted device box, which hands out queued
 * answers and records the lists it was shown. A test fills rows through SetCellText, runs a
 * command, then compares cells, log and prompts. Answers have to be queued before the call that
 * asks for them. Grid rows and columns start at 1 here, parameter, device and value indexes at 0.
 */
#include "tools/grid_document.h"

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tests/support/test_env.h"
#include "tests/tools/grid_controllers.h"
#include "tools/tool_errors.h"

namespace dalu::tools {
namespace {

// Column 0 comes before the parameter texts, and device index n is shown in column kFirstDevice +
// n: COM2, index 1, is column 6.
enum Column { kName = 1, kAddress = 2, kType = 3, kAccess = 4, kFirstDevice = 5 };

using Lines = std::vector<std::string>;

class GridDocumentTest : public testing::Test {
protected:
  // Row `row` (added when it is the next one) with its four texts.
  void Row(int row, const std::string& name, const std::string& address, const std::string& type,
           const std::string& access) {
    // At most one row is appended per call, so rows have to be filled in ascending order; row 1
    // exists from the start and is just overwritten.
    if (row > grid.ParameterCount()) grid.InsertParameter(grid.ParameterCount());
    grid.SetCellText(name, kName, row);
    grid.SetCellText(address, kAddress, row);
    grid.SetCellText(type, kType, row);
    grid.SetCellText(access, kAccess, row);
  }
  void AddDevices(const Lines& lines) {
    // The box takes its answer from this queue while AddDevices runs, so the push comes first.
    box.answers.push_back(lines);
    grid.AddDevices();
  }
  // COM1 and COM2 as columns 5 and 6.
  void TwoDevices() { AddDevices({"01: COM1", "02: COM2"}); }
  std::string Cell(int col, int row) const { return grid.CellText(col, row).text; }
  void Memory(std::uint8_t node, std::int32_t address, std::int32_t value) {
    // The node is the device number, not the grid column: after TwoDevices node 2 feeds column 6.
    controllers.memory[{node, address}] = value;
  }
  void ExpectErrorShown(const std::string& text) {
    // ASSERT leaves this helper but not the calling test; that is enough to keep back() off an
    // empty list.
    ASSERT_FALSE(prompts.Events().empty());
    EXPECT_EQ(prompts.Events().back(), "Error: " + text + " [OK]");
  }

  forms::ScriptedPrompts prompts;
  // The grid is given a raw pointer to the interface in here, so open and box are declared before
  // it and destroyed after it.
  test::OpenControllers open;
  test::FakeControllers& controllers = *open.controllers;
  test::ScriptedDeviceBox box;
  TGridDocument grid{open.interface.get(), box.Choice()};
};

TEST_F(GridDocumentTest, ANewGridHasOneEmptyRowAndNoDevice) {
  EXPECT_EQ(grid.ParameterCount(), 1);
  EXPECT_EQ(grid.DeviceCount(), 0);
  // Five columns are column 0 plus the four texts, and two rows are the header plus one parameter.
  // The value array counts neither, hence 0 by 1.
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Values().ColCount(), 0);
  EXPECT_EQ(grid.Values().RowCount(), 1);
  EXPECT_FALSE(grid.Modified());
  EXPECT_EQ(grid.CellText(kType, 1), (TCellText{"HX", 'L'}));
  EXPECT_EQ(grid.CellText(kAccess, 1), (TCellText{" ", 'C'}));
}

TEST_F(GridDocumentTest, HeadersAndCellsWithTheirAlignment) {
  TwoDevices();
  Row(1, "Speed", "0020:1234", "UI", "R");
  // The two halves of the address text form one number: 0020:1234 is 0x0020 * 0x10000 + 0x1234 =
  // 0x201234. Node 1 gets no value here, so column 5 shows 0.
  Memory(2, 0x201234, 1234);
  ASSERT_TRUE(grid.ReadValues('R'));
  const std::pair<int, TCellText> headers[] = {
      {kName, {"Name", 'L'}}, {kAddress, {"Address", 'R'}}, {kType, {"Type", 'L'}},
      {kAccess, {"A", 'C'}},  {5, {"01: COM1", 'R'}},       {6, {"02: COM2", 'R'}}};
  for (const auto& [col, header] : headers) EXPECT_EQ(grid.HeaderText(col), header) << col;
  const std::pair<int, TCellText> cells[] = {{kName, {"Speed", 'L'}}, {kAddress, {"0020:1234", 'R'}},
                                             {kType, {"UI", 'L'}},    {kAccess, {"R", 'C'}},
                                             {5, {"0", 'R'}},         {6, {"1234", 'R'}}};
  for (const auto& [col, cell] : cells) EXPECT_EQ(grid.CellText(col, 1), cell) << col;
  // Row 2 lies past the last parameter and column 7 past the last device; both give empty text
  // instead of raising.
  EXPECT_EQ(grid.CellText(kName, 2), TCellText{});
  EXPECT_EQ(grid.CellText(7, 1).text, "");
}

// Rows 1 to 6 over COM1 and COM2: only row 1 is a valid "R" row that is not
// being edited; row 6 is the "W" row.
class GridPassTest : public GridDocumentTest {
protected:
  void SetUp() override {
    TwoDevices();
    Row(1, "read", "0000:0100", "HX", "R");
    Row(2, "blank", "0000:0200", "HX", " ");
    Row(3, "bad address", "xyz", "HX", "R");
    Row(4, "bad type", "0000:0400", "ZZ", "R");
    Row(5, "edited", "0000:0500", "HX", "R");
    Row(6, "write", "0000:0600", "HX", "W");
    // Editing one cell, here COM1's, takes the whole row out of read passes: node 2 is not read at
    // 0x500 either.
    grid.EditState(kFirstDevice, 5, true);
    for (std::int32_t address : {0x100, 0x200, 0x400, 0x500, 0x600}) {
      // Different offsets tell the devices apart: address 0x100 holds 0x101 on COM1 and 0x102 on
      // COM2.
      Memory(1, address, address + 1);
      Memory(2, address, address + 2);
    }
    // Filling the grid marked it as modified; cleared so that a test sees what its own calls do to
    // the flag.
    grid.SetModified(false);
  }
};

TEST_F(GridPassTest, OnlyValidReadRowsNotBeingEditedAreRead) {
  // Skipped rows are no failure: the pass still returns true and shows no message.
  EXPECT_TRUE(grid.ReadValues('R'));
  EXPECT_EQ(controllers.log, (Lines{"read 1 100", "read 2 100"}));
  EXPECT_EQ(Cell(5, 1), "0101");
  EXPECT_EQ(Cell(6, 1), "0102");
  // Unread rows keep their zero value. Valid ones (2, 5, 6) show it as 0000, while a bad address
  // or type (3, 4) gives an empty cell.
  for (int row = 2; row <= 6; ++row) EXPECT_EQ(Cell(5, row), row == 2 || row >= 5 ? "0000" : "") << row;
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(GridPassTest, ShiftReadsTheWriteRows) {
  EXPECT_TRUE(grid.ReadValues('W'));
  EXPECT_EQ(controllers.log, (Lines{"read 1 600", "read 2 600"}));
  EXPECT_EQ(Cell(6, 6), "0602");
}

TEST_F(GridPassTest, WritesGoToTheWriteRowsEvenWhileEdited) {
  grid.SetCellText("1a2b", 5, 6);
  grid.SetCellText("7", 6, 6);
  // Set after the texts, because a value cell under edit refuses new text. Unlike a read pass, a
  // write pass does not skip the edited row.
  grid.EditState(kFirstDevice, 6, true);
  EXPECT_TRUE(grid.WriteValues());
  // The log has addresses in hex and values in decimal: 1a2b is 4096 + 2560 + 32 + 11 = 6699.
  EXPECT_EQ(controllers.log, (Lines{"write 1 600 6699", "write 2 600 7"}));
}

TEST_F(GridPassTest, AChangedCellIsShownAfterEachValue) {
  Lines shown;
  grid.OnValueShown = [&](int col, int row) { shown.push_back(std::to_string(col) + "," + std::to_string(row)); };
  grid.ReadValues('R');
  EXPECT_EQ(shown, (Lines{"5,1", "6,1"}));
}

TEST_F(GridPassTest, ADeviceErrorEndsThePassAndTheLoop) {
  Row(7, "later", "0000:0700", "HX", "R");
  // Row 1 succeeds on COM1 and fails on COM2, so the pass stops in the middle of the row and does
  // not get to row 7.
  controllers.timeoutAt = {{2, 0x100}};
  grid.SetUpdateLoop(true);
  prompts.Answer(forms::Button::Ok);
  grid.CyclicRead();
  EXPECT_FALSE(grid.UpdateLoop());
  EXPECT_FALSE(grid.Busy());
  EXPECT_TRUE(grid.Modified());
  EXPECT_EQ(controllers.log, (Lines{"read 1 100", "read 2 100"}));
  ExpectErrorShown(devicelink::DeviceResultText(devicelink::resDeviceTimeout));
  EXPECT_EQ(prompts.Beeps(), (std::vector<forms::BeepKind>{forms::BeepKind::Error}));

  // The failure has switched the loop off, so another tick reads nothing.
  controllers.log.clear();
  grid.CyclicRead();
  EXPECT_TRUE(controllers.log.empty());
}

TEST_F(GridPassTest, WithoutADeviceInterfaceAPassFailsWithAMessage) {
  TGridDocument alone(nullptr, box.Choice());
  // A new row already has type HX, so an address, an access letter and a device make it readable;
  // the null interface is then the one reason to fail.
  alone.SetCellText("100", kAddress, 1);
  alone.SetCellText("R", kAccess, 1);
  alone.InsertDevice(0, 1, "COM1");
  prompts.Answer(forms::Button::Ok);
  EXPECT_FALSE(alone.ReadValues('R'));
  ExpectErrorShown("Device interface not open");
}

TEST_F(GridPassTest, ATickDuringAPassDoesNothing) {
  // The loop is on so that the nested CyclicRead would start a pass if the busy state did not hold
  // it back.
  grid.SetUpdateLoop(true);
  int nested = 0;
  controllers.duringTransfer = [&] {
    // Runs inside both transfers of the outer pass. The nested calls return true although they
    // move nothing: a running pass does not count as a failure, so a tick in the meantime neither
    // shows an error nor ends the loop.
    ++nested;
    EXPECT_TRUE(grid.Busy());
    EXPECT_TRUE(grid.ReadValues('R'));
    grid.CyclicRead();
    EXPECT_TRUE(grid.ReadCell(kFirstDevice, 1));
    EXPECT_TRUE(grid.WriteCell(kFirstDevice, 6));
  };
  EXPECT_TRUE(grid.ReadValues('R'));
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(controllers.log, (Lines{"read 1 100", "read 2 100"}));
  EXPECT_TRUE(grid.UpdateLoop());
  EXPECT_FALSE(grid.Busy());
}

// Everything that would shift the rows or columns under a running pass.
TEST_F(GridPassTest, StructureCommandsBeepDuringAPass) {
  // Without a copied range Paste would be refused anyway. Rows 1 and 2 would fit at row 3, so the
  // running pass is what stops it.
  grid.Copy(1, 2);
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"insert parameter", [&] { grid.InsertParameter(0); }},
      {"delete parameter", [&] { grid.DeleteParameter(0); }},
      {"insert device", [&] { grid.InsertDevice(0, 3, "x"); }},
      {"delete device", [&] { grid.DeleteDevice(0); }},
      {"add devices", [&] { grid.AddDevices(); }},
      {"insert devices", [&] { grid.InsertDevices(kFirstDevice); }},
      {"delete devices", [&] { grid.DeleteDevices(); }},
      {"ctrl down", [&] { EXPECT_FALSE(grid.InsertCopyBelow(1)); }},
      {"paste", [&] { EXPECT_FALSE(grid.Paste(3)); }},
      {"column move", [&] { EXPECT_FALSE(grid.MoveColumn(5, 6)); }},
      {"row move", [&] { grid.MoveRow(1, 2); }},
  };
  bool ran = false;
  const std::size_t boxes = box.shown.size();
  controllers.duringTransfer = [&] {
    // The commands run in the first of the two transfers; the second returns at once.
    if (std::exchange(ran, true)) return;
    for (const auto& [what, command] : commands) {
      SCOPED_TRACE(what);
      // Counted per command, so that each has to give one beep of its own.
      const std::size_t beeps = prompts.Beeps().size();
      command();
      EXPECT_EQ(prompts.Beeps().size(), beeps + 1);
      EXPECT_EQ(prompts.Beeps().back(), forms::BeepKind::Default);
    }
  };
  grid.ReadValues('R');
  EXPECT_EQ(grid.ParameterCount(), 6);
  EXPECT_EQ(grid.DeviceCount(), 2);
  EXPECT_EQ(grid.HeaderText(5).text, "01: COM1");
  EXPECT_EQ(Cell(kName, 1), "read");
  // Row 3 has an unreadable address and shows none; a paste would have given it a valid one. The
  // unchanged box count below shows that the device commands are refused before the box opens.
  EXPECT_EQ(Cell(kAddress, 3), "");
  EXPECT_EQ(box.shown.size(), boxes);
  // ReadValues by itself does not mark the grid as modified.
  EXPECT_FALSE(grid.Modified());
}

TEST_F(GridPassTest, SingleCellsAndRows) {
  // Row 2 has a blank access letter: single cells and rows are transferred whatever the letter is,
  // unlike in a pass.
  EXPECT_TRUE(grid.ReadCell(6, 2));
  EXPECT_EQ(Cell(6, 2), "0202");
  Memory(2, 0x200, 9);
  controllers.log.clear();
  grid.ReadRow(2);
  EXPECT_EQ(controllers.log, (Lines{"read 1 200", "read 2 200"}));
  EXPECT_EQ(Cell(6, 2), "0009");
  controllers.log.clear();
  EXPECT_TRUE(grid.WriteCell(5, 2));
  // Writes what ReadRow brought to COM1: 0x200 + 1 = 0x201, which is 513.
  EXPECT_EQ(controllers.log, (Lines{"write 1 200 513"}));

  // Invalid rows and columns beyond the devices are never transferred.
  controllers.log.clear();
  EXPECT_FALSE(grid.ReadCell(5, 3));
  EXPECT_FALSE(grid.WriteCell(5, 4));
  EXPECT_FALSE(grid.ReadCell(7, 1));
  EXPECT_FALSE(grid.ReadCell(4, 1));
  EXPECT_TRUE(controllers.log.empty());
  // One beep for each of the four refused calls above.
  EXPECT_EQ(prompts.Beeps().size(), 4u);

  controllers.timeoutAt = {{1, 0x100}};
  prompts.Answer(forms::Button::Ok);
  // The timeout on COM1 ends the row, so COM2 is not asked.
  grid.ReadRow(1);
  EXPECT_EQ(controllers.log, (Lines{"read 1 100"}));
  EXPECT_FALSE(grid.Busy());
}

TEST_F(GridDocumentTest, TypedValues) {
  TwoDevices();
  Row(1, "hex", "0000:0100", "HX", "R");
  Row(2, "signed", "0000:0200", "SI", "R");
  Row(3, "float", "0000:0300", "FP", "R");
  Row(4, "invalid", "xyz", "HX", "R");
  grid.SetCellText("0012", 5, 1);
  grid.SetCellText("-5", 5, 2);
  struct Case {
    int row;
    const char* typed;
    const char* shown;
  };
  // The cases build on each other: refused text leaves the value of the case before. HX goes up to
  // FFFF, so 10000 is refused. SI takes 65535 as the 16-bit pattern FFFF and shows 65535 - 65536 =
  // -1, but refuses -40000 and 70000, which do not fit 16 bits. Row 4 has no valid address, so its
  // cell stays empty.
  const Case cases[] = {
      {1, "xyz", "0012"},        {1, "10000", "0012"},  {1, TDataGridController::kFalseValue, "0012"},
      {1, "1a2b", "1A2B"},       {1, "ffff", "FFFF"},   {2, "65535", "-1"},
      {2, "-40000", "-1"},       {2, "70000", "-1"}, {2, "32767", "32767"},  {3, "1.5", " 1.50000000000000"},
      {3, "0", " 1.50000000000000"},              {4, "12", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    grid.SetModified(false);
    grid.SetCellText(c.typed, 5, c.row);
    EXPECT_EQ(Cell(5, c.row), c.shown);
    // Set even when the text was refused: the flag follows the attempt, not the change.
    EXPECT_TRUE(grid.Modified());
  }
  // Column 0, row 2 of the array is COM1 on grid row 3. The array keeps a raw integer form of 1.5,
  // not its text.
  EXPECT_EQ(grid.Values().GetValue(0, 2), 0x00400000);
  // A value cell being edited is not overwritten by its edit's end either.
  grid.EditState(5, 1, true);
  grid.SetCellText("0001", 5, 1);
  EXPECT_EQ(Cell(5, 1), "FFFF");
  grid.EditState(5, 1, false);
  grid.SetCellText("0001", 5, 1);
  EXPECT_EQ(Cell(5, 1), "0001");
  EXPECT_EQ(Cell(6, 1), "0000");
}

TEST_F(GridDocumentTest, AccessLetters) {
  const std::pair<const char*, char> cases[] = {{"r", 'R'}, {"R", 'R'}, {"w", 'W'}, {"W", 'W'},
                                                {"x", ' '}, {"RW", ' '}, {"", ' '}};
  for (const auto& [typed, letter] : cases) {
    // Starting from R shows that unknown text clears the letter instead of leaving the old one.
    grid.SetCellText("R", kAccess, 1);
    grid.SetCellText(typed, kAccess, 1);
    EXPECT_EQ(grid.Parameters().GetAccess(0), letter) << typed;
  }
}

TEST_F(GridDocumentTest, TheChangeEventNamesTheGridRow) {
  Row(2, "two", "", "HX", "R");
  std::vector<int> rows;
  // Attached after Row, so the texts that set the row up are not recorded.
  grid.OnRowChanged = [&](int row) { rows.push_back(row); };
  grid.SetCellText("0000:0010", kAddress, 2);
  grid.SetCellText("UI", kType, 2);
  grid.SetCellText("renamed", kName, 2);
  // Address and type report the row, counted from 1; the rename does not.
  EXPECT_EQ(rows, (std::vector<int>{2, 2}));
}

TEST_F(GridDocumentTest, CtrlDownCopiesTheRowTwoBytesFurtherBelowIt) {
  TwoDevices();
  Row(1, "first", "0020:1234", "UI", "R");
  Row(2, "last", "0000:0010", "HX", "W");
  grid.SetCellText("5", 5, 1);
  grid.SetCellText("6", 6, 1);
  grid.SetModified(false);
  // Row 1 is duplicated with its values as a new row 2, and the old row 2 becomes row 3. The
  // address goes up by 2, from 0020:1234 to 0020:1236.
  ASSERT_TRUE(grid.InsertCopyBelow(1));
  EXPECT_EQ(grid.ParameterCount(), 3);
  EXPECT_EQ(Cell(kName, 2), "first");
  EXPECT_EQ(Cell(kAddress, 2), "0020:1236");
  EXPECT_EQ(Cell(kType, 2), "UI");
  EXPECT_EQ(Cell(kAccess, 2), "R");
  EXPECT_EQ(Cell(5, 2), "5");
  EXPECT_EQ(Cell(6, 2), "6");
  EXPECT_EQ(Cell(kName, 3), "last");
  EXPECT_TRUE(grid.Modified());
  // Three rows exist now, so row 4 has nothing to copy.
  EXPECT_FALSE(grid.InsertCopyBelow(4));
}

// Rows a to d at 10, 20, 30, 40 with the values 1 to 4 on COM1.
class GridPasteTest : public GridDocumentTest {
protected:
  void SetUp() override {
    AddDevices({"01: COM1"});
    const char* names[] = {"a", "b", "c", "d"};
    for (int row = 1; row <= 4; ++row) {
      // Address text is read as hex and needs no colon: 10 becomes 0000:0010.
      Row(row, names[row - 1], std::to_string(row * 10), "UI", "R");
      grid.SetCellText(std::to_string(row), 5, row);
    }
  }
  // One line per row with name, address and COM1's value, such as "a 0000:0010 1", so that the
  // whole grid compares at once.
  Lines Rows() const {
    Lines rows;
    for (int row = 1; row <= grid.ParameterCount(); ++row)
      rows.push_back(Cell(kName, row) + " " + Cell(kAddress, row) + " " + Cell(5, row));
    return rows;
  }
};

TEST_F(GridPasteTest, AnOverlappingRangeIsCopiedAsItWas) {
  grid.Copy(1, 2);
  // Paste overwrites rows 2 and 3 and adds 2 to each address. Row 2 is both source and target, yet
  // b arrives in row 3 at 0020 + 2 = 0022. The sources therefore have to be taken before the first
  // row is overwritten; otherwise row 3 would get a second copy of a.
  ASSERT_TRUE(grid.Paste(2));
  EXPECT_EQ(Rows(), (Lines{"a 0000:0010 1", "a 0000:0012 1", "b 0000:0022 2", "d 0000:0040 4"}));
}

TEST_F(GridPasteTest, ARangeThatDoesNotFitOrIsGonePastesNothing) {
  const Lines before = Rows();
  // Nothing has been copied yet.
  EXPECT_FALSE(grid.Paste(1));
  grid.Copy(1, 2);
  // Two rows from row 4 on would need a row 5, and a paste does not add rows.
  EXPECT_FALSE(grid.Paste(4));
  EXPECT_EQ(Rows(), before);
  ASSERT_TRUE(grid.Paste(3));
  EXPECT_EQ(Rows()[3], "b 0000:0022 2");

  grid.Copy(3, 4);
  // Index 3 is row 4, the end of the copied range. With it gone the range no longer pastes,
  // although the target has room.
  grid.DeleteParameter(3);
  EXPECT_FALSE(grid.Paste(1));
  EXPECT_EQ(grid.ParameterCount(), 3);
}

TEST_F(GridPasteTest, RowAndDeviceColumnMoves) {
  // Row 1 ends up at position 3 and the rows between slide up, each with its value.
  grid.MoveRow(1, 3);
  EXPECT_EQ(Rows(), (Lines{"b 0000:0020 2", "c 0000:0030 3", "a 0000:0010 1", "d 0000:0040 4"}));
  // There are four rows, so a move from row 5 is ignored without an error.
  grid.MoveRow(5, 1);
  EXPECT_EQ(Rows()[0], "b 0000:0020 2");

  AddDevices({"02: COM2"});
  // Row 1 is now b with 2 on COM1; a 9 on COM2 makes the swap of the values visible.
  grid.SetCellText("9", 6, 1);
  grid.SetModified(false);
  EXPECT_TRUE(grid.MoveColumn(6, 5));
  EXPECT_EQ(grid.HeaderText(5).text, "02: COM2");
  EXPECT_EQ(Cell(5, 1), "9");
  EXPECT_EQ(Cell(6, 1), "2");
  EXPECT_TRUE(grid.Modified());
  // With two devices the movable columns are 5 and 6; each pair has at least one end outside them.
  for (const auto& [from, to] : {std::pair{2, 5}, {5, 4}, {1, 3}, {5, 7}}) {
    EXPECT_FALSE(grid.MoveColumn(from, to)) << from << ">" << to;
  }
  EXPECT_EQ(grid.HeaderText(5).text, "02: COM2");
}

TEST_F(GridDocumentTest, StructureIndexesOutsideTheListsRaise) {
  TwoDevices();
  // An insert accepts an index equal to the count, a delete does not. DeleteParameter(1) is that
  // border case with one parameter, and its message starts in lower case, unlike the one for index
  // 2, so the exact texts matter.
  const std::pair<std::function<void()>, const char*> calls[] = {
      {[&] { grid.InsertParameter(-1); }, "Parameter index out of bounds"},
      {[&] { grid.InsertParameter(2); }, "Parameter index out of bounds"},
      {[&] { grid.DeleteParameter(-1); }, "Parameter index out of bounds"},
      {[&] { grid.DeleteParameter(2); }, "Parameter index out of bounds"},
      {[&] { grid.DeleteParameter(1); }, "parameter index out of bounds"},
      {[&] { grid.InsertDevice(-1); }, "Device index out of bounds"},
      {[&] { grid.InsertDevice(3); }, "Device index out of bounds"},
      {[&] { grid.DeleteDevice(2); }, "Device index out of bounds"},
      {[&] { grid.DeleteDevice(-1); }, "Device index out of bounds"},
  };
  for (const auto& [call, message] : calls) {
    try {
      call();
      ADD_FAILURE() << "no exception, expected " << message;
    } catch (const rtl::Exception& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
  EXPECT_EQ(grid.ParameterCount(), 1);
  EXPECT_EQ(grid.DeviceCount(), 2);
}

TEST_F(GridDocumentTest, InsertingDevicesFromTheFixedColumnsRaises) {
  for (int col = 1; col <= 4; ++col) {
    try {
      grid.InsertDevices(col);
      ADD_FAILURE() << "no exception in column " << col;
    } catch (const rtl::Exception& error) {
      EXPECT_STREQ(error.what(), "Device index out of bounds");
    }
  }
  // The column is checked before the box opens, so nobody is asked for devices that could not be
  // inserted.
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(GridDocumentTest, DevicesThroughTheDeviceBox) {
  // The text is split into number and name, and the number is read as hex: "81: CAN 1" is device
  // 0x81.
  AddDevices({"81: CAN 1"});
  EXPECT_EQ(box.shown.back(), (Lines{"01: COM1", "02: COM2", "81: CAN 1"}));
  EXPECT_EQ(grid.Devices().GetNumber(0), 0x81);
  EXPECT_EQ(grid.Devices().GetName(0), "CAN 1");
  EXPECT_TRUE(grid.Modified());

  box.answers.push_back(Lines{"01: COM1", "02: COM2"});
  grid.InsertDevices(kFirstDevice);
  // CAN 1 is already in the grid and is no longer offered.
  EXPECT_EQ(box.shown.back(), (Lines{"01: COM1", "02: COM2"}));
  Lines headers;
  for (int col = 5; col < grid.ColCount(); ++col) headers.push_back(grid.HeaderText(col).text);
  // Each chosen device goes in at column 5, so the later one pushes the earlier one to the right
  // and the two end up in reverse order.
  EXPECT_EQ(headers, (Lines{"02: COM2", "01: COM1", "81: CAN 1"}));
  EXPECT_EQ(grid.Values().ColCount(), 3);

  // An empty optional is Cancel. The list shown is empty because the grid already has the three
  // devices on offer.
  box.answers.push_back(std::nullopt);
  grid.AddDevices();
  EXPECT_EQ(box.shown.back(), Lines{});
  EXPECT_EQ(grid.DeviceCount(), 3);

  box.answers.push_back(Lines{"01: COM1", "81: CAN 1"});
  grid.DeleteDevices();
  // Deleting offers the grid's own devices, here by number and not in column order. The choice is
  // matched by device: by position, the first and third columns would go and COM1 would be left.
  EXPECT_EQ(box.shown.back(), (Lines{"01: COM1", "02: COM2", "81: CAN 1"}));
  EXPECT_EQ(grid.DeviceCount(), 1);
  EXPECT_EQ(grid.HeaderText(5).text, "02: COM2");
  EXPECT_EQ(grid.Values().ColCount(), 1);
}

class GridFileTest : public GridDocumentTest {
protected:
  std::filesystem::path path = dalu::test::ProgramDir() / "two.grd";

  void SetUp() override {
    TwoDevices();
    Row(1, "Speed", "0020:1234", "UI", "R");
    Row(2, "Mode", "0000:FD80", "BN", "W");
    grid.SetCellText("1234", 5, 1);
    // On a BN row 101 is binary, so the file holds 5.
    grid.SetCellText("101", 6, 2);
  }
  void Save(TGridDocument& document, const std::filesystem::path& file) {
    rtl::TextFileWriter writer(file);
    // The caller supplies the frame, as the document has no window: 280, 450, 10 and 20 become the
    // first four lines, the layout the TDataGrid section.
    document.SaveToFile(writer, TGridFrame{280, 450, 10, 20, TGridLayout{7, 25, {20, 100, 100, 50, 30, 80, 80}}});
    writer.Close();
  }
  // Loads the file into a fresh document.
  void Load(TGridDocument& document, const std::string& text) {
    // Overwrites path, so a test has to read the saved file before it loads a text.
    dalu::test::WriteFile(path, text);
    rtl::TextFileReader reader(path);
    document.LoadFromFile(reader);
  }
};

TEST_F(GridFileTest, SaveLoadSaveGivesTheSameBytes) {
  Save(grid, path);
  EXPECT_FALSE(grid.Modified());
  const std::string saved = dalu::test::ReadFile(path);
  EXPECT_EQ(saved.substr(0, saved.find("TParameterList")),
            "280\r\n450\r\n10\r\n20\r\n"
            "TDataGrid\r\n1\r\n7\r\n25\r\n20\r\n100\r\n100\r\n50\r\n30\r\n80\r\n80\r\n"
            "TDataArray\r\n1\r\n2\r\n2\r\n1234\r\n0\r\n0\r\n5\r\n");
  EXPECT_EQ(saved.substr(saved.find("TDeviceList")), "TDeviceList\r\n1\r\n2\r\n1\r\nCOM1\r\n2\r\nCOM2\r\n");

  TGridDocument loaded(open.interface.get(), box.Choice());
  Load(loaded, saved);
  EXPECT_EQ(loaded.ParameterCount(), 2);
  EXPECT_EQ(loaded.CellText(6, 2).text, "101");
  const std::filesystem::path again = dalu::test::ProgramDir() / "again.grd";
  Save(loaded, again);
  EXPECT_EQ(dalu::test::ReadFile(again), saved);
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(GridFileTest, TakeOverGivesTheWindowTheLoadedGrid) {
  Save(grid, path);
  TGridDocument window(open.interface.get(), box.Choice());
  window.InsertParameter(1);
  TGridDocument loaded(open.interface.get(), box.Choice());
  Load(loaded, dalu::test::ReadFile(path));
  window.TakeOver(loaded);
  EXPECT_FALSE(window.Modified());
  EXPECT_EQ(window.ParameterCount(), 2);
  EXPECT_EQ(window.HeaderText(6).text, "02: COM2");
  std::vector<int> rows;
  // Set on the window after the takeover: parameters that came from the loaded document have to
  // report to this one from now on.
  window.OnRowChanged = [&](int row) { rows.push_back(row); };
  window.SetCellText("UI", kType, 2);
  EXPECT_EQ(rows, std::vector<int>{2});
}

TEST_F(GridFileTest, BrokenFilesAreRefused) {
  Save(grid, path);
  const std::string saved = dalu::test::ReadFile(path);
  // If the text is not found, std::string::replace throws, so a changed format breaks the test
  // instead of loading an unchanged file.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = saved;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  // 1 by 4 still makes four values, so the lines after them stay in step and just the size
  // disagrees with two parameters and two devices. 257 would wrap to 1 in a byte. The bad address
  // has a letter O for the zero in 2101812, which is 0x201234.
  const Case cases[] = {
      {"no window numbers", "TDataGrid\r\n1\r\n"},
      {"empty", ""},
      {"more values than devices", replaced("TDataArray\r\n1\r\n2\r\n2\r\n", "TDataArray\r\n1\r\n1\r\n4\r\n")},
      {"a device past a byte", replaced("TDeviceList\r\n1\r\n2\r\n1\r\n", "TDeviceList\r\n1\r\n2\r\n257\r\n")},
      {"a bad address", replaced("2101812", "21O1812")},
      {"no devices", saved.substr(0, saved.find("TDeviceList"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGridDocument loaded(open.interface.get(), box.Choice());
    EXPECT_THROW(Load(loaded, c.text), rtl::Exception);
  }
  // The one list is from SetUp; no broken file got as far as the device box.
  EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(GridFileTest, ADeviceTheServerDoesNotKnowMayBeChanged) {
  Save(grid, path);
  const std::string saved = dalu::test::ReadFile(path);
  std::string withSeven = saved;
  withSeven.replace(withSeven.find("2\r\nCOM2\r\n"), 9, "7\r\nOld7\r\n");
  const std::string question = "Device 7 does not exist! Change to another device?";
  struct Case {
    const char* what;
    forms::Button answer;
    std::optional<Lines> chosen;  // after Yes; nothing: Cancel
    const char* header;
  };
  // The device is replaced after Yes with exactly one chosen device; the other answers keep the
  // number and name from the file.
  const Case cases[] = {
      {"no", forms::Button::No, std::nullopt, "07: Old7"},
      {"yes and one device", forms::Button::Yes, Lines{"81: CAN 1"}, "81: CAN 1"},
      {"yes and two devices", forms::Button::Yes, Lines{"01: COM1", "81: CAN 1"}, "07: Old7"},
      {"yes and none selected", forms::Button::Yes, Lines{}, "07: Old7"},
      {"yes and cancel", forms::Button::Yes, std::nullopt, "07: Old7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t boxes = box.shown.size();
    prompts.Answer(c.answer);
    // Queued just when the box will open; otherwise the answer would be left over for the next
    // case.
    if (c.answer == forms::Button::Yes) box.answers.push_back(c.chosen);
    TGridDocument loaded(open.interface.get(), box.Choice());
    Load(loaded, withSeven);
    EXPECT_EQ(prompts.Boxes().back().text, question);
    EXPECT_EQ(prompts.Boxes().back().buttons, (std::vector<forms::Button>{forms::Button::Yes, forms::Button::No}));
    EXPECT_EQ(loaded.HeaderText(5).text, "01: COM1");
    EXPECT_EQ(loaded.HeaderText(6).text, c.header);
    // Loading leaves the grid unmodified even where the device was changed.
    EXPECT_FALSE(loaded.Modified());
    if (c.answer == forms::Button::Yes) {
      // Unlike AddDevices, this box also offers COM1, which the grid already has.
      EXPECT_EQ(box.shown.back(), (Lines{"01: COM1", "02: COM2", "81: CAN 1"}));
    }
    EXPECT_EQ(box.shown.size(), boxes + (c.answer == forms::Button::Yes ? 1 : 0));
  }
  EXPECT_EQ(prompts.Boxes().size(), 5u);
}

}  // namespace
}  // namespace dalu::tools
