// The oscilloscope's channel read (TChannel::ReadSamples: the status, mode,
// length, start and first-value words, then one device read a sample)
// against a dalusim paced at 9600 baud, through daluserv: device reads per
// second as a ratio of the wire limit (12 bytes a read at 10 bits a byte:
// 12.5 ms, 80 reads/s; target at least 0.95), beside plain
// DeviceInterface->ReadValue calls in the same run. Each figure is the best
// of several windows: the load of others only ever slows a window down.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "devicelink/device_interface.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/profile/ini_file.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"
#include "tools/osci/channel.h"
#include "tools/osci/recorder_addresses.h"

namespace {

using namespace dalu;

constexpr int kWindows = 5;
constexpr double kWindowSeconds = 1.5;
constexpr int kRingBytes = 64;
constexpr int kReadsPerRing = 5 + kRingBytes / 2;
constexpr double kWireLimit = 9600.0 / 10.0 / 12.0;  // reads per second
constexpr double kTarget = 0.95;

// Reads per second of the best window; `reads` runs some and answers how
// many, or 0 when one failed.
double BestRate(const std::function<int()>& reads) {
  double best = 0;
  for (int window = 0; window < kWindows; ++window) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(kWindowSeconds);
    int done = 0;
    while (std::chrono::steady_clock::now() < end) {
      const int more = reads();
      if (more == 0) return 0;
      done += more;
    }
    best = std::max(
        best,
        done / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);
  forms::ScriptedPrompts prompts;

  sim::DalusimProcess simulator;
  if (!simulator.Start({"--paced", "--comports", environment.ProgramDir().string()}))
    return bench::Fail("dalusim did not start");
  simulator.Control("COM1 recorder length " + std::to_string(kRingBytes));
  profile::IniFile(environment.ProgramDir() / "CORDALU.INI")
      .WriteString("devices", "Device1", "COM1");
  devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
      devicelink::TDeviceInterface::Setup{environment.ProgramDir() / "CORDALU.INI", {}, nullptr});
  if (!test::OpenAsTheProgramDoes(*devicelink::DeviceInterface))
    return bench::Fail("the device interface did not open");

  parameters::DeviceInterfaceLink link;
  parameters::TDeviceServices services(link);
  services.SetPortOpen(1);
  services.StartProgram(0x10300);
  const tools::TRecorderAddresses a;
  tools::TChannel channel;
  channel.SetAddresses({parameters::TDeviceServices::kStatusWordAddress, a.buffLength, a.firstValue,
                        a.chanAMode, a.chanABuffStart});
  channel.Enable(services);

  const auto channelReads = [&] {
    return channel.ReadSamples(services) && channel.SampleCount() == kRingBytes / 2 ? kReadsPerRing
                                                                                    : 0;
  };
  const auto plainReads = [&] {
    std::int32_t value = 0;
    for (int i = 0; i < kReadsPerRing; ++i)
      devicelink::DeviceInterface->ReadValue(1, a.chanABuffStart, value);
    return kReadsPerRing;
  };
  double channelRate = 0;
  double plainRate = 0;
  for (int turn = 0; turn < 2; ++turn) {
    plainRate = std::max(plainRate, BestRate(plainReads));
    channelRate = std::max(channelRate, BestRate(channelReads));
  }
  if (channelRate == 0 || plainRate == 0) return bench::Fail("a read failed");

  const double ratio = channelRate / kWireLimit;
  std::printf(
      "Oscilloscope channel read at 9600 baud through daluserv, %d-byte ring (%d reads a "
      "read-out), "
      "best of %d windows of %.1f s:\n",
      kRingBytes, kReadsPerRing, 2 * kWindows, kWindowSeconds);
  std::printf("  DeviceInterface->ReadValue  %6.1f reads/s, %.3f of the wire limit %.1f\n",
              plainRate, plainRate / kWireLimit, kWireLimit);
  std::printf(
      "  TChannel::ReadSamples       %6.1f reads/s, %.3f of the wire limit (target at least %.2f): "
      "%s\n",
      channelRate, ratio, kTarget, ratio >= kTarget ? "met" : "NOT MET");
  std::printf("  channel read / plain reads: %.3f\n", channelRate / plainRate);
  devicelink::DeviceInterface.reset();
  return 0;
}
