// Several clients through one daluserv, with dalusim serving COM1 and COM2,
// each client keeping one ReadValue going:
// - reads per second with 1, 2 and 8 clients on one unpaced port (target: 1
//   client above 2000 reads/s, 8 clients at least 0.9 of 1 client);
// - 8 clients on one port at 9600-baud pacing, as a ratio of the wire limit
//   (12 bytes a read at 10 bits a byte: 80 reads/s; target at least 0.9);
// - two paced ports, each client on its own port: the total against one
//   port's (target at least 1.8);
// - COM1's unpaced rate while 65535-byte block reads run on COM2, against
//   its rate alone in windows between them (target at least 0.9).
// Each figure is the best of several windows (the load of others only ever
// slows a window down), with the median beside it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "devicelink/device_codes.h"
#include "devicelink/telegram.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/request_swarm.h"
#include "tests/server/server_client.h"
#include "tests/sim/controller/dalusim_process.h"

namespace {

using namespace dalu;
using server::test::RequestSwarm;
using server::test::ServerClient;

struct Rates {
  double median;
  double best;
};

Rates Summary(std::vector<double> rates) {
  std::sort(rates.begin(), rates.end());
  return {rates[rates.size() / 2], rates.back()};
}

// Reads of one word, each client on the port given by `ports`.
RequestSwarm ReadLoop(const std::vector<ServerClient*>& clients, const std::vector<std::uint8_t>& ports) {
  return RequestSwarm(
      clients,
      [ports](std::size_t index, int) { return devicelink::BuildRequest(devicelink::svcReadValue, ports[index], "200686"); },
      [](std::size_t, int, const devicelink::TelegramLines& reply) {
        return reply[devicelink::kArgumentLine] == "00,200" ? "" : "answered " + reply[devicelink::kArgumentLine];
      });
}

// The total rate of windows of `ms`, in reads per second; a fault ends the
// benchmark.
Rates WindowRates(const std::vector<ServerClient*>& clients, const std::vector<std::uint8_t>& ports, int windows,
                  std::int64_t ms) {
  std::vector<double> rates;
  for (int i = 0; i < windows; ++i) {
    RequestSwarm swarm = ReadLoop(clients, ports);
    const std::string fault = swarm.Run(1 << 30, ms);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s\n", fault.c_str());
      std::exit(1);
    }
    rates.push_back(swarm.Replies() * 1000.0 / static_cast<double>(swarm.ElapsedMs()));
  }
  return Summary(rates);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);
  constexpr double kWireLimit = 9600.0 / 10.0 / 12.0;
  constexpr int kBlockBytes = 65535;

  // One simulator process a port, as two controllers are two machines: the
  // figures of one port are then not those of a simulator serving both.
  sim::DalusimProcess com1;
  sim::DalusimProcess com2;
  server::test::DaluservProcess server;
  if (!com1.Start({"--first-port", "1"}) || !com2.Start({"--first-port", "2"})) {
    std::fprintf(stderr, "the simulators did not start\n");
    return 1;
  }
  test::WriteFile("COMPORTS.INI",
                  "[Ports]\r\nCOM1=" + com1.SlavePath("COM1") + "\r\nCOM2=" + com2.SlavePath("COM2") + "\r\n");
  if (!server.Start()) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  std::vector<std::unique_ptr<ServerClient>> owned;
  std::vector<ServerClient*> clients;
  for (int i = 0; i < 9; ++i) {
    owned.push_back(std::make_unique<ServerClient>("BENCH" + std::to_string(i)));
    if (!owned.back()->Connect()) {
      std::fprintf(stderr, "a client did not connect\n");
      return 1;
    }
    clients.push_back(owned.back().get());
  }
  if (clients[0]->Command("OpenDevice COM1") != "00," || clients[0]->Command("OpenDevice COM2") != "00,") {
    std::fprintf(stderr, "the ports did not open\n");
    return 1;
  }
  auto first = [&](int n) { return std::vector<ServerClient*>(clients.begin(), clients.begin() + n); };
  auto onCom1 = [](int n) { return std::vector<std::uint8_t>(static_cast<std::size_t>(n), 1); };

  WindowRates(first(1), onCom1(1), 1, 300);  // warm up
  const Rates one = WindowRates(first(1), onCom1(1), 7, 500);
  const Rates two = WindowRates(first(2), onCom1(2), 7, 500);
  const Rates eight = WindowRates(first(8), onCom1(8), 7, 500);
  std::printf("Unpaced COM1, 1 client: %.0f reads/s (median %.0f; target above 2000: %s)\n", one.best, one.median,
              Verdict(one.best > 2000));
  std::printf("Unpaced COM1, 2 clients: %.0f reads/s (median %.0f), %.3f of 1 client\n", two.best, two.median,
              two.best / one.best);
  std::printf("Unpaced COM1, 8 clients: %.0f reads/s (median %.0f), %.3f of 1 client (target at least 0.9: %s)\n",
              eight.best, eight.median, eight.best / one.best, Verdict(eight.best / one.best >= 0.9));

  // COM1 beside the longest block read on COM2, against COM1 alone in the
  // windows right before each block read, so that a change in the load of
  // others between the two falls on both.
  ServerClient& reader = *clients[8];
  std::vector<double> alone;
  std::vector<double> beside;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3; ++i) alone.push_back(WindowRates(first(1), onCom1(1), 1, 500).best);
    if (!reader.Send(devicelink::BuildRequest(devicelink::svcReadBlock, 2,
                                              devicelink::HexArguments({0x300000, kBlockBytes})))) {
      std::fprintf(stderr, "the block read did not go\n");
      return 1;
    }
    const std::uint16_t block = reader.LastSequence();
    while (reader.Replies().empty()) beside.push_back(WindowRates(first(1), onCom1(1), 1, 500).best);
    const std::optional<devicelink::TelegramLines> reply = reader.WaitReply(block, 0);
    if (!reply || (*reply)[devicelink::kArgumentLine] != "00") {
      std::fprintf(stderr, "the block read failed\n");
      return 1;
    }
  }
  const Rates aloneRates = Summary(alone);
  const Rates besideRates = Summary(beside);
  std::printf("Unpaced COM1 beside 3 block reads of %d bytes on COM2 (%zu windows, %zu alone between them): "
              "%.0f reads/s (median %.0f), %.3f of COM1 alone (median %.3f; target at least 0.9: %s)\n",
              kBlockBytes, beside.size(), alone.size(), besideRates.best, besideRates.median,
              besideRates.best / aloneRates.best, besideRates.median / aloneRates.median,
              Verdict(besideRates.best / aloneRates.best >= 0.9));

  com1.Control("COM1 paced on");
  com2.Control("COM2 paced on");
  const Rates paced = WindowRates(first(8), onCom1(8), 5, 1500);
  std::printf("COM1 at 9600 baud, 8 clients: %.1f reads/s of the wire limit %.1f, ratio %.3f (median %.3f; target "
              "at least 0.9: %s)\n",
              paced.best, kWireLimit, paced.best / kWireLimit, paced.median / kWireLimit,
              Verdict(paced.best / kWireLimit >= 0.9));
  const Rates onePort = WindowRates(first(1), onCom1(1), 5, 1500);
  const Rates twoPorts = WindowRates(first(2), {1, 2}, 5, 1500);
  std::printf("At 9600 baud, one client on COM1: %.1f reads/s; one client on each of COM1 and COM2: %.1f reads/s, "
              "%.2f times one port (target at least 1.8: %s)\n",
              onePort.best, twoPorts.best, twoPorts.best / onePort.best, Verdict(twoPorts.best / onePort.best >= 1.8));

  for (ServerClient* client : clients) client->Close();
  server.WaitForExit(10000);
  return 0;
}
