// Any bytes as a configuration file imported into an offline 100KX04
// controller with the KM01 application: the header check, the converter
// choice and the import through the converter either succeed or raise the
// system's exception, and the converter is idle afterwards.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "parameters/configuration_exchange.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/string_list.h"

namespace {

using namespace dalu::parameters;

void Check(bool holds) {
  if (!holds) std::abort();
}

class NoLink : public DeviceLink {
public:
  uint32_t ReadValue(uint8_t, uint32_t) override { std::abort(); }
  void WriteValue(uint8_t, uint32_t, uint32_t) override { std::abort(); }
  void WriteFlashValue(uint8_t, uint32_t, uint32_t) override { std::abort(); }
  void StartProgram(uint8_t, uint32_t) override { std::abort(); }
  void StopProgram(uint8_t) override { std::abort(); }
  void ResetDevice(uint8_t) override { std::abort(); }
  void EraseSector(uint8_t, uint32_t) override { std::abort(); }
  uint8_t GetFlashInfo(uint8_t, dalu::devicelink::TFlashInfo&) override { std::abort(); }
  void LoadProgramFile(uint8_t, const std::string&, bool) override { std::abort(); }
};

struct Target {
  Target() {
    const std::filesystem::path dir = std::filesystem::path(DALU_FIXTURE_DIR) / "descriptions";
    services.SetAccessMasks(0x0010, 0x0020);
    factory.Load(dir / "100KX04.INI", TParameterFactory::ftFileValues);
    factory.Append(dir / "KM01.INI");
  }
  NoLink link;
  TDeviceServices services{link};
  TParameterFactory factory{services};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Target target;
  dalu::rtl::StringList lines;
  lines.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  TConfigReader file(std::move(lines));
  TConverter* converter = nullptr;
  try {
    TImportInfo info = ReadImportHeader(file, target.factory);
    info.deviceIdValue = info.fileIdValue;
    converter = ChooseImport(info, ConverterFactory()).converter;
    ImportValues(file, info, target.factory, converter);
  } catch (const dalu::rtl::Exception&) {
  }
  Check(converter == nullptr || !converter->Prepared());
  return 0;
}
