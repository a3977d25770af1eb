// The table editor on a simulated controller as the program reaches it
// (dalusim through the real daluserv): a 400KX04 drive whose description is
// grown by the table format (parameter 24 = 4) and the parameters that Take
// Position reads. A new table is made as a user would: a Stepper column on
// drive B beside the Corvak on drive A, five states, a position taken from
// the drive, Ok; then saved to a curve text file and read back, and printed
// to a PDF file whose pages are rendered as pictures.

#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "curves/curves.h"
#include "curves/drive_types.h"
#include "curves/multi.h"
#include "curves/multi_form.h"
#include "curves/multi_table_dialog.h"
#include "curves/multi_vocabulary.h"
#include "curves/set_col_head.h"
#include "devicelink/device_interface.h"
#include "devicelink/telegram.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "parameters/parameter_const.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/string_list.h"
#include "tests/curves/curve_file_support.h"
#include "tests/support/program_start.h"
#include "tests/parameters/description_fixture.h"
#include "tests/print/pdf_text.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::curves::test {
namespace {

constexpr std::uint32_t kTableFormatAddress = 0x200F00;
constexpr std::uint32_t kPositionAddress = 0x200F10;  // drive A; B at + 2

// The fixture's description with parameter 24, the drive kinds readable at
// their secondary addresses (the primary ones), and the actual positions
// 0x8104 and 0x8504.
void WriteGrownDescription() {
  rtl::StringList lines;
  lines.LoadFromFile(parameters::test::Fixture("descriptions/400KX04.INI"));
  rtl::StringList grown;
  bool inParameters = false;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string line = lines[i];
    if (line == "#PARAMETER") inParameters = true;
    if (inParameters && line == "#END") {
      grown.Add("24,-,$F00,0,16,0,$115,0,0,0,$FFFF,0,-1,Table format");
      grown.Add("$8104,-,$F10,$F10,17,0,$115,0,0,$8000,$7FFF,$20,-1,Actual position A");
      grown.Add("$8504,-,$F12,$F12,17,0,$115,0,0,$8000,$7FFF,$20,-1,Actual position B");
      inParameters = false;
    }
    for (const char* kind : {"$8000,-,$1F0,0,", "$8400,-,$264,0,"}) {
      if (line.starts_with(kind)) {
        const std::string address = line.substr(line.find(",-,") + 3, 4);
        line.replace(line.find(",-,") + 8, 1, address);  // B := A
        line.replace(line.rfind(",0,", line.rfind(',') - 1), 3, ",$20,");  // default := page $20
      }
    }
    grown.Add(line);
  }
  grown.SaveToFile(dalu::test::ProgramDir() / "400KX04.INI");
}

class MultiEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    WriteGrownDescription();
    ASSERT_TRUE(sim_.Start({"--controllers", "1", "--comports", dalu::test::ProgramDir().string()}));
    // Tree records of a 400KX at release 04, the user program running,
    // table format 4, drive A a Corvak at 99.994 mm, drive B a Stepper.
    Put(0x108000, 23);
    Put(0x108000 + 12, 15);
    Put(0x108020, 24);
    Put(0x108020 + 12, 4);
    Put(0x108040, 0xFFFF);
    Put(kTableFormatAddress, 4);
    Put(0x2001F0, 0x3000);
    Put(0x200264, 0x1000);
    Put(kPositionAddress, 5120);
    Put(0x200110, 'S' | 'N' << 8);  // serial number "SN"
    dalu::test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\n");
    devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
        devicelink::TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", {}, &dialogs_});
    ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    services_ = std::make_unique<parameters::TDeviceServices>(link_);
    services_->OpenDevice(1);
    services_->SetAccessMasks(parameters::kDeveloperRead, parameters::kDeveloperWrite);
    services_->StartProgram(0x80000);
  }
  void TearDown() override {
    services_.reset();
    devicelink::DeviceInterface.reset();
  }

  void Put(std::uint32_t address, std::uint16_t word) {
    ASSERT_EQ(sim_.Control("COM1 write " + devicelink::HexValue(static_cast<std::int32_t>(address)) + " " +
                           devicelink::HexValue(word)),
              "ok");
  }

  sim::DalusimProcess sim_;
  dalu::test::RecordingDialogs dialogs_;
  parameters::DeviceInterfaceLink link_;
  std::unique_ptr<parameters::TDeviceServices> services_;
};

// Runs `step` once `window` shows (the editor reads the drive while it
// loads, and those reads run the event loop).
void WhenShown(QWidget& window, std::function<void()> step) {
  QTimer::singleShot(10, [&window, step] {
    if (window.isVisible()) {
      window.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
      step();
    } else {
      WhenShown(window, step);
    }
  });
}

// Picks an entry of a closed list with the arrow keys, as the keyboard does.
void Choose(QComboBox* list, const QString& text) {
  list->setFocus();
  const int target = list->findText(text);
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  ASSERT_GE(target, 0) << text.toStdString() << " not in " << items.join(", ").toStdString();
  while (list->currentIndex() < target) QTest::keyClick(list, Qt::Key_Down);
  while (list->currentIndex() > target) QTest::keyClick(list, Qt::Key_Up);
}

void ClickCell(TMultiGrid* grid, int col, int row) {
  grid->scrollTo(grid->model()->index(row, col));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
}

void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

TEST_F(MultiEndToEnd, ANewTableWithAPositionTakenFromTheDriveSavedReadBackAndPrinted) {
  forms::ScriptedPrompts prompts;
  QWidget mainWindow;
  mainWindow.setWindowTitle("Corvak-Dalu R1.3.12");
  TMultiForm& form = CreateMultiForm(&mainWindow);
  TMulti table;
  table.SetChanged(false);
  std::string takenPosition;
  WhenShown(form, [&] {
    TypeInto(form.MultiEditName(), "Must show");
    form.TabSet1()->setCurrentIndex(1);
    // A Stepper column on drive B.
    WhenShown(form.SetColHead(), [&] {
      TSetColHead& columnDialog = form.SetColHead();
      Choose(columnDialog.PortCbo(), "Drive B");
      Choose(columnDialog.TypeCbo(), "Stepper");
      QTest::mouseClick(columnDialog.OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(form.StructureButton(3), Qt::LeftButton);
    // The desktop gives the dialog the focus back after the column dialog.
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(form.StructureButton(0), Qt::LeftButton);  // a fifth state
    // State 0 on drive A: an absolute position taken from the drive.
    ClickCell(form.MDDrawGrid(), 0, 0);
    Choose(form.CommandCbo(), "Abs. Position");
    QTest::mouseClick(form.TakePosSpb(), Qt::LeftButton);
    takenPosition = form.ValueEdit(0)->text().toStdString();
    QTest::keyClick(form.ValueEdit(0), Qt::Key_Return);
    // State 1 on drive B: 800 steps further.
    ClickCell(form.MDDrawGrid(), 1, 1);
    Choose(form.CommandCbo(), "Rel. Position");
    TypeInto(form.ValueEdit(0), "100");
    QTest::keyClick(form.ValueEdit(0), Qt::Key_Return);
    // State 2 on drive A: curve 3.
    ClickCell(form.MDDrawGrid(), 0, 2);
    Choose(form.CommandCbo(), "Curve");
    TypeInto(form.ValueEdit(0), "3");
    QTest::keyClick(form.ValueEdit(0), Qt::Key_Return);
    ClickCell(form.MDDrawGrid(), 0, 0);
    dalu::test::SaveScreenshot(form, "multi_e2e_state_table");
    form.TabSet1()->setCurrentIndex(0);
    dalu::test::SaveScreenshot(form, "multi_e2e_settings");
    // The printout of what the dialog shows.
    const auto pdf = dalu::test::ScreenshotDir() / "multi_printout.pdf";
    std::filesystem::remove(pdf);
    forms::PrintChoice choice;
    choice.outputFile = pdf.string();
    prompts.AnswerPrint(choice);
    QTest::mouseClick(form.findChild<QToolButton*>("BitBtn1"), Qt::LeftButton);
    QTest::mouseClick(form.ButtonOk(), Qt::LeftButton);
  });
  ASSERT_TRUE(EditTable(table, services_.get()));
  EXPECT_TRUE(prompts.Texts().empty()) << prompts.Texts().front();

  EXPECT_EQ(takenPosition, "99.994");
  EXPECT_EQ(table.GetName(), "Must show");
  ASSERT_EQ(table.StateCount(), 5);
  ASSERT_EQ(table.ColumnCount(), 2);
  EXPECT_EQ(table.Headers().Get(0), (TColHeader{1, 1, MotorCorvak}));
  EXPECT_EQ(table.Headers().Get(1), (TColHeader{1, 2, MotorStepper}));
  EXPECT_EQ(table.GetCell(0, 0), (TMultiCell{cmdAbsPosition, 5120, 4095, 128}));
  EXPECT_EQ(table.GetCell(1, 1), (TMultiCell{cmdRelPosition, 800, 4096, 128}));
  EXPECT_EQ(table.GetCell(0, 2).Command, cmdCurve);
  EXPECT_EQ(table.GetCell(0, 2).Value1, 3);
  EXPECT_TRUE(table.IsChanged());

  // Saved to a curve text file and read back equal.
  TCurves curves;
  curves.AddToCurveList(std::make_unique<TMulti>(table));
  const auto file = dalu::test::ProgramDir() / "must_show.txt";
  ASSERT_TRUE(curves.SaveItemToFile(0, file, 4));
  TCurves loaded;
  bool logWritten = false;
  ASSERT_TRUE(loaded.LoadFromFile(file, logWritten, 4, false));
  ASSERT_EQ(loaded.CurveList().size(), 1u);
  ExpectSameTable(table, static_cast<const TMulti&>(*loaded.CurveList()[0]));

  const auto pdf = dalu::test::ScreenshotDir() / "multi_printout.pdf";
  const auto pages = print::test::PdfPageTexts(pdf);
  ASSERT_EQ(pages.size(), 2u);
  for (const char* text : {"Multitrigger Table", "Name: Must show", "Version: (Corvak-Dalu R1.3.12, SN)", "Drive A - Corvak", "Drive B - Stepper",
                           "Number of states: 5", "COMMAND", "(Continued)"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  for (const char* text : {"State table:", "State 0", "Abs. Position", "99.994 mm", "Rel. Position", "100 Steps",
                           "Curve Nr. 3", "State 4", "Page 2 - Printed:"}) {
    EXPECT_NE(pages[1].find(text), std::string::npos) << text << "\n" << pages[1];
  }
  EXPECT_EQ(pages[1].find("(Continued)"), std::string::npos);
  EXPECT_EQ(print::test::PdfPagePictures(pdf, dalu::test::ScreenshotDir(), "multi_printout", 60).size(), 2u);
}

}  // namespace
}  // namespace dalu::curves::test
