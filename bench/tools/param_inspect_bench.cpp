// The parameter inspector on a controller behind daluserv and a dalusim
// paced at 9600 baud: every level of the tree opened, then a full export of
// the configuration from a second login, in wall time beside the wire's own time for the values
// read (every value one request of 12 bytes, 12.5 ms on the line). Near 1:
// the inspector adds nothing to the wire's time.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "devicelink/device_interface.h"
#include "parameters/configuration_exchange.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "platform/profile/ini_file.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"
#include "tools/param_inspect_model.h"

namespace {

using namespace dalu;

constexpr double kWireMsPerValue = 12.5;
constexpr double kTarget = 0.9;

// The device interface link, counting the values it reads.
class CountingLink : public parameters::DeviceInterfaceLink {
public:
  std::uint32_t ReadValue(std::uint8_t node, std::uint32_t address) override {
    ++reads;
    return DeviceInterfaceLink::ReadValue(node, address);
  }
  long reads = 0;
};

class QuietView : public tools::TParamInspectView {
public:
  void ShowBusy(bool) override {}
  void ShowState() override {}
  void FocusList(int) override {}
  void FocusEdit() override {}
};

int Fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return 1;
}

void Report(const char* what, long reads, double seconds) {
  const double wire = reads * kWireMsPerValue / 1000;
  const double ratio = wire / seconds;
  std::printf("%-22s %5ld values in %6.1f s, the wire's time %6.1f s: %.3f (target %.1f: %s)\n", what, reads,
              seconds, wire, ratio, kTarget, ratio >= kTarget ? "met" : "missed");
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);
  const std::filesystem::path fixtures = std::filesystem::path(DALU_FIXTURE_DIR) / "descriptions";
  for (const char* name : {"100KX04.INI", "KM00.INI"}) {
    std::filesystem::copy_file(fixtures / name, environment.ProgramDir() / name);
  }
  sim::DalusimProcess simulator;
  if (!simulator.Start({"--paced", "--load", (fixtures / "100KX04.mem").string(), "--comports",
                        environment.ProgramDir().string()})) {
    return Fail("dalusim did not start");
  }
  profile::IniFile(environment.ProgramDir() / "CORDALU.INI").WriteString("devices", "Device1", "COM1");
  devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
      devicelink::TDeviceInterface::Setup{environment.ProgramDir() / "CORDALU.INI", {}, nullptr});
  if (!test::OpenAsTheProgramDoes(*devicelink::DeviceInterface)) return Fail("the device interface did not open");
  CountingLink link;
  parameters::TDeviceServices services(link);
  services.OpenDevice(1);
  services.SetAccessMasks(0x0005, 0x000A);

  QuietView view;
  bool baseBusy = false;
  tools::TParamInspectModel inspector(&services, baseBusy, view);
  link.reads = 0;
  const double opened = Seconds([&] {
    inspector.InitInspector("");
    inspector.SetListCount(4);
    parameters::TParameterFactory& factory = *services.Factory();
    for (int i = 0; i < factory.Count(); ++i) {
      parameters::TParameter& parameter = *factory.GetParameter(i);
      if (!parameter.IsFolder() || !parameter.IsVisible()) continue;
      inspector.ParameterTree().ShowParameter(parameter);
      const int level = inspector.ParameterTree().LevelCount() - 1;
      inspector.ParameterTree().Select(level, inspector.ParameterTree().GetSelection(level));
      inspector.FillList();
    }
  });
  const long openReads = link.reads;
  // The export from a second login, whose values are all still to be read.
  parameters::TDeviceServices exporting(link);
  exporting.OpenDevice(1);
  exporting.SetAccessMasks(0x0005, 0x000A);
  link.reads = 0;
  const double exported = Seconds([&] {
    parameters::ExportConfiguration(exporting, environment.ProgramDir() / "full.cfg", 0, 0, 0);
  });
  Report("every level opened", openReads, opened);
  Report("full export", link.reads, exported);
  Report("both", openReads + link.reads, opened + exported);
  devicelink::DeviceInterface.reset();
  return 0;
}
