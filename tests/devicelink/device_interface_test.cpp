/*
 * Drives a TDeviceInterface built on fakes for the link, the device and the dialogs. Create wires
 * them together and Open steps the interface until its open sequence ends; before that, the
 * operations tried here raise. Tests then put words into the fake's memory or result codes into
 * its script, call the interface, and compare answers, exception texts and logged dialog calls.
 * The interface owns the connector and the device, while the dialogs belong to the fixture.
 */
#include "devicelink/device_interface.h"

#include <gtest/gtest.h>

#include <map>

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

// A link that is up after a given number of steps.
class FakeConnector : public ServerConnector {
public:
  explicit FakeConnector(int stepsToConnect) : stepsLeft_(stepsToConnect) {}
  bool ConnectStep(const std::string& serverName, const std::string& announceTopic) override {
    EXPECT_EQ(serverName, "DALUSERV");
    EXPECT_EQ(announceTopic, "ANNOUNCE");
    // Counts down before it compares, so 1 connects on the first call, while 2 answers false and
    // then true.
    return --stepsLeft_ <= 0;
  }
  std::uint8_t RegisterReceiver(Receiver) override { return 0; }
  void Execute(const TelegramLines&) override {}
  bool LinkIsClosed() const override { return false; }

private:
  int stepsLeft_;
};

// Memory words, node names and scripted command results; every read is
// logged so that a test can see which addresses were touched.
class FakeDevice : public TAbstractDevice {
public:
  std::uint8_t ReadValue(std::uint8_t, std::int32_t address, std::int32_t& value) override {
    reads.push_back(address);
    if (readResult != resOk) return readResult;
    // operator[] creates a missing word as 0, so an address the test did not set reads as 0
    // instead of failing.
    value = memory[address];
    return resOk;
  }
  std::uint8_t WriteValue(std::uint8_t, std::int32_t address, std::int32_t value) override {
    memory[address] = value;
    return resOk;
  }
  std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t) override {
    ++nameQueries;
    const auto found = names.find(node);
    if (found == names.end()) return resNodeNotInstalled;
    name = found->second;
    return resOk;
  }
  std::uint8_t ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                              std::size_t) override {
    EXPECT_EQ(node, 0);
    commands.push_back(command);
    answer.clear();
    // Results are used up from the front, one per command; once the script is empty, commands
    // succeed.
    if (commandResults.empty()) return resOk;
    const std::uint8_t result = commandResults.front();
    commandResults.erase(commandResults.begin());
    return result;
  }

  std::map<std::int32_t, std::int32_t> memory;
  std::map<std::uint8_t, std::string> names;
  std::vector<std::int32_t> reads;
  std::vector<std::string> commands;
  std::vector<std::uint8_t> commandResults;
  std::uint8_t readResult = resOk;
  int nameQueries = 0;
};

class ScriptedDialogs : public ConsoleLinkDialogs {
public:
  OpenDeviceChoice AskOpenDeviceFailed(const std::string& message) override {
    asked.push_back(message);
    // An empty script answers Abort, since Retry would let a port that keeps failing ask again
    // without end.
    const OpenDeviceChoice choice = choices.empty() ? OpenDeviceChoice::Abort : choices.front();
    if (!choices.empty()) choices.erase(choices.begin());
    return choice;
  }
  void ShowDownload(const std::string& caption) override { log.push_back("show " + caption); }
  void HideDownload() override { log.push_back("hide"); }
  void SetDownloadGauge(int percent) override { log.push_back("gauge " + std::to_string(percent)); }
  bool DownloadCancelled() override { return cancelled; }
  void ClearDownloadCancelled() override {
    log.push_back("clear");
    cancelled = false;
  }
  void EnableMainWindow(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }
  void DefaultBeep() override { log.push_back("beep"); }

  std::vector<std::string> asked;
  std::vector<OpenDeviceChoice> choices;
  std::vector<std::string> log;
  bool cancelled = false;
};

class DeviceInterfaceTest : public ::testing::Test {
protected:
  // Ownership of the device goes to the interface, so only a raw pointer is kept here. A second
  // call replaces both, and with them the earlier memory, scripts and logs; set up the device
  // after Create, not before.
  void Create(std::vector<std::string> parameters = {}, int stepsToConnect = 1) {
    auto fake = std::make_unique<FakeDevice>();
    device = fake.get();
    device->names = {{1, "COM1"}, {0x81, "CAN 1"}};
    interface = std::make_unique<TDeviceInterface>(
        TDeviceInterface::Setup{test::ProgramDir() / "CORDALU.INI", std::move(parameters),
                                &dialogs},
        std::make_unique<FakeConnector>(stepsToConnect), std::move(fake));
  }

  // Steps until the sequence ends; answers the number of steps it took.
  int Open() {
    for (int steps = 1; steps < 100; ++steps)
      if (interface->OpenStep()) return steps;
    ADD_FAILURE() << "open sequence does not end";
    return 0;
  }

  void ExpectRaises(const std::function<void()>& call, const std::string& message) {
    try {
      call();
      ADD_FAILURE() << "no exception, expected " << message;
    } catch (const rtl::Exception& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }

  // Declared before interface and so destroyed after it, because the interface is given a pointer
  // to it.
  ScriptedDialogs dialogs;
  FakeDevice* device = nullptr;
  std::unique_ptr<TDeviceInterface> interface;
};

TEST_F(DeviceInterfaceTest, EveryOperationRefusesUntilOpened) {
  Create();
  std::int32_t value = 0;
  std::string answer;
  TFlashInfo info;
  const std::function<void()> calls[] = {
      [&] { interface->ReadValue(1, 0, value); },
      [&] { interface->WriteValue(1, 0, 0); },
      [&] { interface->WriteFlashValue(1, 0, 0); },
      [&] { interface->StartProgram(1, 0); },
      [&] { interface->StopProgram(1); },
      [&] { interface->ResetDevice(1); },
      [&] { interface->EraseSector(1, 0); },
      [&] { interface->ExecuteCommand(0, "ShowServer", answer, 255); },
      [&] { interface->GetFlashInfo(1, info); },
      [&] { interface->GetDeviceClass(1); },
      [&] { interface->CheckErrorLog(1); },
      [&] { interface->GetReleaseInfo(1); },
  };
  for (const auto& call : calls) ExpectRaises(call, "Device interface not open");
  EXPECT_TRUE(device->reads.empty());
}

TEST_F(DeviceInterfaceTest, OpenSequenceOpensEachPortThenListsTheNodes) {
  // The section name is in upper case here and in lower case in the retry test, and both are
  // found. Device2 stands before Device1 to show that ports open in file order, not in key order.
  test::WriteFile("CORDALU.INI",
                  "[Defaults]\r\nid=User\r\n[DEVICES]\r\nDevice2=COM2\r\nDevice1=COM1\r\n");
  Create({}, 2);
  // Two connect steps, the key read, one step per port, the end of the
  // keys, and the node listing.
  EXPECT_EQ(Open(), 2 + 1 + 2 + 1 + 1);
  EXPECT_EQ(device->commands, (std::vector<std::string>{"OpenDevice COM2", "OpenDevice COM1"}));
  // The listing asks for 255 node numbers; the fake knows only 1 and 0x81, and the rest are left
  // out without a dialog.
  EXPECT_EQ(device->nameQueries, 255);
  EXPECT_TRUE(interface->Opened());
  ASSERT_EQ(interface->Devices().Count(), 2);
  EXPECT_EQ(interface->Devices().GetText(0), "01: COM1");
  EXPECT_EQ(interface->Devices().GetText(1), "81: CAN 1");
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(DeviceInterfaceTest, WithoutDevicesSectionNoPortIsOpened) {
  test::WriteFile("CORDALU.INI", "[paths]\r\nscripts=SCRIPTS\r\n");
  Create();
  Open();
  EXPECT_TRUE(device->commands.empty());
  EXPECT_EQ(interface->Devices().Count(), 2);
}

TEST_F(DeviceInterfaceTest, FailedPortAsksAndRetryRepeatsAbortSkips) {
  test::WriteFile("CORDALU.INI", "[devices]\r\nDevice1=COM1\r\nDevice2=COM7\r\nDevice3=COM3\r\n");
  Create();
  // COM1 takes the first result. COM7 fails twice, is repeated after both Retry answers and then
  // takes resOk. COM3 gets resPortUnknown, another code with the same message, and Abort ends its
  // attempts.
  device->commandResults = {resOk, resCantOpenPort, resCantOpenPort, resOk, resPortUnknown};
  dialogs.choices = {OpenDeviceChoice::Retry, OpenDeviceChoice::Retry, OpenDeviceChoice::Abort};
  Open();
  EXPECT_EQ(device->commands,
            (std::vector<std::string>{"OpenDevice COM1", "OpenDevice COM7", "OpenDevice COM7",
                                      "OpenDevice COM7", "OpenDevice COM3"}));
  EXPECT_EQ(dialogs.asked,
            (std::vector<std::string>{"Can't open device COM7", "Can't open device COM7",
                                      "Can't open device COM3"}));
  // Abort gives up one port only; the sequence still ends with the interface open.
  EXPECT_TRUE(interface->Opened());
}

class OpenedInterfaceTest : public DeviceInterfaceTest {
protected:
  void SetUp() override {
    Create({"file.cfg"});
    Open();
    device->reads.clear();
  }
};

TEST_F(OpenedInterfaceTest, DeviceErrorsRaiseTheirText) {
  std::int32_t value = 0;
  const std::pair<std::uint8_t, std::string> cases[] = {
      {resDeviceTimeout, "device timeout"},
      {resClientTimeout, "client timeout"},
      {resNodeNotInstalled, "Unknown Error"},
  };
  for (const auto& [result, text] : cases) {
    device->readResult = result;
    ExpectRaises([&] { interface->ReadValue(1, 0x10, value); }, text);
  }
  device->commandResults = {resUnknownCommand};
  std::string answer;
  ExpectRaises([&] { interface->ExecuteCommand(0, "Bogus", answer, 255); }, "unknown command");
  TFlashInfo info;
  // FakeDevice overrides neither the flash information nor the program start, so both calls end in
  // the answer of its base class.
  ExpectRaises([&] { interface->GetFlashInfo(1, info); }, "service not supported by device");
  ExpectRaises([&] { interface->StartProgram(1, 0); }, "service not supported by device");
}

TEST_F(OpenedInterfaceTest, IdentificationQueriesDecodeTheirWords) {
  // The word at 0x200680 packs two values: 0x0A53 gives class 0xA5 from bits 4 to 11 and nibble 3
  // for the channels. 0x0312 splits into version 3 in the high byte and revision 0x12 in the low
  // one. The monitor version drops bit 16, so 0x10002 reads as 2, while 0xFFFF stays 65535 and
  // does not become -1.
  device->memory = {
      {0x200680, 0x0A53}, {0x200682, 0x0312}, {0x20C, 0x10002}, {0x20E, 7}, {0x210, 0xFFFF}};
  EXPECT_TRUE(interface->ProtectedBlockFound(1));
  EXPECT_EQ(interface->GetDeviceClass(1), 0xA5);
  EXPECT_EQ(interface->GetDriveChannels(1), 2);
  EXPECT_EQ(interface->GetDeviceVersion(1), 3);
  EXPECT_EQ(interface->GetDeviceRevision(1), 0x12);
  EXPECT_EQ(interface->GetMonitorVersion(1), 2);
  EXPECT_EQ(interface->GetMonitorRevision(1), 7);
  EXPECT_EQ(interface->GetMonitorSubrevision(1), 0xFFFF);
}

TEST_F(OpenedInterfaceTest, DriveChannelsFromTheLowNibble) {
  // The count is not the number of set bits: 15 has four and gives 4, but 3 gives 2 and 7 gives 0.
  const std::pair<std::int32_t, int> cases[] = {{1, 1}, {3, 2}, {15, 4}, {2, 0}, {0, 0}, {7, 0}};
  for (const auto& [nibble, channels] : cases) {
    device->memory[0x200680] = 0x0120 | nibble;
    EXPECT_EQ(interface->GetDriveChannels(1), channels) << nibble;
  }
}

TEST_F(OpenedInterfaceTest, WithoutValidBlockEveryQueryFails) {
  device->memory = {{0x200680, 0xF123}};
  EXPECT_FALSE(interface->ProtectedBlockFound(1));
  const std::function<void()> queries[] = {
      [&] { interface->GetDeviceClass(1); },        [&] { interface->GetDriveChannels(1); },
      [&] { interface->GetDeviceVersion(1); },      [&] { interface->GetDeviceRevision(1); },
      [&] { interface->GetMonitorVersion(1); },     [&] { interface->GetMonitorRevision(1); },
      [&] { interface->GetMonitorSubrevision(1); },
  };
  for (const auto& query : queries)
    ExpectRaises(query, "Internal error: protected block not found!");
  // One read for ProtectedBlockFound and one for each of the seven queries: a query stops at the
  // failed check and does not go on to its own word.
  EXPECT_EQ(device->reads, std::vector<std::int32_t>(8, 0x200680));
}

TEST_F(OpenedInterfaceTest, ErrorLogCheckMasksThePointer) {
  // 0x07F0 still counts as full, so bits 4 to 7 are masked out. Bit 12 in 0x1700 and bit 0 in
  // 0x0701 are not, and either one makes the answer false.
  const std::pair<std::int32_t, bool> cases[] = {
      {0x0700, true}, {0x07F0, true}, {0x1700, false}, {0x0701, false}};
  for (const auto& [pointer, full] : cases) {
    device->memory[0x20004C] = pointer;
    EXPECT_EQ(interface->CheckErrorLog(1), full) << pointer;
  }
}

TEST_F(DeviceInterfaceTest, NewInstallInAnyCaseSkipsTheErrorLog) {
  for (const char* parameter : {"NEWINSTALL", "newinstall", "NewInstall"}) {
    Create({"x.cfg", parameter});
    Open();
    // This pointer counts as full in the test above, so a false answer can come only from the
    // parameter.
    device->memory[0x20004C] = 0x0700;
    device->reads.clear();
    EXPECT_FALSE(interface->CheckErrorLog(1)) << parameter;
    EXPECT_TRUE(device->reads.empty());
  }
}

TEST_F(OpenedInterfaceTest, ReleaseTextTakesLowByteFirst) {
  // 0x4152 holds 0x52 'R' in its low byte and 0x41 'A' in its high byte; 0x3331 gives '1' and then
  // '3' in the same way.
  device->memory = {{0x9FE40, 0x4152}, {0x9FE42, 0x3331}};
  EXPECT_EQ(interface->GetReleaseInfo(1), "RA13");
}

TEST_F(OpenedInterfaceTest, LoaderProgressDrivesTheDownloadWindow) {
  bool cancel = false;
  // The first argument selects the phase: 0 shows the window with the path cut to its file name, 2
  // moves the gauge, and 1 resets the gauge and hides the window. Code 7 leaves no entry in the
  // log.
  interface->LoaderProgress(0, "/home/user/firmware/PROG.H86", 0, cancel);
  interface->LoaderProgress(2, "", 40, cancel);
  EXPECT_FALSE(cancel);
  // The next progress report passes the cancel on, yet still moves the gauge to 60.
  dialogs.cancelled = true;
  interface->LoaderProgress(2, "", 60, cancel);
  EXPECT_TRUE(cancel);
  interface->LoaderProgress(7, "", 60, cancel);
  interface->LoaderProgress(1, "", 60, cancel);
  EXPECT_EQ(dialogs.log,
            (std::vector<std::string>{"gauge 0", "show Loading: PROG.H86", "disable", "gauge 40",
                                      "gauge 60", "gauge 0", "enable", "hide", "beep"}));
}

// The file loader reports to the download window; a cancel left over from
// the last download does not stop the next one.
TEST_F(OpenedInterfaceTest, FileDownloadShowsTheWindowAndRaisesItsResult) {
  dialogs.cancelled = true;
  // The bytes 01 02 03 04 arrive as two words, low byte first: 0x0201 at address 0 and 0x0403 at
  // address 2. The checksum fits, as 4 + 1 + 2 + 3 + 4 is 0x0E and 0x100 - 0x0E is 0xF2.
  test::WriteFile("PROG.H86", ":0400000001020304F2\r\n:00000001FF\r\n");
  interface->LoadProgramFile(1, (test::ProgramDir() / "PROG.H86").string(), false);
  EXPECT_EQ(device->memory[0], 0x0201);
  EXPECT_EQ(device->memory[2], 0x0403);
  ASSERT_GE(dialogs.log.size(), 4u);
  // Clearing has to come before the first progress report, which would otherwise pass the old
  // cancel on and stop this load.
  EXPECT_EQ(dialogs.log[0], "clear");
  EXPECT_EQ(dialogs.log[2], "show Loading: PROG.H86");
  EXPECT_EQ(dialogs.log.back(), "beep");

  ExpectRaises(
      [&] { interface->LoadProgramFile(1, (test::ProgramDir() / "none.h86").string(), true); },
      "User's file problem");
}

}  // namespace
}  // namespace dalu::devicelink
