// ReadValue round trips through a client, daluserv and dalusim on a
// pseudo-terminal: the unpaced rate (target above 2000 reads/s), and with
// 9600-baud pacing the achieved rate as a ratio of the wire limit (12 bytes a
// read at 10 bits a byte: 80 reads/s; target at least 0.95).
#include <algorithm>
#include <cstdio>
#include <vector>
#include <string>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "devicelink/device_codes.h"
#include "devicelink/telegram.h"
#include "platform/rtl/tick_source.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"
#include "tests/sim/controller/dalusim_process.h"

namespace {

using namespace dalu;

// Reads for about `seconds` and answers the rate in reads per second, or a
// negative rate when a read failed.
double ReadRate(server::test::ServerClient& client, double seconds) {
  const std::int64_t start = rtl::TickNow();
  const std::int64_t end = start + static_cast<std::int64_t>(seconds * 1000);
  int reads = 0;
  while (rtl::TickNow() < end) {
    const auto reply = client.Request(devicelink::BuildRequest(devicelink::svcReadValue, 1, "200686"), 5000);
    if (!reply || (*reply)[devicelink::kArgumentLine] != "00,200") return -1;
    ++reads;
  }
  return reads * 1000.0 / static_cast<double>(rtl::TickNow() - start);
}

// The rates of several windows, sorted: on a shared machine the load of
// others only ever slows a window down, so the best window tells what the
// chain achieves and the median what a busy moment leaves of it.
struct Rates {
  double median;
  double best;
};

Rates WindowRates(server::test::ServerClient& client, int windows, double seconds) {
  std::vector<double> rates;
  for (int i = 0; i < windows; ++i) rates.push_back(ReadRate(client, seconds));
  std::sort(rates.begin(), rates.end());
  return {rates[rates.size() / 2], rates.back()};
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);
  constexpr double kWireLimit = 9600.0 / 10.0 / 12.0;  // reads per second
  constexpr double kUnpacedTarget = 2000.0;
  constexpr double kPacedTarget = 0.95;

  sim::DalusimProcess controller;
  server::test::DaluservProcess server;
  server::test::ServerClient client("BENCHCLIENT");
  if (!controller.Start({"--comports", environment.ProgramDir().string()}) || !server.Start() ||
      !client.Connect() || client.Command("OpenDevice COM1") != "00,") {
    std::fprintf(stderr, "the simulator, the server or the client did not start\n");
    return 1;
  }
  ReadRate(client, 0.3);  // warm up
  const Rates unpaced = WindowRates(client, 7, 0.5);
  controller.Control("COM1 paced on");
  const Rates paced = WindowRates(client, 7, 0.8);
  client.Close();
  server.WaitForExit(10000);

  std::printf("ReadValue unpaced, best of 7 windows: %.0f reads/s (median %.0f; target above %.0f: %s)\n",
              unpaced.best, unpaced.median, kUnpacedTarget, unpaced.best > kUnpacedTarget ? "met" : "MISSED");
  std::printf("ReadValue at 9600 baud, best of 7 windows: %.1f reads/s of the wire limit %.1f, ratio %.3f "
              "(median %.3f; target at least %.2f: %s)\n",
              paced.best, kWireLimit, paced.best / kWireLimit, paced.median / kWireLimit, kPacedTarget,
              paced.best / kWireLimit >= kPacedTarget ? "met" : "MISSED");
  return unpaced.best > 0 && paced.best > 0 ? 0 : 1;
}
