/*
 * Runs the real grid window offscreen, with fake controllers behind the program's device interface
 * and scripted answers for message and file dialogs. Tests press buttons, keys and headers, then
 * compare the window's grid, its document, the transfer log and the recorded prompts. The device
 * box and the type help are real modal dialogs, so their handler is scheduled with WhenShown
 * before the click that opens them. Grid and document are separate objects: devices put straight
 * into the document need the grid's column count set by hand, while the button handlers keep both
 * in step.
 */
#include "tools/grid_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "devicelink/device_codes.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/text_file.h"
#include "shell/device_box.h"
#include "shell/window_registry.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/tools/grid_controllers.h"
#include "tools/data_grid.h"
#include "tools/tool_windows.h"
#include "tools/type_help_box.h"

namespace dalu::tools {
namespace {

enum Column { kName = 1, kAddress = 2, kType = 3, kAccess = 4 };

std::filesystem::path InProgramDir(const std::string& name) { return dalu::test::ProgramDir() / name; }

// Runs `handle` on the modal dialog of type Dialog once it is shown.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> handle) {
  // The zero timer fires inside the dialog's own event loop, while the call that opened it is
  // still blocked. So this has to be called before the click, and the handler has to close the
  // dialog, or the click does not return.
  QTimer::singleShot(0, [handle = std::move(handle)] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    handle(*dialog);
  });
}

// The window shown offscreen over two fake controllers (COM1 and COM2) as
// the program's device interface; failures that reach the barrier are
// shown as the program shows them.
class GridWindow : public testing::Test {
protected:
  void SetUp() override {
    // The handler setting is global and outlives the test, so the old one is kept for TearDown.
    previousHandler_ = forms::SetErrorHandler(forms::ShowError);
    // Handed over before the window is made, so that the window finds an open device interface;
    // the controllers member still reaches the fakes.
    devicelink::DeviceInterface = std::move(open.interface);
    window = new TMdiGridForm(nullptr, {});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  void TearDown() override {
    // The QPointer is null when a test has already closed and deleted the window. Clearing the
    // modified flag keeps close() from asking a question that has no answer queued.
    if (window != nullptr) {
      window->Document().SetModified(false);
      window->close();
    }
    QApplication::processEvents();
    // processEvents does not run deferred deletes here, so they are sent explicitly; the window is
    // gone before the device interface is released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    devicelink::DeviceInterface.reset();
    forms::SetErrorHandler(previousHandler_);
  }

  TGridDocument& Document() { return window->Document(); }
  // A row with its texts and COM1 and COM2 as devices.
  void Row(int row, const std::string& name, const std::string& address, const std::string& type,
           const std::string& access) {
    // Adds through the window's own handler, so the grid's row count follows; the texts go
    // straight into the document.
    if (row > Document().ParameterCount()) window->AddParSpBtnClick();
    for (const auto& [col, text] : {std::pair{kName, name}, {kAddress, address}, {kType, type}, {kAccess, access}})
      Document().SetCellText(text, col, row);
  }
  void TwoDevices() {
    Document().InsertDevice(0, 1, "COM1");
    Document().InsertDevice(1, 2, "COM2");
    // The devices bypass the Add Device button, so the grid has to be told about the two new
    // columns.
    window->Grid().SetColCount(Document().ColCount());
  }
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Saves the grid to `path` through the Save button.
  void SaveAs(const std::filesystem::path& path) {
    // Queued first, as the click runs through the file dialog before it returns.
    prompts.AnswerFile(path.string());
    Click(window->SaveSpeedBtn());
  }

  forms::ScriptedPrompts prompts;
  test::OpenControllers open;
  test::FakeControllers& controllers = *open.controllers;
  QPointer<TMdiGridForm> window;

private:
  forms::ErrorHandler previousHandler_;
};

TEST_F(GridWindow, ANewGridWindow) {
  EXPECT_EQ(window->windowTitle().toStdString(), "New grid");
  EXPECT_EQ(window->size(), QSize(450, 280));
  EXPECT_EQ(window->ClassName(), "TMdiGridForm");
  EXPECT_EQ(window->Extension(), ".grd");
  const TDataGrid& grid = window->Grid();
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 2);
  const int widths[] = {20, 100, 100, 50, 30};
  for (int col = 0; col < 5; ++col) EXPECT_EQ(grid.ColWidth(col), widths[col]) << col;
  EXPECT_EQ(grid.DefaultColWidth(), 80);
  EXPECT_EQ(grid.DefaultRowHeight(), 25);
  // The flag is the enabled state: Delete Parameter is off while a single row is left, and Insert
  // and Delete Device are off while there is no device.
  const std::tuple<QToolButton*, const char*, bool> buttons[] = {
      {window->OpenSpeedBtn(), "Load from File", true},  {window->SaveSpeedBtn(), "Save to File", true},
      {window->SpeedBtnRead(), "Update Read", true},     {window->SpeedBtnWrite(), "Update Write", true},
      {window->CyclicUpdateSpdBt(), "Update Loop", true}, {window->AddParSpBtn(), "Add Parameter", true},
      {window->InsParSpBtn(), "Insert Parameter", true}, {window->DelParSpBtn(), "Delete Parameter", false},
      {window->AddDevSpBtn(), "Add Device", true},       {window->InsDevSpBtn(), "Insert Device", false},
      {window->DelDevSpBtn(), "Delete Device", false}};
  for (const auto& [button, hint, enabled] : buttons) {
    EXPECT_EQ(button->toolTip().toStdString(), hint);
    EXPECT_EQ(button->isEnabled(), enabled) << hint;
  }
  EXPECT_EQ(window->SpeedBtnRead()->text().toStdString(), "R");
  EXPECT_EQ(window->SpeedBtnWrite()->text().toStdString(), "W");
  EXPECT_TRUE(window->CyclicUpdateSpdBt()->isCheckable());
}

TEST_F(GridWindow, RegisteredForCreateGrid) {
  RegisterToolWindows();
  shell::TWindowRegistry& registry = shell::TWindowRegistry::Global();
  ASSERT_TRUE(registry.Has("TMdiGridForm"));
  QPointer<shell::TAbstractMdiChild> made = registry.Create("TMdiGridForm", nullptr, {});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), "TMdiGridForm");
  made->close();
}

TEST_F(GridWindow, ParameterAndDeviceButtons) {
  Click(window->AddParSpBtn());
  EXPECT_EQ(window->Grid().RowCount(), 3);
  EXPECT_TRUE(window->DelParSpBtn()->isEnabled());
  Document().SetCellText("second", kName, 2);
  window->Grid().SetCurrent(kName, 2);
  // The empty row goes in at the current one, so "second" moves from index 1 to index 2.
  Click(window->InsParSpBtn());
  EXPECT_EQ(Document().Parameters().GetName(2), "second");
  Click(window->DelParSpBtn());
  // Two of the three rows are gone, and with one left the button is disabled again.
  Click(window->DelParSpBtn());
  EXPECT_EQ(window->Grid().RowCount(), 2);
  EXPECT_FALSE(window->DelParSpBtn()->isEnabled());

  // Two of the three devices are picked in one go, so the grid grows from 5 to 7 columns.
  WhenShown<shell::TDeviceBox>([](shell::TDeviceBox& box) {
    QListWidget& list = box.DeviceList();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1)->text().toStdString(), "02: COM2");
    list.item(1)->setSelected(true);
    list.item(2)->setSelected(true);
    box.OkButton().click();
  });
  Click(window->AddDevSpBtn());
  EXPECT_EQ(window->Grid().ColCount(), 7);
  EXPECT_EQ(Document().HeaderText(5).text, "02: COM2");
  EXPECT_EQ(Document().HeaderText(6).text, "81: CAN 1");
  EXPECT_TRUE(window->InsDevSpBtn()->isEnabled());
  EXPECT_TRUE(window->DelDevSpBtn()->isEnabled());

  // Column 4 is no device column, so the click raises. The exception ends at the barrier, which
  // shows it as a message. No device box opens, hence no WhenShown.
  window->Grid().SetCurrent(kAccess, 1);
  prompts.Answer(forms::Button::Ok);
  Click(window->InsDevSpBtn());
  EXPECT_EQ(prompts.Events().back(), "Error: Device index out of bounds [OK]");

  WhenShown<shell::TDeviceBox>([](shell::TDeviceBox& box) {
    box.DeviceList().selectAll();
    box.OkButton().click();
  });
  Click(window->DelDevSpBtn());
  EXPECT_EQ(window->Grid().ColCount(), 5);
  EXPECT_FALSE(window->DelDevSpBtn()->isEnabled());
}

TEST_F(GridWindow, TheReadButtonReadsWithItsButtonDisabledAndTheHourglass) {
  TwoDevices();
  Row(1, "read", "0000:0100", "HX", "R");
  Row(2, "write", "0000:0200", "HX", "W");
  controllers.memory[{1, 0x200}] = 0x22;
  std::vector<std::string> during;
  // Called in mid-transfer, when the disabled button and the wait cursor can be observed; both are
  // back to normal once the pass returns.
  controllers.duringTransfer = [&] {
    during.push_back(std::string(window->SpeedBtnRead()->isEnabled() ? "enabled" : "disabled") +
                     (QApplication::overrideCursor() != nullptr &&
                              QApplication::overrideCursor()->shape() == Qt::WaitCursor
                          ? " hourglass"
                          : ""));
  };
  Document().SetModified(false);
  // A right click neither reads nor marks the grid as modified.
  window->SpeedBtnReadMouseUp(Qt::RightButton, {});
  EXPECT_TRUE(controllers.log.empty());
  EXPECT_FALSE(Document().Modified());

  // Shift alone turns the read to the W rows.
  window->SpeedBtnReadMouseUp(Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(controllers.log, (std::vector<std::string>{"read 1 200", "read 2 200"}));
  EXPECT_EQ(during, (std::vector<std::string>{"disabled hourglass", "disabled hourglass"}));
  EXPECT_EQ(window->Grid().Controller().CellText(5, 2).text, "0022");
  EXPECT_TRUE(window->SpeedBtnRead()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Document().Modified());

  controllers.log.clear();
  // With Ctrl held as well, Shift no longer counts and the R rows are read.
  QTest::mouseClick(window->SpeedBtnRead(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(controllers.log, (std::vector<std::string>{"read 1 100", "read 2 100"}));

  controllers.log.clear();
  Click(window->SpeedBtnWrite());
  // Writes back what the Shift read brought: 0x22 is 34 on node 1, and node 2 holds 0.
  EXPECT_EQ(controllers.log, (std::vector<std::string>{"write 1 200 34", "write 2 200 0"}));
  EXPECT_TRUE(window->SpeedBtnWrite()->isEnabled());
}

TEST_F(GridWindow, TheUpdateLoopReadsEachTickUntilAPassFails) {
  TwoDevices();
  Row(1, "read", "0000:0100", "HX", "R");
  // The loop button is still up, so the tick reads nothing.
  window->DoUpdate();
  EXPECT_TRUE(controllers.log.empty());
  Click(window->CyclicUpdateSpdBt());
  ASSERT_TRUE(window->CyclicUpdateSpdBt()->isChecked());
  Document().SetModified(false);
  window->Update();
  // One readable row on two devices gives two reads per tick.
  EXPECT_EQ(controllers.log.size(), 2u);
  EXPECT_TRUE(Document().Modified());
  controllers.memory[{2, 0x100}] = 0x77;
  window->Update();
  EXPECT_EQ(window->Grid().Controller().CellText(6, 1).text, "0077");

  // Now the first device fails: the tick shows the message and the loop button comes up by itself.
  controllers.timeoutAt = {{1, 0x100}};
  prompts.Answer(forms::Button::Ok);
  window->Update();
  EXPECT_FALSE(window->CyclicUpdateSpdBt()->isChecked());
  EXPECT_EQ(prompts.Events().back(),
            "Error: " + devicelink::DeviceResultText(devicelink::resDeviceTimeout) + " [OK]");
}

TEST_F(GridWindow, TheWindowCannotCloseDuringAPass) {
  TwoDevices();
  Row(1, "read", "0000:0100", "HX", "R");
  // On a modified grid a refused close could also come from the save question. The empty prompt
  // list at the end shows that nothing was asked.
  Document().SetModified(false);
  std::vector<bool> closed;
  controllers.duringTransfer = [&] { closed.push_back(window->close()); };
  Click(window->CyclicUpdateSpdBt());
  window->Update();
  window->SpeedBtnReadMouseUp(Qt::LeftButton, {});
  // Two passes, one from the loop tick and one from the button, on two devices each make four
  // attempts.
  EXPECT_EQ(closed, (std::vector<bool>{false, false, false, false}));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(GridWindow, TheCloseQuestionOfAModifiedGrid) {
  struct Case {
    const char* what;
    forms::Button answer;
    std::optional<std::string> file;  // the save dialog's answer after Yes
    bool closes;
  };
  // The cases share one window, so the one that closes it has to be last.
  const Case cases[] = {
      {"cancel", forms::Button::Cancel, std::nullopt, false},
      {"yes with a cancelled dialog", forms::Button::Yes, std::nullopt, false},
      {"yes", forms::Button::Yes, InProgramDir("closed.grd").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Marks the grid as modified again; an unmodified one would close without the question.
    Document().SetCellText("changed", kName, 1);
    prompts.Answer(c.answer);
    // An empty optional is a cancelled file dialog: nothing gets saved, so the window stays open.
    if (c.answer == forms::Button::Yes) prompts.AnswerFile(c.file);
    EXPECT_EQ(window->close(), c.closes);
    EXPECT_EQ(prompts.Boxes().back().text, "File New grid has been modified. Save file?");
    EXPECT_EQ(prompts.Boxes().back().type, forms::BoxType::Confirmation);
    EXPECT_EQ(prompts.Boxes().back().buttons,
              (std::vector<forms::Button>{forms::Button::Yes, forms::Button::No, forms::Button::Cancel}));
  }
  // close() leaves the deletion to a deferred delete; the QPointer turns null once that has run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window, nullptr);
  EXPECT_TRUE(std::filesystem::exists(InProgramDir("closed.grd")));
}

TEST_F(GridWindow, NoClosesWithoutSavingAndReleasesTheLoop) {
  Click(window->CyclicUpdateSpdBt());
  Document().SetCellText("changed", kName, 1);
  prompts.Answer(forms::Button::No);
  // A guarded pointer, as the button goes away with its window. The window still exists after
  // close() until deferred deletes run, so its document can be read below.
  QPointer<QToolButton> loop = window->CyclicUpdateSpdBt();
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(loop->isChecked());
  EXPECT_FALSE(window->Document().UpdateLoop());
  EXPECT_TRUE(prompts.FileDialogs().empty());
}

TEST_F(GridWindow, SavingAsksOnlyAboutAnotherExistingFile) {
  const std::filesystem::path path = InProgramDir("mine.grd");
  // An unnamed window suggests the pattern *.grd; after the save its title is the file name
  // without the folder.
  SaveAs(path);
  EXPECT_EQ(window->windowTitle().toStdString(), "mine.grd");
  EXPECT_EQ(prompts.FileDialogs()[0].filter, "Grid_File (*.grd)|*.grd");
  EXPECT_EQ(prompts.FileDialogs()[0].fileName, "*.grd");
  EXPECT_FALSE(Document().Modified());
  // The first 14 characters are the class name, 12, and its line end. Loading checks this name to
  // refuse files of other windows.
  EXPECT_EQ(dalu::test::ReadFile(path).substr(0, 14), "TMdiGridForm\r\n");

  // The window's own file is suggested by its full path and overwritten without a question.
  SaveAs(path);
  EXPECT_EQ(prompts.FileDialogs()[1].fileName, path.string());
  EXPECT_TRUE(prompts.Boxes().empty());

  const std::filesystem::path other = InProgramDir("other.grd");
  dalu::test::WriteFile(other, "keep me");
  // No keeps both the other file's content and the window's tie to its first file.
  prompts.Answer(forms::Button::No);
  SaveAs(other);
  EXPECT_EQ(prompts.Boxes().back().text, "File already exists. Do you want to overwrite it?");
  EXPECT_EQ(dalu::test::ReadFile(other), "keep me");
  EXPECT_EQ(window->FileName(), path.string());
}

class GridWindowFiles : public GridWindow {
protected:
  void SetUp() override {
    GridWindow::SetUp();
    TwoDevices();
    Row(1, "Speed", "0020:1234", "UI", "R");
    Row(2, "Mode", "0000:FD80", "BN", "W");
    Document().SetCellText("1234", 5, 1);
    // Unlike the default of 80, so that a width lost in the file would show.
    window->Grid().SetColWidth(6, 140);
    // Saving through the button also names the window two.grd and clears the modified flag.
    SaveAs(path);
    saved = dalu::test::ReadFile(path);
  }
  // The Open button on a file with this text.
  void Open(const std::string& text, const std::string& name = "opened.grd") {
    dalu::test::WriteFile(InProgramDir(name), text);
    prompts.AnswerFile(InProgramDir(name).string());
    Click(window->OpenSpeedBtn());
  }
  std::string Replaced(const std::string& from, const std::string& to) const {
    std::string text = saved;
    // Throws if the text does not occur, so a case cannot quietly load the unchanged file.
    text.replace(text.find(from), from.size(), to);
    return text;
  }

  std::filesystem::path path = InProgramDir("two.grd");
  std::string saved;
};

TEST_F(GridWindowFiles, OpenLoadsTheGridAndItsNameAndSavesTheSameBytes) {
  // A third parameter makes four grid rows; the load has to replace them and come back to three.
  window->AddParSpBtnClick();
  Open(saved);
  EXPECT_EQ(window->windowTitle().toStdString(), "opened.grd");
  EXPECT_EQ(window->FileName(), InProgramDir("opened.grd").string());
  EXPECT_EQ(window->Grid().RowCount(), 3);
  EXPECT_EQ(window->Grid().ColCount(), 7);
  EXPECT_EQ(window->Grid().ColWidth(6), 140);
  EXPECT_EQ(window->Grid().ColWidth(4), 30);
  EXPECT_TRUE(window->DelParSpBtn()->isEnabled());
  EXPECT_TRUE(window->DelDevSpBtn()->isEnabled());
  EXPECT_FALSE(Document().Modified());
  EXPECT_EQ(window->Grid().Controller().CellText(5, 1).text, "1234");
  EXPECT_EQ(prompts.FileDialogs().back().fileName, "*.grd");

  const std::filesystem::path again = InProgramDir("opened.grd");
  // opened.grd is the window's own file by now, so saving over it needs no answer.
  SaveAs(again);
  EXPECT_EQ(dalu::test::ReadFile(again), saved);
  dalu::test::SaveScreenshot(*window, "grid_form");
}

TEST_F(GridWindowFiles, ABrokenFileLeavesTheWindowAsItWas) {
  // Leaves an unsaved change in the window, so that each failed load can be checked to keep the
  // rows, the name and the modified flag.
  window->AddParSpBtnClick();
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"another window's file", Replaced("TMdiGridForm", "TMdiErrorForm"), "Invalid file"},
      {"values of another size", Replaced("TDataArray\r\n1\r\n2\r\n2\r\n", "TDataArray\r\n1\r\n1\r\n4\r\n"),
       "Invalid file"},
      {"node 257", Replaced("TDeviceList\r\n1\r\n2\r\n1\r\n", "TDeviceList\r\n1\r\n2\r\n257\r\n"),
       "'257' is not a valid device number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each failed load shows one message. These are the three boxes counted at the end, so the
    // final save has added none.
    prompts.Answer(forms::Button::Ok);
    Open(c.text, "broken.grd");
    EXPECT_EQ(prompts.Events().back(), "Error: " + c.message + " [OK]");
    EXPECT_EQ(window->windowTitle().toStdString(), "two.grd");
    EXPECT_EQ(window->FileName(), path.string());
    EXPECT_EQ(window->Grid().RowCount(), 4);
    EXPECT_EQ(Document().ParameterCount(), 3);
    EXPECT_TRUE(Document().Modified());
  }
  // Save goes to the window's own file, without a question.
  SaveAs(path);
  EXPECT_EQ(prompts.Boxes().size(), 3u);
}

TEST_F(GridWindowFiles, AnUnknownDeviceIsChangedThroughTheDeviceBox) {
  // The question is answered by the script, but the device box is real and needs its own handler.
  prompts.Answer(forms::Button::Yes);
  WhenShown<shell::TDeviceBox>([](shell::TDeviceBox& box) {
    QListWidget& list = box.DeviceList();
    ASSERT_EQ(list.count(), 3);
    list.item(2)->setSelected(true);
    box.OkButton().click();
  });
  // Turns device 2 into 7, which the server does not have; the picked third entry, CAN 1, takes
  // over its column.
  Open(Replaced("2\r\nCOM2\r\n", "7\r\nGone\r\n"));
  EXPECT_EQ(prompts.Texts().back(), "Device 7 does not exist! Change to another device?");
  EXPECT_EQ(Document().HeaderText(6).text, "81: CAN 1");
}

TEST_F(GridWindowFiles, OpenIsRefusedDuringAPass) {
  // Runs once per transfer: two beeps and no open dialog. The save entry and the single file
  // dialog are from SetUp.
  controllers.duringTransfer = [&] { window->OpenSpeedBtnClick(); };
  window->SpeedBtnReadMouseUp(Qt::LeftButton, {});
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"save: ", "beep", "beep"}));
  EXPECT_EQ(prompts.FileDialogs().size(), 1u);
}

TEST_F(GridWindow, ARightPressOnTheTypeHeaderShowsTheTypeHelp) {
  int shown = 0;
  // Capturing by reference holds because the press below does not return before the box is closed.
  WhenShown<TTypeHelpBox>([&](TTypeHelpBox& box) {
    ++shown;
    ASSERT_EQ(box.TypeList().count(), 6);
    EXPECT_EQ(box.TypeList().item(0)->text().toStdString(), "HX   HexDecimal");
    EXPECT_EQ(box.TypeList().item(5)->text().toStdString(), "SI   Signed integer");
    dalu::test::SaveScreenshot(box, "grid_type_help");
    box.accept();
  });
  QHeaderView* header = window->Grid().horizontalHeader();
  // Header sections count from 0 with the name column first, so grid column 3 is section 2; 5
  // pixels further lies inside it.
  const QPoint typeHeader(header->sectionViewportPosition(kType - 1) + 5, 5);
  QTest::mousePress(header->viewport(), Qt::RightButton, {}, typeHeader);
  QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, typeHeader);
  EXPECT_EQ(shown, 1);
  const QPoint nameHeader(header->sectionViewportPosition(kName - 1) + 5, 5);
  QTest::mousePress(header->viewport(), Qt::RightButton, {}, nameHeader);
  QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, nameHeader);
  QApplication::processEvents();
  EXPECT_EQ(shown, 1);
}

TEST_F(GridWindow, OnlyDeviceColumnsMove) {
  TwoDevices();
  TDataGrid& grid = window->Grid();
  // Distinct widths tell the two device columns apart after a move.
  grid.SetColWidth(5, 81);
  grid.SetColWidth(6, 82);
  // Section 1 is grid column 2 and section 4 is grid column 5. The refused move has to leave both
  // the order and the widths as they were.
  grid.horizontalHeader()->moveSection(1, 4);  // "Address" dropped on the first device
  QApplication::processEvents();
  const int widths[] = {20, 100, 100, 50, 30, 81, 82};
  for (int col = 0; col < 7; ++col) EXPECT_EQ(grid.ColWidth(col), widths[col]) << col;
  EXPECT_EQ(Document().HeaderText(5).text, "01: COM1");

  // Grid column 6 moves to place 5 and takes its width of 82 along.
  grid.horizontalHeader()->moveSection(5, 4);
  QApplication::processEvents();
  EXPECT_EQ(Document().HeaderText(5).text, "02: COM2");
  EXPECT_EQ(grid.ColWidth(5), 82);
}

TEST_F(GridWindow, CtrlDownCopiesTheRowBelowAndMovesDown) {
  Row(1, "first", "0020:1234", "UI", "R");
  TDataGrid& grid = window->Grid();
  grid.SetCurrent(kName, 1);
  grid.setFocus();
  // The copy becomes row 2 and the current cell follows it, so pressing the keys again would copy
  // row 2 in turn.
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Controller().CellText(kAddress, 2).text, "0020:1236");
  EXPECT_TRUE(window->DelParSpBtn()->isEnabled());
}

}  // namespace
}  // namespace dalu::tools
