/*
 * Drives the oscilloscope window through its own widgets while a simulated recorder answers its
 * device reads. The fixture sets the signals, empties the variable list and opens one window; a
 * test adds the two variables when it needs them, and the refresh reaches the open windows.
 * Dialogs are answered by scripted prompts, queued before the click that asks. Recordings need no
 * waiting, because the simulated clock moves on with the reads themselves.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/program_dir.h"
#include "shell/graph_control.h"
#include "shell/print_frm.h"
#include "shell/window_registry.h"
#include "tests/support/screenshot.h"
#include "tests/tools/mdi_host.h"
#include "tests/tools/osci_fixture.h"
#include "tests/tools/osci_window_steps.h"
#include "tools/osci/osci_form.h"
#include "tools/tool_windows.h"
#include "tools/var_box.h"

namespace dalu::tools::test {
namespace {

// The simulator's signals and the list's variables both use these addresses, so the window records
// what the simulator makes.
constexpr std::uint32_t kSine = 0x1000, kRamp = 0x1002;

std::vector<std::string> ItemsOf(const QComboBox& box) {
  std::vector<std::string> items;
  for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
  return items;
}

// An oscilloscope window in a host's MDI area, over the simulated recorder,
// with the program's variable box and print form.
class OsciFormTest : public ::testing::Test {
protected:
  // The cast holds because the controller was just given a RecorderLink. sim refers to that same
  // object, which the controller owns, and so is declared after it.
  OsciFormTest()
      : controller(0x0005, 0x000A, std::make_unique<RecorderLink>()),
        sim(static_cast<RecorderLink&>(controller.link)),
        varBox(CreateVarBox(&mainWindow)),
        printFrm(shell::CreatePrintFrm(&mainWindow)) {
    sim.controller.SetSignal(kSine, Sine());
    sim.controller.SetSignal(kRamp, Ramp());
    // Emptied before the window is made, so that a new window starts with only the two fixed box
    // entries.
    varBox.Model().Variables() = TVariableList();
    window = host.Create<TMdiOsciForm>(controller.services);
  }
  // Runs before the members go, so the window closes while its services still exist. The QPointer
  // is null if the window has gone already, and no query is shown that would need an answer.
  ~OsciFormTest() override {
    if (window) window->CloseWithoutQuery();
  }
  // The variable box's list with the sine and the ramp, as after its OK.
  void UseSineAndRamp() {
    TVariableList& list = varBox.Model().Variables();
    list.Insert(0, MemoryWord("Sine", kSine, 1.0, "V", "SI"));
    list.Insert(1, MemoryWord("Ramp", kRamp, 1.0, "mm", "UI"));
    TMdiOsciForm::RefreshAllVariableBoxes();
  }

  forms::ScriptedPrompts prompts;
  QWidget mainWindow;
  OsciController controller;
  RecorderLink& sim;
  TVarBox& varBox;
  shell::TPrintFrm& printFrm;
  MdiHost host{{900, 600}};
  QPointer<TMdiOsciForm> window;
};

// Without variables a box holds only its two fixed entries. New variables are put before them, so
// "None" moves from index 0 to 2 and must stay selected.
TEST_F(OsciFormTest, ANewWindow) {
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Osci");
  for (QComboBox* box :
       {&window->ChanAVarComboBox(), &window->ChanBVarComboBox(), &window->OnLevelVarComboBox()}) {
    EXPECT_EQ(ItemsOf(*box), (std::vector<std::string>{"None", "Edit var ..."}));
    EXPECT_EQ(box->currentText().toStdString(), "None");
  }
  EXPECT_EQ(window->StartAbortButton().text().toStdString(), "Start");
  EXPECT_TRUE(window->StartAbortButton().isEnabled());
  EXPECT_FALSE(window->ShotBtn().isEnabled());
  EXPECT_EQ(window->TabSet1().count(), 4);
  EXPECT_EQ(window->SampleRateSpinEdit().text().toStdString(), "400");
  EXPECT_EQ(window->Chart().CaptionX(), "Time [ms]");
  UseSineAndRamp();
  EXPECT_EQ(ItemsOf(window->ChanAVarComboBox()),
            (std::vector<std::string>{"Sine", "Ramp", "None", "Edit var ..."}));
  EXPECT_EQ(window->ChanAVarComboBox().currentText().toStdString(), "None");
  RegisterToolWindows();
  EXPECT_TRUE(shell::TWindowRegistry::Global().Has("TMdiOsciForm"));
}

// The refresh is static and takes no window, so it has to find both. Two variables and the two
// fixed entries make 4 items.
TEST_F(OsciFormTest, EveryOpenWindowFollowsTheVariableList) {
  QPointer<TMdiOsciForm> second = host.Create<TMdiOsciForm>(controller.services);
  UseSineAndRamp();
  EXPECT_EQ(ItemsOf(window->OnLevelVarComboBox()).size(), 4u);
  EXPECT_EQ(ItemsOf(second->OnLevelVarComboBox()).size(), 4u);
  second->CloseWithoutQuery();
}

// The keys go to a button, not to the form, so the form must catch them from its children. "n"
// turns from page 0 to 1; two shifted ones go back to 0 and then wrap round to 3, the last page.
TEST_F(OsciFormTest, NKeysTurnThePages) {
  window->activateWindow();
  QTest::keyClick(&window->StartAbortButton(), 'n');
  EXPECT_EQ(window->TabSet1().currentIndex(), 1);
  EXPECT_EQ(window->Notebook2().currentIndex(), 1);
  QTest::keyClick(&window->StartAbortButton(), 'N', Qt::ShiftModifier);
  QTest::keyClick(&window->StartAbortButton(), 'N', Qt::ShiftModifier);
  EXPECT_EQ(window->TabSet1().currentIndex(), 3);
}

TEST_F(OsciFormTest, ClosingWhileBusyIsRefused) {
  prompts.Answer(forms::Button::Ok);
  {
    const rtl::FlagGuard busy = window->BusyGuard();
    window->parentWidget()->close();
  }
  EXPECT_EQ(prompts.Texts(),
            (std::vector<std::string>{"Oscilloscope is running, click \"Abort\" before closing!"}));
  EXPECT_TRUE(window);
}

TEST_F(OsciFormTest, RecordsFitsSavesAndReloads) {
  UseSineAndRamp();
  SetUpSineAndRampRecording(*window);
  EXPECT_EQ(window->DelPretSpinEdit().text().toStdString(), "10");
  // The whole recording runs inside the click: each device read moves the simulated clock on by
  // one tick, so the results can be checked at once.
  window->StartAbortButton().click();
  TOsciModel& model = window->Model();
  ASSERT_TRUE(model.dataValid);
  // 10% of 256 samples is 25.6, which gives 26 samples before the trigger; sample 26 is where the
  // ramp stands at 500.
  EXPECT_EQ(model.ChannelB().Sample(26), 500);
  EXPECT_TRUE(window->FitViewSpeedBtn().isEnabled());
  window->FitViewSpeedBtn().click();
  EXPECT_EQ(window->Chart().CaptionY1(), "Sine [V]");
  EXPECT_EQ(window->Chart().CaptionY2(), "Ramp [mm]");
  QApplication::processEvents();
  dalu::test::SaveScreenshot(*window->parentWidget(), "osci");
  // Page 0 is in the picture taken above, so only the other three remain.
  for (const auto& [page, name] :
       {std::pair{1, "osci_trigger"}, {2, "osci_acquire"}, {3, "osci_display"}}) {
    window->TabSet1().setCurrentIndex(page);
    QApplication::processEvents();
    dalu::test::SaveScreenshot(*window->parentWidget(), name);
  }

  const std::string path = (rtl::ProgramDir() / "sine.ose").string();
  prompts.AnswerFile(path);
  window->SaveSpeedBtn().click();
  QPointer<TMdiOsciForm> other = host.Create<TMdiOsciForm>(controller.services);
  prompts.AnswerFile(path);
  other->OpenSpeedBtn().click();
  EXPECT_TRUE(prompts.Texts().empty());
  ASSERT_TRUE(other->Model().dataValid);
  // The first sample, the one at the trigger and the last.
  for (int i : {0, 26, 255}) {
    EXPECT_EQ(other->Model().ChannelA().Sample(i), model.ChannelA().Sample(i));
    EXPECT_EQ(other->Model().ChannelB().Sample(i), model.ChannelB().Sample(i));
  }
  EXPECT_EQ(other->Chart().DivValueY1(), window->Chart().DivValueY1());
  other->CloseWithoutQuery();
}

TEST_F(OsciFormTest, DefaultOseSetsUpEveryNewWindow) {
  UseSineAndRamp();
  SetUpSineAndRampRecording(*window);
  window->Model().setup.sampleRateText = "1200";
  window->Model().SaveConfiguration(rtl::ProgramDir() / "Default.ose");
  // With the list emptied, the names that the second window shows can only have come from
  // Default.ose.
  varBox.Model().Variables() = TVariableList();
  QPointer<TMdiOsciForm> second = host.Create<TMdiOsciForm>(controller.services);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ChanAVarComboBox().currentText().toStdString(), "Sine");
  EXPECT_EQ(second->ChanBVarComboBox().currentText().toStdString(), "Ramp");
  EXPECT_EQ(second->SampleRateSpinEdit().text().toStdString(), "1200");
  EXPECT_EQ(second->AcqModeComboBox().currentIndex(), 1);
  EXPECT_FALSE(second->Model().dataValid) << "no channel data from Default.ose";
  // The first window follows the list that the defaults brought.
  EXPECT_EQ(ItemsOf(window->ChanAVarComboBox()),
            (std::vector<std::string>{"Sine", "Ramp", "None", "Edit var ..."}));
  second->CloseWithoutQuery();
  // Removed because windows opened by later tests would otherwise start from it.
  std::filesystem::remove(rtl::ProgramDir() / "Default.ose");
}

TEST_F(OsciFormTest, PrintsTheChartWithItsDescription) {
  UseSineAndRamp();
  SetUpSineAndRampRecording(*window);
  window->StartAbortButton().click();
  // Printing takes the chart out of its panel for a while; the panel is noted here to check that
  // the chart comes back to it.
  QWidget* panel = window->Chart().parentWidget();
  const std::filesystem::path pdf = dalu::test::ScreenshotDir() / "osci_print.pdf";
  // A PDF left from an earlier run would satisfy the check for existence below.
  std::filesystem::remove(pdf);
  forms::PrintChoice choice;
  choice.outputFile = pdf.string();
  prompts.AnswerPrint(choice);
  window->PrintSpeedBtn().click();
  EXPECT_EQ(prompts.PrintDialogs().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(window->Chart().parentWidget(), panel);
  EXPECT_EQ(printFrm.InfoMemo().toPlainText().split('\n').size(), 5);
  EXPECT_TRUE(printFrm.InfoMemo().toPlainText().startsWith("Channel A:      Sine"));
  // A cancelled dialog prints nothing and gives the chart back too.
  prompts.AnswerPrint(std::nullopt);
  window->PrintSpeedBtn().click();
  EXPECT_EQ(window->Chart().parentWidget(), panel);
  EXPECT_FALSE(window->Busy());
}

}  // namespace
}  // namespace dalu::tools::test
