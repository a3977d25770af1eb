// Idle processor use of cordalu once it has started up (device link open,
// COM1 on a simulated controller listed): the idle handler has stopped and
// only the one-second update timer runs, so the program must sleep in the
// kernel (target: under 1 % of a core).
#include <cstdio>
#include <filesystem>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include "bench/bench_environment.h"
#include "platform/dde/rendezvous.h"
#include "platform/forms/message_pump.h"
#include "tests/sim/controller/dalusim_process.h"

namespace {

bool Offered(const char* service) { return std::filesystem::is_socket(dalu::dde::RendezvousDirPath() / service); }

}  // namespace

int main(int argc, char** argv) {
  dalu::bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);
  constexpr double kSeconds = 10.0;
  constexpr double kTargetPercent = 1.0;
  constexpr std::int64_t kSettleMs = 5'000;

  dalu::sim::DalusimProcess simulator;
  if (!simulator.Start({"--comports", environment.ProgramDir().string()})) {
    std::fprintf(stderr, "dalusim did not start\n");
    return 1;
  }
  dalu::test::WriteFile("CORDALU.INI", "[Defaults]\r\nID=User\r\n[devices]\r\nDevice1=COM1\r\n");
  QProcess cordalu;
  cordalu.start(QString::fromStdString((dalu::test::BinDir() / "cordalu").string()), {});
  QTimer poll;
  poll.start(50);
  if (!dalu::forms::PumpFor([] { return Offered("DALUSERV") && Offered("CORDALU"); }, 60'000)) {
    std::fprintf(stderr, "cordalu did not start the server\n");
    return 1;
  }
  poll.stop();
  // The start-up lists the controllers, then the idle handler stops.
  dalu::forms::PumpFor([] { return false; }, kSettleMs);
  const double percent = dalu::bench::CpuPercentOver(cordalu.processId(), kSeconds);
  std::printf("cordalu idle after its start-up: %.2f %% of a core over %.0f s (target below %.0f %%: %s)\n", percent,
              kSeconds, kTargetPercent, percent < kTargetPercent ? "met" : "MISSED");
  cordalu.kill();
  cordalu.waitForFinished(5'000);
  return 0;
}
