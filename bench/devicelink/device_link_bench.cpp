// Round trips per second of DeviceInterface.ReadValue through daluserv to
// an unpaced dalusim, beside the same read sent by the server's test client
// alone (its own DDE service, no client device, no device interface). The
// device link must add less than 10 % to the server's own round trip.
// Both clients take turns in rounds; each figure is the best round.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "devicelink/device_codes.h"
#include "devicelink/device_interface.h"
#include "platform/profile/ini_file.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"

namespace {

using namespace dalu;

constexpr int kRounds = 7;
constexpr int kReadsPerRound = 500;
constexpr double kTargetOverhead = 0.10;
constexpr std::int32_t kAddress = 0x8000;

// Round trips per second of the best round.
double BestRate(const std::function<bool()>& roundTrip) {
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReadsPerRound; ++i)
      if (!roundTrip()) return 0;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, kReadsPerRound / seconds);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);

  sim::DalusimProcess simulator;
  if (!simulator.Start({"--comports", environment.ProgramDir().string()}))
    return bench::Fail("dalusim did not start");
  if (simulator.Control("COM1 write 8000 1234") != "ok") return bench::Fail("dalusim refused the set-up");
  server::test::DaluservProcess serverProcess;
  if (!serverProcess.Start()) return bench::Fail("daluserv did not start");

  server::test::ServerClient peer("BENCHPEER");
  if (!peer.Connect()) return bench::Fail("the test client did not connect");
  if (peer.Command("OpenDevice COM1") != "00,") return bench::Fail("COM1 did not open");

  profile::IniFile(environment.ProgramDir() / "CORDALU.INI")
      .WriteString("devices", "Device1", "COM1");
  devicelink::TDeviceInterface interface({environment.ProgramDir() / "CORDALU.INI", {}, nullptr});
  if (!test::OpenAsTheProgramDoes(interface)) return bench::Fail("the device interface did not open");

  const auto peerRead = [&] {
    const auto reply = peer.Request(devicelink::BuildRequest(devicelink::svcReadValue, 1, "8000"));
    return reply && (*reply)[devicelink::kArgumentLine] == "00,1234";
  };
  const auto linkRead = [&] {
    std::int32_t value = 0;
    interface.ReadValue(1, kAddress, value);
    return value == 0x1234;
  };
  double peerRate = 0;
  double linkRate = 0;
  for (int turn = 0; turn < 2; ++turn) {
    peerRate = std::max(peerRate, BestRate(peerRead));
    linkRate = std::max(linkRate, BestRate(linkRead));
  }
  if (peerRate == 0 || linkRate == 0) return bench::Fail("a read failed");

  const double overhead = peerRate / linkRate - 1.0;
  std::printf(
      "ReadValue round trips through daluserv to an unpaced dalusim, best of %d rounds of %d:\n",
      2 * kRounds, kReadsPerRound);
  std::printf("  server's test client alone  %8.0f per second\n", peerRate);
  std::printf("  DeviceInterface.ReadValue   %8.0f per second\n", linkRate);
  std::printf("  time added by the device link: %+.1f %% (target below %.0f %%): %s\n",
              100 * overhead, 100 * kTargetOverhead,
              overhead < kTargetOverhead ? "met" : "NOT MET");
  return 0;
}
