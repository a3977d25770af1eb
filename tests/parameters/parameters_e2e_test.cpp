// The parameter model against simulated controllers as the configuration
// program reaches them: the device services over the program's device
// interface, which starts the real communication server and has it open
// the ports of its settings file; dalusim serves 100KX03 and 100KX04
// controllers from the fixtures' memory images.

#include <gtest/gtest.h>

#include "devicelink/device_interface.h"
#include "devicelink/telegram.h"
#include "parameters/configuration_exchange.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "platform/rtl/numbers.h"
#include "tests/support/program_start.h"
#include "tests/parameters/description_fixture.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/test_env.h"

namespace dalu::parameters::test {
namespace {

std::string Image(const char* name) {
  return Fixture(std::string("descriptions/") + name).string();
}

std::string Hex(uint32_t value) { return devicelink::HexValue(static_cast<int32_t>(value)); }

// The primary address of a parameter of a fixture description.
uint32_t AddressIn(const char* description, uint16_t id) {
  FakeDeviceLink unused;
  TDeviceServices services(unused);
  TParameterFactory factory(services);
  factory.Load(Fixture(std::string("descriptions/") + description),
               TParameterFactory::ftFileValues);
  return factory.FindParameter(id)->PrimaryAddress();
}

// Counts the requests that pass through to the link below.
class CountingLink : public DeviceLink {
public:
  explicit CountingLink(DeviceLink& link) : link_(link) {}

  uint32_t ReadValue(uint8_t node, uint32_t address) override {
    return Counted().ReadValue(node, address);
  }
  void WriteValue(uint8_t node, uint32_t address, uint32_t value) override {
    Counted().WriteValue(node, address, value);
  }
  void WriteFlashValue(uint8_t node, uint32_t address, uint32_t value) override {
    Counted().WriteFlashValue(node, address, value);
  }
  void StartProgram(uint8_t node, uint32_t start) override { Counted().StartProgram(node, start); }
  void StopProgram(uint8_t node) override { Counted().StopProgram(node); }
  void ResetDevice(uint8_t node) override { Counted().ResetDevice(node); }
  void EraseSector(uint8_t node, uint32_t sectorAddress) override {
    Counted().EraseSector(node, sectorAddress);
  }
  uint8_t GetFlashInfo(uint8_t node, devicelink::TFlashInfo& info) override {
    return Counted().GetFlashInfo(node, info);
  }
  void LoadProgramFile(uint8_t node, const std::string& fileName, bool toFlash) override {
    Counted().LoadProgramFile(node, fileName, toFlash);
  }

  int Requests() const { return requests_; }

private:
  DeviceLink& Counted() {
    ++requests_;
    return link_;
  }

  DeviceLink& link_;
  int requests_ = 0;
};

class ParametersEndToEnd : public ::testing::Test {
protected:
  // The program's start-up: its device interface opens the two ports of the
  // settings file, starting the server on the way.
  void SetUp() override {
    CopyDescriptions({"100KX03.INI", "100KX04.INI", "KM00.INI"});
    ASSERT_TRUE(sim_.Start({"--controllers", "2", "--load", Image("100KX04.mem"), "--comports",
                            dalu::test::ProgramDir().string()}));
    dalu::test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\nDevice2=COM2\r\n");
    devicelink::DeviceInterface =
        std::make_unique<devicelink::TDeviceInterface>(devicelink::TDeviceInterface::Setup{
            dalu::test::ProgramDir() / "CORDALU.INI", {}, &dialogs_});
    ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    EXPECT_TRUE(dialogs_.messages.empty());
    ASSERT_EQ(devicelink::DeviceInterface->Devices().Count(), 2);
  }
  // The device interface ends its link before the simulator goes.
  void TearDown() override { devicelink::DeviceInterface.reset(); }

  // One word of a simulated controller's memory.
  uint32_t Word(int port, uint32_t address) {
    const std::string answer = sim_.Control("COM" + std::to_string(port) + " read " + Hex(address));
    return answer.starts_with("ok ") ? static_cast<uint32_t>(rtl::StrToInt("$" + answer.substr(3)))
                                     : 0xDEAD0000;
  }
  void Put(int port, uint32_t address, uint16_t word) {
    ASSERT_EQ(
        sim_.Control("COM" + std::to_string(port) + " write " + Hex(address) + " " + Hex(word)),
        "ok");
  }
  // A text in the controller's layout: two characters a word, low byte
  // first, ended by a 0 byte.
  void PutText(int port, uint32_t address, const std::string& text) {
    for (size_t i = 0; i <= text.size(); i += 2) {
      const auto low = static_cast<uint8_t>(i < text.size() ? text[i] : 0);
      const auto high = static_cast<uint8_t>(i + 1 < text.size() ? text[i + 1] : 0);
      Put(port, address + static_cast<uint32_t>(i), static_cast<uint16_t>(low | high << 8));
    }
  }

  sim::DalusimProcess sim_;
  dalu::test::RecordingDialogs dialogs_;
  DeviceInterfaceLink programLink_;
  CountingLink link_{programLink_};
};

TEST_F(ParametersEndToEnd, OpensAControllerReadsAFolderAndWritesAValueBack) {
  TDeviceServices services(link_);
  services.OpenDevice(1);
  services.SetAccessMasks(0x0004, 0x0008);
  EXPECT_EQ(services.TreeName(), "100KX04.INI");
  TParameterFactory& factory = *services.Factory();
  ASSERT_EQ(factory.LoadedFiles().size(), 2u);
  EXPECT_EQ(factory.LoadedFiles()[1].name, "KM00.INI");
  EXPECT_EQ(services.ProductName(), "Z100-KX");

  TParameterTree tree;
  tree.SetAccessMasks(0x0004, 0x0008);
  tree.Initialize(factory);
  tree.ShowParameter(*factory.FindParameter(0x8036));
  EXPECT_EQ(tree.PathText(), "\\Drive A\\Controller\\Integral time");
  TParameterTreeNodes* controller = tree.GetLevel(2);
  ASSERT_NE(controller, nullptr);
  ASSERT_GE(controller->Count(), 5);
  for (int i = 0; i < controller->Count(); ++i) {
    TParameter& parameter = *controller->GetParameter(i);
    EXPECT_EQ(parameter.GetWord(), Word(1, parameter.PrimaryAddress())) << parameter.Name();
  }
  EXPECT_EQ(factory.FindParameter(0x8036)->GetWord(), 100);

  factory.FindParameter(0x8036)->SetWord(120);
  EXPECT_EQ(Word(1, factory.FindParameter(0x8036)->PrimaryAddress()), 120u);
  factory.FindParameter(0x8036)->Refresh();
  EXPECT_EQ(factory.FindParameter(0x8036)->GetWord(), 120);
  // Every request travelled the simulated serial line.
  EXPECT_TRUE(
      sim_.Control("COM1 seen").starts_with("ok frames=" + std::to_string(link_.Requests()) + " "));
}

// A release-03 controller's configuration into a release-04 controller
// without the motor application: the chosen converter carries the drive and
// system values, drops the application's and writes the release-04
// defaults, all in the second controller's memory.
TEST_F(ParametersEndToEnd, ExportFromA100KX03ImportIntoA100KX04) {
  ASSERT_EQ(sim_.Control("COM1 load " + Image("100KX03.mem")), "ok");
  Put(1, AddressIn("100KX03.INI", 0x8036), 321);
  Put(1, AddressIn("100KX03.INI", 0x8854), 2);
  Put(2, AddressIn("100KX04.INI", 5), 0);  // no application tree
  Put(2, AddressIn("100KX04.INI", 0x8138), 0);

  TDeviceServices source(link_);
  source.OpenDevice(1);
  source.SetAccessMasks(0x0010, 0x0020);
  EXPECT_EQ(source.TreeName(), "100KX03.INI");
  const auto file = dalu::test::ProgramDir() / "full.cfg";
  ExportConfiguration(source, file, 0, 0, 0);

  TDeviceServices target(link_);
  target.OpenDevice(2);
  target.SetAccessMasks(0x0010, 0x0020);
  ASSERT_EQ(target.Factory()->LoadedFiles().size(), 1u);
  TConfigReader lines = TConfigReader::FromFile(file);
  const TImportInfo info = ReadImportHeader(lines, *target.Factory());
  const TImportChoice choice = ChooseImport(info, ConverterFactory());
  ASSERT_NE(choice.converter, nullptr);
  EXPECT_EQ(ConverterFactory().Compound().BaseTreeConverter()->ClassName(), "TAllConvXX00V3V4");
  const TImportResult result = ImportValues(lines, info, *target.Factory(), choice.converter);
  EXPECT_TRUE(result.converted);

  const auto at = [&](uint16_t id) {
    return Word(2, target.Factory()->FindParameter(id)->PrimaryAddress());
  };
  EXPECT_EQ(at(0x8036), 321u);  // carried
  EXPECT_EQ(at(0x8854), 2u);
  EXPECT_EQ(at(0x8138), 1u);  // release-04 defaults
  EXPECT_EQ(at(0x8D50), 4096u);
  EXPECT_EQ(at(0x8200), 0x4101u);
  EXPECT_EQ(at(0x8A00), 0xC101u);
  EXPECT_EQ(target.Factory()->FindParameter(0xE004), nullptr);  // the application part was dropped
  EXPECT_EQ(at(0xC001), 0x000Fu);                               // the system selector as it was
}

// A controller cloned into another of its model: exported at the service
// level from COM1, imported at the developer level into COM2. The file
// carries COM1's developer-only values, and not its developer password
// (the description saves the passwords, each readable at its own level and
// above).
TEST_F(ParametersEndToEnd, AServiceExportClonesDeveloperValuesButNotTheDeveloperPassword) {
  MarkPasswordsSaveable("100KX04.INI");
  const auto address = [](uint16_t id) { return AddressIn("100KX04.INI", id); };
  Put(1, address(0xC050), 2222);    // developer only
  Put(1, address(0xC052), 0xFFFB);  // developer only: -5
  PutText(1, address(0xC053), "Cal 2027");
  Put(1, address(0x8036), 444);
  PutText(1, address(0xC045), "Other-9");

  TDeviceServices source(link_);
  source.OpenDevice(1);
  source.SetAccessMasks(0x0004, 0x0008);
  const auto file = dalu::test::ProgramDir() / "clone.cfg";
  ExportConfiguration(source, file, 0, 0, 0);

  TDeviceServices target(link_);
  target.OpenDevice(2);
  target.SetAccessMasks(0x0010, 0x0020);
  TConfigReader lines = TConfigReader::FromFile(file);
  const TImportInfo info = ReadImportHeader(lines, *target.Factory());
  ASSERT_EQ(ChooseImport(info, ConverterFactory()).converter, nullptr);
  EXPECT_EQ(ImportValues(lines, info, *target.Factory(), nullptr).skipped, 0);

  EXPECT_EQ(Word(2, address(0xC050)), 2222u);
  EXPECT_EQ(Word(2, address(0xC052)) & 0xFFFF, 0xFFFBu);
  EXPECT_EQ(Word(2, address(0x8036)), 444u);
  const auto textOf = [&](uint16_t id) {
    TParameter& parameter = *target.Factory()->FindParameter(id);
    parameter.Refresh();
    return parameter.GetText();
  };
  EXPECT_EQ(textOf(0xC053), "Cal 2027");
  EXPECT_EQ(textOf(0xC045), "Dev-2026");  // COM2 keeps its own

  const std::string text = dalu::test::ReadFile(file);
  EXPECT_EQ(text.find("Other-9"), std::string::npos);
  EXPECT_EQ(text.find("Dev-2026"), std::string::npos);
  EXPECT_EQ(text.find("\r\n49221\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n49220\r\nserv1ce\r\n"), std::string::npos);  // its own level's
}

}  // namespace
}  // namespace dalu::parameters::test
