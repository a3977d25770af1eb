// The control panel and the error inspector end to end: the device services
// over the program's device interface, which starts the real daluserv, and
// dalusim serving the fixture controller 100KX04 on COM1 with its 256 KiB
// flash at $80000 (sector 0 protected).

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include "devicelink/device_interface.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "shell/load_view_box.h"
#include "tests/parameters/description_fixture.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"
#include "tests/support/test_env.h"
#include "tests/tools/hex_file.h"
#include "tests/tools/mdi_host.h"
#include "tools/dev_user.h"
#include "tools/error_form.h"

namespace dalu::tools {
namespace {

// Runs the panel and the error form against the simulated controller. Tests act through the
// program's widgets but check memory through the simulator's control channel, so a fault in the
// program's own reading cannot hide one in its writing. Members are destroyed in reverse order:
// services_ goes before the link_ it refers to, and loadView_ before the host_ whose area it was
// given.
class ToolsEndToEnd : public ::testing::Test {
protected:
  // The order matters: the descriptions, the running simulator and CORDALU.INI have to be there
  // before the device interface opens, and the panel is created on services that already have
  // device 1 open.
  void SetUp() override {
    parameters::test::CopyDescriptions({"100KX04.INI", "KM00.INI"});
    ASSERT_TRUE(sim_.Start({"--load", parameters::test::Fixture("descriptions/100KX04.mem").string(), "--comports",
                            dalu::test::ProgramDir().string()}));
    dalu::test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\n");
    devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
        devicelink::TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", {}, &dialogs_});
    ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    services_.OpenDevice(1);
    services_.SetAccessMasks(0x0005, 0x000A);
    panel_ = host_.Create<TMdiDevUser>(services_);
    ASSERT_NE(panel_, nullptr);
    SetLoadViewBox(&loadView_);
  }
  // The global pointer to loadView_ is cleared before that member dies. The panel goes next, while
  // its services still have a device interface, and the interface goes before dialogs_, which it
  // was given by pointer. If SetUp stopped early, panel_ is null and the delete does nothing.
  void TearDown() override {
    SetLoadViewBox(nullptr);
    delete panel_.data();
    devicelink::DeviceInterface.reset();
  }

  // Skips the "ok " of the answer and puts "$" before the digits so that they are parsed as hex.
  // Digits that do not parse give -1, which as a word is 0xFFFF and looks like erased flash.
  std::uint16_t Word(std::uint32_t address) {
    const std::string answer = sim_.Control(rtl::Format("COM1 read %x", address));
    EXPECT_TRUE(answer.starts_with("ok ")) << answer;
    return static_cast<std::uint16_t>(rtl::StrToIntDef("$" + answer.substr(3), -1));
  }
  // A failed ASSERT here leaves just this helper; the test that called it runs on.
  void Put(std::uint32_t address, std::uint16_t word) {
    ASSERT_EQ(sim_.Control(rtl::Format("COM1 write %x %x", address, word)), "ok");
  }

  sim::DalusimProcess sim_;
  dalu::test::RecordingDialogs dialogs_;
  parameters::DeviceInterfaceLink link_;
  parameters::TDeviceServices services_{link_};
  forms::ScriptedPrompts prompts_;
  test::MdiHost host_{{700, 560}};
  shell::TLoadViewBox loadView_{&host_.area};
  QPointer<TMdiDevUser> panel_;
};

TEST_F(ToolsEndToEnd, TheControlPanelLoadsIntoExactlyTheTouchedSectorsAndStarts) {
  // Old contents in sector 0 (protected), 1 and 4 (touched), 2 (not).
  const std::pair<std::uint32_t, std::uint16_t> old[] = {
      {0x80000, 0x5555}, {0x84000, 0x1111}, {0x86000, 0x2222}, {0x90000, 0x3333}, {0x9FFFE, 0x4444}};
  for (const auto& [address, word] : old) Put(address, word);
  // The file covers 64 bytes in sector 1 and 32 in sector 4. The bytes count up with the low byte
  // of their address, so the word at 0x8413E is 0x3F3E, low byte first.
  const std::string file = test::WriteHexFile("user.h86", {{0x84100, 64}, {0x90010, 32}});
  // The answer is queued before the click because the click runs the whole load, file prompt
  // included, before it returns.
  prompts_.AnswerFile(file);
  panel_->LoadSpBtn().click();
  EXPECT_TRUE(prompts_.Events().size() == 1 && prompts_.Events()[0].starts_with("open")) << prompts_.Events().back();
  // The log shows addresses relative to the flash base: 0x84100 - 0x80000 = 0x4100 falls into the
  // sector at 0x4000, and 0x90010 into the one at 0x10000.
  EXPECT_EQ(loadView_.Memo1().toPlainText().toStdString(),
            "Scanning user.h86\nErasing sector at address 004000\nErasing sector at address 010000");
  EXPECT_EQ(Word(0x80000), 0x5555) << "the boot sector is kept";
  // 0x84000 held 0x1111 and lies before the file's first byte, so 0xFFFF can come from the erase
  // alone.
  EXPECT_EQ(Word(0x84000), 0xFFFF) << "sector 1 erased";
  EXPECT_EQ(Word(0x84100), 0x0100);
  EXPECT_EQ(Word(0x8413E), 0x3F3E);
  EXPECT_EQ(Word(0x86000), 0x2222) << "sector 2 is not touched";
  EXPECT_EQ(Word(0x90000), 0xFFFF) << "sector 4 erased";
  EXPECT_EQ(Word(0x90010), 0x1110);
  EXPECT_EQ(Word(0x9FFFE), 0xFFFF);
  EXPECT_TRUE(host_.area.isEnabled());

  panel_->StartSpBtn().click();
  const std::string status = sim_.Control("COM1 status");
  EXPECT_NE(status.find("stopped=0"), std::string::npos) << status;
  EXPECT_NE(status.find("start=10300"), std::string::npos) << status;
  std::cout << "dalusim after load and start: " << status << "\n";
}

TEST_F(ToolsEndToEnd, AFileWithABootSectorByteLeavesTheFlashAsItWas) {
  Put(0x80100, 0x5555);
  Put(0x84000, 0x1111);
  // The harmless block comes first in the file and the protected one second. The flash must still
  // be unchanged, so the whole file has to be checked before the first erase.
  prompts_.AnswerFile(test::WriteHexFile("boot.h86", {{0x84000, 16}, {0x80100, 2}}));
  prompts_.Answer(forms::Button::Ok);
  panel_->LoadSpBtn().click();
  EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Address in protected sector, this file can not be loaded"});
  EXPECT_EQ(Word(0x80100), 0x5555);
  EXPECT_EQ(Word(0x84000), 0x1111);
  // This word was not preset. Had the file's first block been written, it would hold 0x0302.
  EXPECT_EQ(Word(0x84002), 0xFFFF);
}

TEST_F(ToolsEndToEnd, TheErrorInspectorShowsItsFourViews) {
  ASSERT_EQ(sim_.Control("COM1 load " + parameters::test::Fixture("controller/error_words.mem").string()), "ok");
  QPointer<TMdiErrorForm> form = host_.Create<TMdiErrorForm>(services_);
  ASSERT_NE(form, nullptr);

  // With the firmware stopped, the view gives the state line alone, even though error words are
  // loaded.
  panel_->StopSpBtn().click();
  form->ActErrSpBtnClick();
  EXPECT_EQ(form->Lines(), std::vector<std::string>{"CONTROLLER STATE: FIRMWARE STOPPED (Errors are not available)"});
  panel_->StartSpBtn().click();
  EXPECT_EQ(Word(0xFD80) & 1, 0);

  // The history is listed from the latest time stamp down: 17:55:01, 16:00:37, 2:00:03.
  form->UpdateSpBtnClick();
  EXPECT_EQ(form->Lines(), (std::vector<std::string>{
                               "00017:55:01     Error, Drive A following error  ",
                               "00016:00:37     Watch Dog  ",
                               "00002:00:03     Internal error: TFR = 1234, IP = 00AB, CSP = 0003, PSW = F00F  "}));
  form->ActErrSpBtnClick();
  EXPECT_EQ(form->Lines(), (std::vector<std::string>{"CONTROLLER STATE: ERROR", "",
                                                     "ERROR THAT CAUSED TRANSITION TO ERROR STATE:",
                                                     "DCLV power too low", "", "PENDING ERRORS:",
                                                     "Drive A following error"}));
  form->WarnSpBtnClick();
  EXPECT_EQ(form->Lines(), (std::vector<std::string>{"CONTROLLER STATE: ERROR", "", "PENDING WARNINGS:", "",
                                                     "Low free CPU capacity", "",
                                                     "WARNINGS OCCURRED SINCE LAST TRANSITION TO RUN STATE",
                                                     "(Only valid from release 1.3.10):", "",
                                                     "Drive A hot calculated"}));
  form->ReadIOStatusSpeClick();
  const auto lines = form->Lines();
  // Stops the test before the fixed indexes 16 and 21 could run past a shorter list.
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[0], "CONTROLLER STATE: ERROR");
  EXPECT_EQ(lines[16], "| ANALOG B        | 9.99V           | Sys 2  | Pin 2  | Pin 5   |");
  EXPECT_EQ(lines[21], "| OUT 2 / ERROR   | NOT ACT / LOW   | Sys 1  | Pin 13 | Pin 15  |");
  for (const auto& line : lines) std::cout << line << "\n";
  EXPECT_TRUE(prompts_.Events().empty());
  // Closed here while the device is still open; TearDown deletes the panel but does not handle
  // this form.
  form->CloseWithoutQuery();
}

}  // namespace
}  // namespace dalu::tools
