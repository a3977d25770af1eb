// The configuration program's device link end to end: a TDeviceInterface in
// this test program starts daluserv itself, has it open COM1 on a dalusim
// pseudo-terminal and talks to the simulated controller through it.
#include <gtest/gtest.h>

#include <QTimer>

#include "devicelink/device_interface.h"
#include "platform/forms/message_pump.h"
#include "tests/support/program_start.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

using test::OpenAsTheProgramDoes;

// Gives each test its own simulator with known identity words in memory and an interface that is
// built but not yet opened, so that a test can still change the settings file first.
class DeviceLinkEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(simulator.Start({"--comports", test::ProgramDir().string()}));
    for (const char* setup :
         {"COM1 write 200680 0A53 0312", "COM1 write 20C 2 7 1", "COM1 write 9FE40 4152 3331"})
      ASSERT_EQ(simulator.Control(setup), "ok") << setup;
    test::WriteFile("CORDALU.INI", "[Defaults]\r\nid=User\r\n[Devices]\r\nDevice1=COM1\r\n");
    interface = std::make_unique<TDeviceInterface>(
        TDeviceInterface::Setup{test::ProgramDir() / "CORDALU.INI", {}, &dialogs});
  }

  sim::DalusimProcess simulator;
  test::RecordingDialogs dialogs;
  // Declared last and so destroyed first, while the dialogs it was given a pointer to and the
  // simulator still exist.
  std::unique_ptr<TDeviceInterface> interface;
};

TEST_F(DeviceLinkEndToEnd, StartsTheServerOpensComOneAndTalksToTheController) {
  ASSERT_TRUE(OpenAsTheProgramDoes(*interface));
  EXPECT_TRUE(dialogs.messages.empty());
  ASSERT_EQ(interface->Devices().Count(), 1);
  EXPECT_EQ(interface->Devices().GetText(0), "01: COM1");

  EXPECT_TRUE(interface->ProtectedBlockFound(1));
  // These values come from the words that SetUp wrote: 0A53 holds the class A5 in its middle
  // digits, and 0312 holds version 3 and revision 12 hex.
  EXPECT_EQ(interface->GetDeviceClass(1), 0xA5);
  EXPECT_EQ(interface->GetDriveChannels(1), 2);
  EXPECT_EQ(interface->GetDeviceVersion(1), 3);
  EXPECT_EQ(interface->GetDeviceRevision(1), 0x12);
  EXPECT_EQ(interface->GetMonitorVersion(1), 2);
  EXPECT_EQ(interface->GetMonitorRevision(1), 7);
  EXPECT_EQ(interface->GetMonitorSubrevision(1), 1);
  // The text is stored low byte first: 4152 gives "RA" and 3331 gives "13".
  EXPECT_EQ(interface->GetReleaseInfo(1), "RA13");

  interface->WriteValue(1, 0x8000, 0x1234);
  std::int32_t value = 0;
  interface->ReadValue(1, 0x8000, value);
  EXPECT_EQ(value, 0x1234);
  // Asks the simulator directly, so that the value is seen in the controller and not just through
  // the interface that wrote it.
  EXPECT_EQ(simulator.Control("COM1 read 8000"), "ok 1234");
}

// A request made from a timer while another one waits for its reply: both
// come back with their own values.
TEST_F(DeviceLinkEndToEnd, NestedRequestFromATimerIsAnsweredCorrectly) {
  ASSERT_TRUE(OpenAsTheProgramDoes(*interface));
  interface->WriteValue(1, 0x8000, 0x1111);
  interface->WriteValue(1, 0x8002, 0x2222);
  bool outerWaiting = false;
  bool nested = false;
  std::int32_t inner = 0;
  // A zero timer fires only when events are processed, so it runs while the outer ReadValue waits;
  // outerWaiting records that it really did.
  QTimer::singleShot(0, [&] {
    nested = outerWaiting;
    interface->ReadValue(1, 0x8002, inner);
  });
  std::int32_t outer = 0;
  outerWaiting = true;
  interface->ReadValue(1, 0x8000, outer);
  outerWaiting = false;
  // Zero means not yet answered, which works because the expected value is not zero.
  forms::PumpFor([&] { return inner != 0; }, 30'000);
  EXPECT_TRUE(nested);
  EXPECT_EQ(outer, 0x1111);
  EXPECT_EQ(inner, 0x2222);
}

TEST_F(DeviceLinkEndToEnd, PortThatCannotBeOpenedIsAskedAboutAndSkipped) {
  // Replaces the file that SetUp wrote; the interface picks up the new list because the open
  // sequence has not run yet.
  test::WriteFile("CORDALU.INI", "[devices]\r\nDevice1=COM1\r\nDevice2=COM5\r\n");
  ASSERT_TRUE(OpenAsTheProgramDoes(*interface));
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Can't open device COM5"});
  ASSERT_EQ(interface->Devices().Count(), 1);
  EXPECT_EQ(interface->Devices().GetText(0), "01: COM1");
}

}  // namespace
}  // namespace dalu::devicelink
