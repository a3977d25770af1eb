// The parameter model against simulated controllers through the real
// communication server: dalusim serves 100KX03 and 100KX04 controllers from
// the fixtures' memory images, daluserv relays the telegrams.

#include <gtest/gtest.h>

#include "devicelink/telegram.h"
#include "parameters/configuration_exchange.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "platform/rtl/numbers.h"
#include "tests/parameters/description_fixture.h"
#include "tests/parameters/telegram_link.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"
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

class ParametersEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    CopyDescriptions({"100KX03.INI", "100KX04.INI", "KM00.INI"});
    ASSERT_TRUE(sim_.Start({"--controllers", "2", "--load", Image("100KX04.mem"), "--comports",
                            dalu::test::ProgramDir().string()}));
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(client_.Connect());
    ASSERT_EQ(client_.Command("OpenDevice COM1"), "00,");
    ASSERT_EQ(client_.Command("OpenDevice COM2"), "00,");
  }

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

  sim::DalusimProcess sim_;
  server::test::DaluservProcess server_;
  server::test::ServerClient client_{"PARAMCLIENT"};
  TelegramLink link_{client_};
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

}  // namespace
}  // namespace dalu::parameters::test
