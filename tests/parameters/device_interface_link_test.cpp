// The parameter model's device link over the device interface: the same 32
// bits cross in both directions, and every failure of the device interface
// arrives as its exception with the result's text.

#include "parameters/device_interface_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "devicelink/device_codes.h"
#include "devicelink/device_interface.h"
#include "devicelink/hex_writer.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::parameters::test {
namespace {

using namespace devicelink;

// Reports a connection at the first step and drops both the receiver and the telegrams, so opening
// depends on no server and all traffic shows up at the device instead.
class ConnectedAtOnce : public ServerConnector {
public:
  bool ConnectStep(const std::string&, const std::string&) override { return true; }
  uint8_t RegisterReceiver(Receiver) override { return 0; }
  void Execute(const TelegramLines&) override {}
  bool LinkIsClosed() const override { return false; }
};

// A controller memory of signed words as the device interface's device sees
// them: every call logged with its arguments in signed decimal, and one
// result that every operation answers.
class SignedDevice : public TAbstractDevice {
public:
  uint8_t ReadValue(uint8_t node, int32_t address, int32_t& value) override {
    // An address that was never written reads as 0, because the map creates the entry. The value
    // is set even when result is a failure.
    value = memory[address];
    return Log("ReadValue", node, address, value);
  }
  uint8_t WriteValue(uint8_t node, int32_t address, int32_t value) override {
    memory[address] = value;
    return Log("WriteValue", node, address, value);
  }
  // Flash writes are only logged and leave memory as it is, so a later ReadValue still sees what
  // WriteValue stored.
  uint8_t WriteFlashValue(uint8_t node, int32_t address, int32_t value) override {
    return Log("WriteFlashValue", node, address, value);
  }
  uint8_t StartProgram(uint8_t node, int32_t address) override {
    return Log("StartProgram", node, address);
  }
  uint8_t StopProgram(uint8_t node) override { return Log("StopProgram", node); }
  uint8_t ResetDevice(uint8_t node) override { return Log("ResetDevice", node); }
  uint8_t EraseSector(uint8_t node, int32_t address) override {
    return Log("EraseSector", node, address);
  }
  uint8_t GetFlashInfo(uint8_t node, TFlashInfo& info) override {
    info.Name = "chip of node " + std::to_string(node);
    info.ChipSize = 0x80000;
    return Log("GetFlashInfo", node);
  }
  uint8_t BeginStream(uint8_t node, bool toFlash, uint8_t itemWidth) override {
    return Log("BeginStream", node, toFlash, itemWidth);
  }
  uint8_t PutStreamWord(uint8_t node, int32_t address, int32_t value) override {
    return Log("PutStreamWord", node, address, value);
  }
  uint8_t EndStream(uint8_t node) override { return Log("EndStream", node); }

  std::map<int32_t, int32_t> memory;
  std::vector<std::string> calls;
  // Tests change this after opening to make the operations that follow fail with a chosen code.
  uint8_t result = resOk;

private:
  template <typename... Arguments>
  uint8_t Log(const std::string& operation, uint8_t node, Arguments... arguments) {
    // The fold appends each argument after a space, widened to int64_t so that bool, byte and
    // signed word all print as plain decimal. BeginStream for node 3 with toFlash true and width 1
    // becomes "BeginStream 3 1 1".
    std::string line = operation + " " + std::to_string(node);
    ((line += " " + std::to_string(static_cast<int64_t>(arguments))), ...);
    calls.push_back(line);
    return result;
  }
};

// The device interface over a signed device; `device` is set to it.
std::unique_ptr<TDeviceInterface> InterfaceOver(SignedDevice*& device) {
  auto signedDevice = std::make_unique<SignedDevice>();
  // The pointer is taken before the device moves into the interface, which owns it from then on.
  // It is valid only as long as that interface exists.
  device = signedDevice.get();
  return std::make_unique<TDeviceInterface>(
      TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", {}, nullptr},
      std::make_unique<ConnectedAtOnce>(), std::move(signedDevice));
}

// A program file of one word at 0x4000; answers its path.
std::string ProgramFile(int32_t word) {
  const std::string file = (dalu::test::ProgramDir() / "PROG.H86").string();
  THexWriter writer;
  // EXPECT is used because ASSERT can only return from a function without a result.
  EXPECT_EQ(writer.Open(file, 2), hexOk);
  writer.Write(0x4000, word);
  EXPECT_EQ(writer.Close(), hexOk);
  return file;
}

class DeviceInterfaceLinkTest : public ::testing::Test {
protected:
  // Opening is a separate call, not part of SetUp, so that tests can also check the link before
  // the interface is open. The loop is bounded, so an interface that never opens fails the
  // assertion instead of hanging. Calls logged while opening are cleared, and tests can then
  // compare the complete log.
  void Open() {
    for (int step = 0; step < 10 && !interface->OpenStep(); ++step) {
    }
    ASSERT_TRUE(interface->Opened());
    device->calls.clear();
  }

  // The order of these members matters. InterfaceOver stores into device, so device must be
  // initialized first; declared later, its nullptr would overwrite the pointer. link is built from
  // *interface and so has to come last.
  SignedDevice* device = nullptr;
  std::unique_ptr<TDeviceInterface> interface = InterfaceOver(device);
  DeviceInterfaceLink link{*interface};
};

// The boundaries of the 16-bit words and 32-bit values the parameter model
// writes, and the addresses at the top of the 24-bit and 32-bit ranges.
TEST_F(DeviceInterfaceLinkTest, AddressesAndValuesCrossAsTheSameBits) {
  Open();
  // seen holds node, address and value as the device logs them in signed decimal. Address
  // 0xFFFFFFFE arrives as -2 and value 0xFFFF8000 as -32768, but 0x0000FFFF stays 65535: the 32
  // bits are reinterpreted, and a 16-bit word is not sign-extended.
  const struct {
    uint32_t address;
    uint32_t value;
    const char* seen;
  } cases[] = {
      {0x00000000, 0x00000000, "1 0 0"},
      {0x00FFFFFE, 0x0000FFFF, "1 16777214 65535"},
      {0x00FFFFFE, 0xFFFFFFFF, "1 16777214 -1"},
      {0x00108000, 0x7FFFFFFF, "1 1081344 2147483647"},
      {0x80000000, 0x80000000, "1 -2147483648 -2147483648"},
      {0xFFFFFFFE, 0xFFFF8000, "1 -2 -32768"},
  };
  for (const auto& c : cases) {
    device->calls.clear();
    link.WriteValue(1, c.address, c.value);
    EXPECT_EQ(link.ReadValue(1, c.address), c.value) << std::hex << c.address;
    link.WriteFlashValue(1, c.address, c.value);
    link.StartProgram(1, c.address);
    link.EraseSector(1, c.address);
    const std::string seen = c.seen;
    // Cutting at the last space removes the value, for the operations that take only an address:
    // "1 16777214 65535" gives "1 16777214".
    const std::string address = seen.substr(0, seen.rfind(' '));
    EXPECT_EQ(device->calls,
              (std::vector<std::string>{"WriteValue " + seen, "ReadValue " + seen,
                                        "WriteFlashValue " + seen, "StartProgram " + address,
                                        "EraseSector " + address}))
        << std::hex << c.address;
  }
}

TEST_F(DeviceInterfaceLinkTest, NodeAndFlashInformationAreForwarded) {
  Open();
  // 0x81 and 255 lie above the signed byte range, so a node passed through a signed type would
  // show up as negative.
  link.StopProgram(0x81);
  link.ResetDevice(255);
  TFlashInfo info;
  EXPECT_EQ(link.GetFlashInfo(7, info), 0);
  EXPECT_EQ(info.Name, "chip of node 7");
  EXPECT_EQ(info.ChipSize, 0x80000u);
  EXPECT_EQ(device->calls,
            (std::vector<std::string>{"StopProgram 129", "ResetDevice 255", "GetFlashInfo 7"}));
}

TEST_F(DeviceInterfaceLinkTest, ProgramFilesGoToMemoryOrFlash) {
  const std::string file = ProgramFile(0xFFFF);
  Open();

  // The same one-word file becomes a single WriteValue for memory, but a stream with begin, word
  // and end for flash. The address 0x4000 is logged as 16384, and the word 0xFFFF as 65535, not
  // -1.
  link.LoadProgramFile(3, file, false);
  EXPECT_EQ(device->calls, (std::vector<std::string>{"WriteValue 3 16384 65535"}));
  device->calls.clear();
  link.LoadProgramFile(3, file, true);
  EXPECT_EQ(device->calls, (std::vector<std::string>{
                               "BeginStream 3 1 1", "PutStreamWord 3 16384 65535", "EndStream 3"}));
}

// Every operation of the link, each with its arguments.
std::vector<std::pair<const char*, std::function<void(DeviceLink&)>>> EveryOperation(
    const std::string& programFile) {
  // The last entry captures programFile by value, because the list is used after this function and
  // its parameter are gone.
  return {
      {"ReadValue", [](DeviceLink& link) { link.ReadValue(1, 0x8000); }},
      {"WriteValue", [](DeviceLink& link) { link.WriteValue(1, 0x8000, 1); }},
      {"WriteFlashValue", [](DeviceLink& link) { link.WriteFlashValue(1, 0x8000, 1); }},
      {"StartProgram", [](DeviceLink& link) { link.StartProgram(1, 0x00010300); }},
      {"StopProgram", [](DeviceLink& link) { link.StopProgram(1); }},
      {"ResetDevice", [](DeviceLink& link) { link.ResetDevice(1); }},
      {"EraseSector", [](DeviceLink& link) { link.EraseSector(1, 0x4000); }},
      {"GetFlashInfo",
       [](DeviceLink& link) {
         TFlashInfo info;
         link.GetFlashInfo(1, info);
       }},
      {"LoadProgramFile",
       [programFile](DeviceLink& link) { link.LoadProgramFile(1, programFile, true); }},
  };
}

TEST_F(DeviceInterfaceLinkTest, FailedResultsArriveAsExceptionsWithTheirTexts) {
  // The file really exists, so that the errors seen from LoadProgramFile come from the interface
  // or the device and not from a missing file.
  const std::string file = ProgramFile(1);
  for (const auto& [name, call] : EveryOperation(file))
    EXPECT_EQ(ErrorOf([&] { call(link); }), "Device interface not open") << name;
  Open();
  // The device answers every operation with the same code, so each call of the link must turn it
  // into that code's text, including the load, which takes several device operations.
  for (const uint8_t result : {resClientTimeout, resAddressParameterError, resFlashProtected}) {
    device->result = result;
    for (const auto& [name, call] : EveryOperation(file))
      EXPECT_EQ(ErrorOf([&] { call(link); }), DeviceResultText(result)) << name;
  }
}

// The program's link: whatever global device interface exists at the call.
TEST_F(DeviceInterfaceLinkTest, DefaultLinkUsesTheGlobalDeviceInterface) {
  // This link is created while no global interface exists, and finds the one installed later,
  // which shows that it looks the interface up at each call.
  DeviceInterfaceLink global;
  EXPECT_EQ(ErrorOf([&] { global.ReadValue(1, 0x8000); }), "Device interface not open");
  Open();
  device->memory[0x8000] = -2;
  // The fixture gives up its interface here, and the reset below destroys it. From then on neither
  // link nor device of the fixture may be used.
  DeviceInterface = std::move(interface);
  const uint32_t value = global.ReadValue(1, 0x8000);
  DeviceInterface.reset();
  // The signed -2 in the device's memory has the same bits as 0xFFFFFFFE.
  EXPECT_EQ(value, 0xFFFFFFFEu);
  EXPECT_EQ(ErrorOf([&] { global.ReadValue(1, 0x8000); }), "Device interface not open");
}

}  // namespace
}  // namespace dalu::parameters::test
