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
#include "tests/fuzz/parameters_fuzz_support.h"

namespace {

using namespace dalu::parameters;

using fuzz::Check;
using fuzz::NoLink;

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
