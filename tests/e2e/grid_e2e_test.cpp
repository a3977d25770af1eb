// The parameter grid end to end: the window in this test program, its
// device interface starting daluserv, which opens COM1 and COM2 on two
// simulated controllers of one dalusim. The same round runs once more as a
// client of an Xvfb display of its own, where it also saves the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "devicelink/device_interface.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/message_pump.h"
#include "platform/forms/scripted_prompts.h"
#include "shell/device_box.h"
#include "tests/support/program_start.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb_display.h"
#include "tests/tools/grid_typing.h"
#include "tools/data_grid.h"
#include "tools/grid_form.h"

namespace dalu::tools {
namespace {

// Column indexes in the grid. Each device adds one column after the access column, so two
// controllers make seven columns, 0 to 6.
enum Column { kName = 1, kAddress = 2, kType = 3, kAccess = 4, kCom1 = 5, kCom2 = 6 };

constexpr int kUpdateTimerMs = 1000;  // the main window's update timer

std::filesystem::path InProgramDir(const std::string& name) { return dalu::test::ProgramDir() / name; }

// Puts two simulated controllers behind the global DeviceInterface, opened before a test begins,
// and keeps track of the grid windows so that they are gone before the interface is.
class GridEndToEnd : public testing::Test {
protected:
  void SetUp() override {
    // The handler is process-wide, so the earlier one is kept and put back in TearDown.
    previousHandler_ = forms::SetErrorHandler(forms::ShowError);
    ASSERT_TRUE(simulator.Start({"--controllers", "2", "--comports", dalu::test::ProgramDir().string()}));
    dalu::test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\nDevice2=COM2\r\n");
    devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
        devicelink::TDeviceInterface::Setup{InProgramDir("CORDALU.INI"), {}, &dialogs});
    ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    ASSERT_EQ(devicelink::DeviceInterface->Devices().Count(), 2);
  }
  // The order matters: windows are closed and deleted first, then the interface they work with is
  // released, while the dialogs it points to are still alive as members.
  void TearDown() override {
    for (QPointer<TMdiGridForm>& window : windows) {
      if (window == nullptr) continue;
      // With the modified mark cleared, closing has no changes to ask about.
      window->Document().SetModified(false);
      window->close();
    }
    // No event loop runs between tests, so deletions that closing has postponed are carried out
    // here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    devicelink::DeviceInterface.reset();
    forms::SetErrorHandler(previousHandler_);
  }

  // Shows a window at a fixed place and waits until it is exposed, so that clicks and typing reach
  // it. The size of 560 by 280 is also what the Xvfb test expects of the saved picture.
  TMdiGridForm& NewWindow() {
    auto* window = new TMdiGridForm(nullptr, {});
    windows.emplace_back(window);
    window->move(40, 40);
    window->resize(560, 280);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return *window;
  }
  // Text typed into a cell through the grid's editor.
  static void Type(TDataGrid& grid, int col, int row, const QString& text) {
    test::TypeIntoCell(grid, col, row, text);
  }
  static void TypeRow(TDataGrid& grid, int row, const char* name, const char* address, const char* type,
                      const char* access) {
    Type(grid, kName, row, name);
    Type(grid, kAddress, row, address);
    Type(grid, kType, row, type);
    Type(grid, kAccess, row, access);
  }
  static std::string Cell(TMdiGridForm& window, int col, int row) {
    return window.Grid().Controller().CellText(col, row).text;
  }
  std::string Sim(const std::string& command) { return simulator.Control(command); }

  sim::DalusimProcess simulator;
  dalu::test::RecordingDialogs dialogs;
  forms::ScriptedPrompts prompts;
  // A QPointer turns null when its window is deleted, which lets TearDown skip windows that a test
  // has already closed.
  std::vector<QPointer<TMdiGridForm>> windows;

private:
  forms::ErrorHandler previousHandler_;
};

// What the X screen shows of the window (under Xvfb only).
void SaveScreenOf(const QWidget& window, const std::string& name) {
  // Gives the X server time to show the latest drawing, since the picture is taken from the screen
  // and not from the widget.
  QTest::qWait(300);
  const QPoint topLeft = window.mapToGlobal(QPoint(0, 0));
  const QImage picture =
      window.screen()->grabWindow(0, topLeft.x(), topLeft.y(), window.width(), window.height()).toImage();
  const std::filesystem::path dir = dalu::test::ScreenshotDir();
  std::filesystem::create_directories(dir);
  picture.save(QString::fromStdString((dir / (name + ".png")).string()), "PNG");
}

// Takes one grid through its whole life: devices and parameters added, values read and written,
// the update loop, then saving, reopening and saving again. Each stage builds on the cell values
// left by the one before, so the steps cannot be reordered freely.
TEST_F(GridEndToEnd, ReadWriteLoopSaveAndReopenOverTwoControllers) {
  TMdiGridForm& window = NewWindow();
  TDataGrid& grid = window.Grid();

  // Both controllers through the device box, as the user picks them.
  QTimer::singleShot(0, [] {
    // Runs inside the modal loop of the box that the click below opens. It has to be queued
    // beforehand, because that click returns only when the box is closed.
    auto* box = dynamic_cast<shell::TDeviceBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->DeviceList().selectAll();
    box->OkButton().click();
  });
  QTest::mouseClick(window.AddDevSpBtn(), Qt::LeftButton);
  ASSERT_EQ(grid.ColCount(), 7);
  EXPECT_EQ(window.Document().HeaderText(kCom1).text, "01: COM1");
  EXPECT_EQ(window.Document().HeaderText(kCom2).text, "02: COM2");

  QTest::mouseClick(window.AddParSpBtn(), Qt::LeftButton);
  QTest::mouseClick(window.AddParSpBtn(), Qt::LeftButton);
  // The access letter is typed in both cases on purpose: "r" and "W" or "w" must work alike.
  TypeRow(grid, 1, "Position", "0000:8000", "HX", "r");
  TypeRow(grid, 2, "Target", "0000:8002", "UI", "W");
  TypeRow(grid, 3, "Gain", "0000:8004", "SI", "w");

  // R: the "R" row from both controllers.
  ASSERT_EQ(Sim("COM1 write 8000 1111"), "ok");
  ASSERT_EQ(Sim("COM2 write 8000 2222"), "ok");
  QTest::mouseClick(window.SpeedBtnRead(), Qt::LeftButton);
  EXPECT_EQ(Cell(window, kCom1, 1), "1111");
  EXPECT_EQ(Cell(window, kCom2, 1), "2222");
  // A plain read leaves the "W" rows alone, so the target still shows its initial 0.
  EXPECT_EQ(Cell(window, kCom1, 2), "0");

  // W: the typed "W" values land in both controllers.
  Type(grid, kCom1, 2, "100");
  Type(grid, kCom2, 2, "200");
  Type(grid, kCom1, 3, "-5");
  Type(grid, kCom2, 3, "7");
  QTest::mouseClick(window.SpeedBtnWrite(), Qt::LeftButton);
  // Two words from 8002 on cover both "W" rows: 100 is 64 hex, and -5 as a 16-bit word is FFFB.
  EXPECT_EQ(Sim("COM1 read 8002 2"), "ok 64 FFFB");
  EXPECT_EQ(Sim("COM2 read 8002 2"), "ok C8 7");
  // Shift+R reads them back.
  QTest::mouseClick(window.SpeedBtnRead(), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(Cell(window, kCom2, 3), "7");
  // The word FFFB comes back as -5 because the row's type is signed.
  EXPECT_EQ(Cell(window, kCom1, 3), "-5");
  EXPECT_TRUE(prompts.Events().empty());

  // Update Loop: the main window's timer ticks; a value changed on the
  // controller shows within two ticks.
  int ticks = 0;
  QTimer timer;
  timer.setInterval(kUpdateTimerMs);
  // The test has no main window, so this timer makes the Update calls in its place.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    window.Update();
  });
  QTest::mouseClick(window.CyclicUpdateSpdBt(), Qt::LeftButton);
  ASSERT_TRUE(window.CyclicUpdateSpdBt()->isChecked());
  timer.start();
  ASSERT_EQ(Sim("COM2 write 8000 3333"), "ok");
  // Taken once the simulator has confirmed the new value, so that only ticks after the change are
  // counted.
  const int ticksAtWrite = ticks;
  // Waits far longer than the two ticks allowed, so that a slow update is reported with its tick
  // count and not just as a timeout.
  ASSERT_TRUE(forms::PumpFor([&] { return Cell(window, kCom2, 1) == "3333"; }, 10 * kUpdateTimerMs));
  const int ticksToShow = ticks - ticksAtWrite;
  std::printf("update loop: the changed value showed after %d tick(s)\n", ticksToShow);
  EXPECT_LE(ticksToShow, 2);
  EXPECT_EQ(Cell(window, kCom1, 1), "1111");
  dalu::test::SaveScreenshot(window, "grid_e2e");
  if (QGuiApplication::platformName() == "xcb") SaveScreenOf(window, "grid_e2e_xvfb");
  // The loop is switched off before saving, so that the saved values are the ones checked above.
  QTest::mouseClick(window.CyclicUpdateSpdBt(), Qt::LeftButton);
  timer.stop();

  // Saved, closed, reopened in a new window: the same grid, the same bytes.
  const std::filesystem::path file = InProgramDir("two controllers.grd");
  // The answer is queued before the click, because the file dialog asks for it while the click is
  // being handled.
  prompts.AnswerFile(file.string());
  QTest::mouseClick(window.SaveSpeedBtn(), Qt::LeftButton);
  EXPECT_EQ(window.windowTitle().toStdString(), "two controllers.grd");
  const std::string saved = dalu::test::ReadFile(file);
  EXPECT_TRUE(window.close());

  TMdiGridForm& reopened = NewWindow();
  prompts.AnswerFile(file.string());
  QTest::mouseClick(reopened.OpenSpeedBtn(), Qt::LeftButton);
  EXPECT_EQ(reopened.windowTitle().toStdString(), "two controllers.grd");
  EXPECT_EQ(reopened.Grid().ColCount(), 7);
  // The heading row and the three parameters.
  EXPECT_EQ(reopened.Grid().RowCount(), 4);
  EXPECT_EQ(Cell(reopened, kName, 2), "Target");
  // No read has been made in this window yet, so the value can only come from the file.
  EXPECT_EQ(Cell(reopened, kCom2, 1), "3333");
  EXPECT_EQ(Cell(reopened, kCom1, 3), "-5");
  ASSERT_EQ(Sim("COM1 write 8000 4444"), "ok");
  QTest::mouseClick(reopened.SpeedBtnRead(), Qt::LeftButton);
  EXPECT_EQ(Cell(reopened, kCom1, 1), "4444");
  // Saving must write the file and ask for a name even when the grid counts as unmodified.
  reopened.Document().SetModified(false);
  const std::filesystem::path again = InProgramDir("again.grd");
  prompts.AnswerFile(again.string());
  QTest::mouseClick(reopened.SaveSpeedBtn(), Qt::LeftButton);
  std::string expected = saved;
  const std::string before = "\r\n" + std::to_string(0x1111) + "\r\n";
  ASSERT_NE(expected.find(before), std::string::npos);
  expected.replace(expected.find(before), before.size(), "\r\n" + std::to_string(0x4444) + "\r\n");
  EXPECT_EQ(dalu::test::ReadFile(again), expected);
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"save: ", "open: ", "save: "}));
}

// Starts this test program again as a client of the display, limited to the GridEndToEnd tests so
// that it does not start itself over and over.
TEST(GridOnScreen, TheRoundUnderXvfb) {
  const std::filesystem::path picture = dalu::test::ScreenshotDir() / "grid_e2e_xvfb.png";
  // A picture from an earlier run would otherwise satisfy the check at the end.
  std::filesystem::remove(picture);
  dalu::test::XvfbDisplay display;
  ASSERT_TRUE(display.Start(1024, 768));
  EXPECT_EQ(display.RunClient(QCoreApplication::applicationFilePath(),
                              {"--gtest_filter=GridEndToEnd.*", "--gtest_brief=1"}, 120000),
            0);
  // A missing or unreadable file loads as an empty image, whose size does not match either.
  EXPECT_EQ(QImage(QString::fromStdString(picture.string())).size(), QSize(560, 280));
}

}  // namespace
}  // namespace dalu::tools
