// Idle processor use of daluserv with one connected client: the server must
// sleep in the kernel while nothing happens (target: under 1 % of a core).
#include <cstdio>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"

int main(int argc, char** argv) {
  dalu::bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);
  constexpr double kSeconds = 10.0;
  constexpr double kTargetPercent = 1.0;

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
  const double percent = dalu::bench::CpuPercentOver(server.Process().processId(), kSeconds);
  std::printf("daluserv idle with one client: %.2f %% of a core over %.0f s (target below %.0f %%: %s)\n", percent,
              kSeconds, kTargetPercent, percent < kTargetPercent ? "met" : "MISSED");
  client.Close();
  server.WaitForExit(10000);
  return 0;
}
