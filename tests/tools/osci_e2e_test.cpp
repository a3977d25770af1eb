// The oscilloscope end to end: the window's device services over the
// program's device interface, which starts the real daluserv, and dalusim
// on COM1 with a sine and a ramp in memory and its 512-byte rings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "devicelink/device_interface.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/program_dir.h"
#include "shell/graph_control.h"
#include "shell/print_frm.h"
#include "tests/parameters/description_fixture.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/tools/mdi_host.h"
#include "tests/tools/osci_fixture.h"
#include "tests/tools/osci_window_steps.h"
#include "tools/osci/osci_form.h"
#include "tools/var_box.h"

namespace dalu::tools {
namespace {

// Word addresses of the two signals. SetUp hands the simulator the same ones as 1000 and 1002, in
// hex without a prefix.
constexpr std::uint32_t kSine = 0x1000, kRamp = 0x1002;

class OsciEndToEnd : public ::testing::Test {
protected:
  // The simulator has its signals and CORDALU.INI is written before the device interface is made
  // from that file. The services open device 1 and start the program only once the interface is
  // open.
  void SetUp() override {
    parameters::test::CopyDescriptions({"100KX04.INI", "KM00.INI"});
    ASSERT_TRUE(
        sim_.Start({"--load", parameters::test::Fixture("descriptions/100KX04.mem").string(),
                    "--comports", dalu::test::ProgramDir().string()}));
    // Must describe the same curve as test::Sine(), which the test compares with: amplitude 1000
    // and a period of 40 ms, which is 100 ticks of 400 us.
    ASSERT_EQ(sim_.Control("COM1 signal 1000 sine 1000 40"), "ok");
    ASSERT_EQ(sim_.Control("COM1 signal 1002 ramp 0 1 2000"), "ok");
    dalu::test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\n");
    devicelink::DeviceInterface =
        std::make_unique<devicelink::TDeviceInterface>(devicelink::TDeviceInterface::Setup{
            dalu::test::ProgramDir() / "CORDALU.INI", {}, &dialogs_});
    ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    services_.OpenDevice(1);
    services_.SetAccessMasks(0x0005, 0x000A);
    services_.StartProgram(0x10300);
    TVariableList& list = varBox_.Model().Variables();
    // Starting from a new list makes Sine entry 0 and Ramp entry 1, whatever the list held before.
    list = TVariableList();
    list.Insert(0, test::MemoryWord("Sine", kSine, 1.0, "V", "SI"));
    list.Insert(1, test::MemoryWord("Ramp", kRamp, 1.0, "mm", "UI"));
    window_ = host_.Create<TMdiOsciForm>(services_);
    ASSERT_NE(window_, nullptr);
    TMdiOsciForm::RefreshAllVariableBoxes();
  }
  void TearDown() override {
    // The windows hold services that work over the device interface, so they are deleted before
    // it. A QPointer is null if its window was never made or is already gone.
    for (QPointer<TMdiOsciForm>* window : {&window_, &reloaded_})
      if (*window) delete window->data();
    devicelink::DeviceInterface.reset();
  }
  // Takes the tick out of the simulator's answer: the 8 characters skipped are "trigger=", and
  // stoll stops at the first character after the number.
  std::int64_t TriggerTick() {
    const std::string answer = sim_.Control("COM1 recorder");
    const auto at = answer.find("trigger=");
    EXPECT_NE(at, std::string::npos) << answer;
    return std::stoll(answer.substr(at + 8));
  }

  sim::DalusimProcess sim_;
  dalu::test::RecordingDialogs dialogs_;
  parameters::DeviceInterfaceLink link_;
  parameters::TDeviceServices services_{link_};
  forms::ScriptedPrompts prompts_;
  QWidget mainWindow_;
  TVarBox& varBox_ = CreateVarBox(&mainWindow_);
  shell::TPrintFrm& printFrm_ = shell::CreatePrintFrm(&mainWindow_);
  test::MdiHost host_{{900, 600}};
  QPointer<TMdiOsciForm> window_;
  QPointer<TMdiOsciForm> reloaded_;
};

TEST_F(OsciEndToEnd, PretriggeredLevelTriggerOnTheRampRecordsTheSignals) {
  test::SetUpSineAndRampRecording(*window_);
  ASSERT_EQ(window_->DelPretSpinEdit().text().toStdString(), "10");

  window_->StartAbortButton().click();
  // front() is evaluated only when the expectation fails, and then the list holds at least one
  // text.
  EXPECT_TRUE(prompts_.Texts().empty()) << prompts_.Texts().front();
  TOsciModel& model = window_->Model();
  ASSERT_TRUE(model.dataValid);
  const TChannel& a = model.ChannelA();
  const TChannel& b = model.ChannelB();
  ASSERT_EQ(a.SampleCount(), 256);
  ASSERT_EQ(b.SampleCount(), 256);
  // A pretrigger of 10% of 256 samples is 25.6, so 26 samples lie before the trigger and sample 26
  // is the first with the ramp at 500.
  EXPECT_EQ(b.Sample(25), 499);
  EXPECT_EQ(b.Sample(26), 500);
  const std::int64_t trigger = TriggerTick();
  int equal = 0;
  for (int i = 0; i < 256; ++i) {
    // Sample 26 belongs to the trigger tick, with one sample a tick. The ramp is 500 there, so
    // sample i must be 474 + i: from 474 up to 729, well below the ramp's end at 2000.
    const std::int64_t tick = trigger - 26 + i;
    equal += a.Sample(i) == test::Sine().ValueAt(tick) && b.Sample(i) == 474 + i;
  }
  EXPECT_EQ(equal, 256);
  std::cout << "crossing: B[25]=" << b.Sample(25) << " B[26]=" << b.Sample(26) << ", trigger tick "
            << trigger << ", samples equal to the simulator's signals: " << equal << " of 256\n";

  window_->FitViewSpeedBtn().click();
  EXPECT_EQ(window_->Chart().CaptionX(), "Time [ms]");
  QApplication::processEvents();
  dalu::test::SaveScreenshot(*window_->parentWidget(), "osci_e2e");

  const std::string path = (rtl::ProgramDir() / "recording.ose").string();
  // The answer must be waiting before the click, because the file dialog runs inside it.
  prompts_.AnswerFile(path);
  window_->SaveSpeedBtn().click();
  reloaded_ = host_.Create<TMdiOsciForm>(services_);
  prompts_.AnswerFile(path);
  reloaded_->OpenSpeedBtn().click();
  ASSERT_TRUE(reloaded_->Model().dataValid);
  // Counts exact matches without a tolerance, so the scaled values must survive being written as
  // text and read back.
  int same = 0;
  for (int i = 0; i < 256; ++i)
    same += reloaded_->Model().ChannelA().ScaledValue(i) == a.ScaledValue(i) &&
            reloaded_->Model().ChannelB().ScaledValue(i) == b.ScaledValue(i);
  EXPECT_EQ(same, 256);
  EXPECT_TRUE(reloaded_->Model().ChannelA().Active());
  EXPECT_EQ(reloaded_->Chart().DivValueY1(), window_->Chart().DivValueY1());
  EXPECT_EQ(reloaded_->Chart().OriginY2(), window_->Chart().OriginY2());
  QApplication::processEvents();
  dalu::test::SaveScreenshot(*reloaded_->parentWidget(), "osci_reloaded");
}

}  // namespace
}  // namespace dalu::tools
