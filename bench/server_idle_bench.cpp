// Idle processor use of daluserv with one connected client, before and
// after it opened two COM ports (each served on a thread of its own): the
// server must sleep in the kernel while nothing happens (target: under 1 %
// of a core).
#include <cstdio>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"
#include "tests/sim/controller/dalusim_process.h"

namespace {

constexpr double kSeconds = 10.0;
constexpr double kTargetPercent = 1.0;

void MeasureIdle(long long pid, const char* what) {
  const double percent = dalu::bench::CpuPercentOver(pid, kSeconds);
  std::printf("daluserv idle with one client%s: %.2f %% of a core over %.0f s (target below %.0f %%: %s)\n", what,
              percent, kSeconds, kTargetPercent, percent < kTargetPercent ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  dalu::bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);
  dalu::sim::DalusimProcess controllers;
  if (!controllers.Start({"--controllers", "2", "--comports", environment.ProgramDir().string()})) {
    std::fprintf(stderr, "dalusim did not start\n");
    return 1;
  }
  dalu::server::test::DaluservProcess server;
  if (!server.Start()) {
    std::fprintf(stderr, "daluserv did not start\n");
    return 1;
  }
  dalu::server::test::ServerClient client("BENCHCLIENT");
  if (!client.Connect()) {
    std::fprintf(stderr, "the client did not connect\n");
    return 1;
  }
  const long long pid = server.Process().processId();
  MeasureIdle(pid, "");
  if (client.Command("OpenDevice COM1") != "00," || client.Command("OpenDevice COM2") != "00,") {
    std::fprintf(stderr, "the ports did not open\n");
    return 1;
  }
  MeasureIdle(pid, " and COM1 and COM2 open");
  client.Close();
  server.WaitForExit(10000);
  return 0;
}
