// Stream download speed through daluserv: words per second into a simulated
// controller's flash over the virtual CAN bus, beside the same stream over a
// serial line paced at 9600 baud (the wire limit of the serial protocol).
// The virtual bus carries frames over TCP, where every block end costs a
// delayed acknowledgement (some 40 ms): so the CAN figure is given for the
// simulator's 16-byte blocks and for 254-byte blocks.
#include <cstdio>
#include <fstream>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "devicelink/device_codes.h"
#include "devicelink/telegram.h"
#include "platform/rtl/tick_source.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"
#include "tests/sim/can/can_bus.h"
#include "tests/sim/controller/simulated_controller.h"

namespace {

using namespace dalu::devicelink;
using dalu::server::test::ServerClient;

// Streams `words` words to the node at `address`; answers words per second,
// or 0 when any request fails.
double StreamWordsPerSecond(ServerClient& client, std::uint8_t address, int words) {
  const auto ask = [&](std::uint8_t service, const std::string& arguments) {
    const auto reply = client.Request(BuildRequest(service, address, arguments), 20000);
    return reply && (*reply)[kArgumentLine].substr(0, 2) == "00";
  };
  const std::int64_t start = dalu::rtl::TickNow();
  if (!ask(svcBeginStream, "F1")) return 0;
  for (int i = 0; i < words; ++i) {
    if (!ask(svcPutStreamWord, HexArguments({0x84000 + 2 * i, i}))) return 0;
  }
  if (!ask(svcEndStream, "")) return 0;
  const double seconds = static_cast<double>(dalu::rtl::TickNow() - start) / 1000.0;
  return words / std::max(seconds, 0.001);
}

}  // namespace

int main(int argc, char** argv) {
  dalu::bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);

  const std::string bus = dalu::sim::NewVirtualBus();
  dalu::sim::ControllerModel smallBlockNode;
  dalu::sim::ControllerModel largeBlockNode;
  dalu::sim::CanNodeBus nodes("virtualcan", bus + "/can0");
  std::string error;
  if (!nodes.Connect(error)) {
    std::fprintf(stderr, "virtual bus: %s\n", error.c_str());
    return 1;
  }
  nodes.AddNode(1, smallBlockNode);
  nodes.AddNode(2, largeBlockNode).SetBlockLength(254);
  dalu::sim::SimulatedController serial(dalu::sim::FlashChip::AM29F200B, true);
  std::ofstream(environment.ProgramDir() / "CAN_AC2.INI")
      << "[Card]\r\nPlugin=virtualcan\r\nChannel1=" << bus << "/can0\r\nChannel2=" << bus << "/can1\r\n";
  std::ofstream(environment.ProgramDir() / "COMPORTS.INI") << "[Ports]\r\nCOM1=" << serial.SlavePath() << "\r\n";

  dalu::server::test::DaluservProcess server;
  ServerClient client("BENCHCLIENT");
  if (!server.Start() || !client.Connect() || client.Command("OpenDevice CAN1") != "00," ||
      client.Command("OpenDevice COM1") != "00,") {
    std::fprintf(stderr, "daluserv did not open CAN1 and COM1\n");
    return 1;
  }
  const double smallBlocks = StreamWordsPerSecond(client, 128 + 1, 400);
  const double largeBlocks = StreamWordsPerSecond(client, 128 + 2, 4000);
  const double serialRate = StreamWordsPerSecond(client, 1, 300);
  if (smallBlocks == 0 || largeBlocks == 0 || serialRate == 0) {
    std::fprintf(stderr, "a stream failed\n");
    return 1;
  }
  std::printf("stream download, serial at 9600 baud: %.0f words/s\n", serialRate);
  std::printf("stream download, virtual CAN, 16-byte blocks: %.0f words/s (ratio to serial %.2f)\n", smallBlocks,
              smallBlocks / serialRate);
  std::printf("stream download, virtual CAN, 254-byte blocks: %.0f words/s (ratio to serial %.2f)\n", largeBlocks,
              largeBlocks / serialRate);
  client.Close();
  server.WaitForExit(10000);
  return 0;
}
