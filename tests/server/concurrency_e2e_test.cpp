// Several clients at once through the real daluserv, with dalusim serving
// two controllers on COM1 and COM2: every client is served, in its own
// order, and one line never holds another back.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include <QProcess>

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/program_dir.h"
#include "platform/rtl/tick_source.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/request_swarm.h"
#include "tests/server/server_client.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/test_env.h"

namespace dalu::server {
namespace {

using namespace devicelink;
using test::RequestSwarm;
using test::ServerClient;

constexpr std::int32_t kBlockAddress = 0x300000;

// The word that client `index` writes in its `count`-th round.
std::int32_t WordOf(std::size_t index, int count) {
  return static_cast<std::int32_t>((index << 12 | static_cast<std::size_t>(count)) & 0xFFFF);
}

std::uint16_t PatternWord(int i) { return static_cast<std::uint16_t>(i * 0x9E37 + 0x4321); }

class ConcurrentClients : public ::testing::Test {
protected:
  // One simulator process a port, as two controllers are two machines.
  void SetUp() override {
    ASSERT_TRUE(com1_.Start({"--first-port", "1"}));
    ASSERT_TRUE(com2_.Start({"--first-port", "2"}));
    dalu::test::WriteFile("COMPORTS.INI", "[Ports]\r\nCOM1=" + com1_.SlavePath("COM1") +
                                              "\r\nCOM2=" + com2_.SlavePath("COM2") + "\r\n");
    ASSERT_TRUE(server_.Start());
  }

  // `count` more clients, connected; the ports are opened once for all.
  std::vector<ServerClient*> Connect(int count) {
    std::vector<ServerClient*> made;
    for (int i = 0; i < count; ++i) {
      clients_.push_back(std::make_unique<ServerClient>("CLIENT" + std::to_string(clients_.size())));
      EXPECT_TRUE(clients_.back()->Connect());
      made.push_back(clients_.back().get());
    }
    if (clients_.size() == made.size() && !made.empty()) {
      EXPECT_EQ(made.front()->Command("OpenDevice COM1"), "00,");
      EXPECT_EQ(made.front()->Command("OpenDevice COM2"), "00,");
    }
    return made;
  }

  // Reads of one word on COM1, each checked.
  static RequestSwarm ReadLoop(std::vector<ServerClient*> clients) {
    return RequestSwarm(
        std::move(clients), [](std::size_t, int) { return BuildRequest(svcReadValue, 1, "200686"); },
        [](std::size_t, int, const TelegramLines& reply) {
          return reply[kArgumentLine] == "00,200" ? "" : "answered " + reply[kArgumentLine];
        });
  }

  // Fills COM2's memory at kBlockAddress with the pattern.
  void WritePattern(int words) {
    constexpr int kChunk = 512;
    for (int first = 0; first < words; first += kChunk) {
      std::ostringstream line;
      line << "COM2 write " << HexValue(kBlockAddress + 2 * first);
      for (int i = first; i < std::min(words, first + kChunk); ++i) line << ' ' << HexValue(PatternWord(i));
      ASSERT_EQ(com2_.Control(line.str()), "ok");
    }
  }

  static int FramesSeen(sim::DalusimProcess& sim, const std::string& port) {
    const std::string seen = sim.Control(port + " seen");
    const std::size_t at = seen.find("frames=");
    return at == std::string::npos ? -1 : std::stoi(seen.substr(at + 7));
  }

  sim::DalusimProcess com1_;
  sim::DalusimProcess com2_;
  test::DaluservProcess server_;
  std::vector<std::unique_ptr<ServerClient>> clients_;
};

// Each client writes a word of its own and reads it back, round after
// round; then each sends three requests at once (two to COM1, one to COM2)
// and gets the replies in the order it sent them.
TEST_F(ConcurrentClients, TwoAndEightClientsOnOnePortGetTheirOwnWordsBackInTheirOrder) {
  for (const int count : {2, 8}) {
    clients_.clear();
    std::vector<ServerClient*> clients = Connect(count);
    RequestSwarm swarm(
        clients,
        [](std::size_t index, int n) {
          const std::int32_t address = 0x1000 + 2 * static_cast<std::int32_t>(index);
          return n % 2 == 0 ? BuildRequest(svcWriteValue, 1, HexArguments({address, WordOf(index, n)}))
                            : BuildRequest(svcReadValue, 1, HexValue(address));
        },
        [](std::size_t index, int n, const TelegramLines& reply) -> std::string {
          const std::string wanted = n % 2 == 0 ? "00" : "00," + HexValue(WordOf(index, n - 1));
          return reply[kArgumentLine] == wanted ? "" : "answered " + reply[kArgumentLine] + ", not " + wanted;
        });
    EXPECT_EQ(swarm.Run(200, 60000), "") << count << " clients";
    EXPECT_EQ(swarm.Replies(), 200 * count);

    for (ServerClient* client : clients) {
      ASSERT_TRUE(client->Send(BuildRequest(svcWriteValue, 1, "2000,1234")));
      ASSERT_TRUE(client->Send(BuildRequest(svcReadValue, 1, "200686")));
      ASSERT_TRUE(client->Send(BuildRequest(svcGetDeviceName, 2)));
    }
    ASSERT_TRUE(forms::PumpFor(
        [&] { return std::ranges::all_of(clients, [](ServerClient* c) { return c->Replies().size() == 3; }); },
        20000));
    for (ServerClient* client : clients) {
      const std::vector<TelegramLines>& replies = client->Replies();
      EXPECT_EQ(replies[0][kServiceLine], "11");
      EXPECT_EQ(replies[1][kArgumentLine], "00,200");
      EXPECT_EQ(replies[2][kArgumentLine], "00,COM2");
      const std::uint16_t last = client->LastSequence();
      for (int i = 0; i < 3; ++i) EXPECT_EQ(replies[i][kClientTagLine], "01" + HexWord(last - 2 + i));
    }
  }
}

// A long block read on COM2 leaves COM1's rate as it was (the benchmark
// measures how close; the bound here only catches a line that waits for
// another, on a machine that others share).
TEST_F(ConcurrentClients, ABlockReadOnCom2DoesNotHoldBackReadsOnCom1) {
  // An odd count: the last byte has no word of its own. The benchmark reads
  // the longest block, 65535 bytes; a quarter of it keeps this test short.
  constexpr int kWords = 8191;
  WritePattern(kWords);
  std::vector<ServerClient*> clients = Connect(2);
  RequestSwarm alone = ReadLoop({clients[0]});
  ASSERT_EQ(alone.Run(1 << 30, 1000), "");
  const double rateAlone = alone.Replies() * 1000.0 / static_cast<double>(alone.ElapsedMs());

  ASSERT_TRUE(clients[1]->Send(BuildRequest(svcReadBlock, 2, HexArguments({kBlockAddress, 2 * kWords + 1}))));
  const std::uint16_t block = clients[1]->LastSequence();
  RequestSwarm beside = ReadLoop({clients[0]});
  std::int64_t readsMs = 0;
  int reads = 0;
  while (clients[1]->Replies().empty()) {
    ASSERT_EQ(beside.Run(1 << 30, 200), "");
    reads += beside.Replies();
    readsMs += beside.ElapsedMs();
    ASSERT_LT(readsMs, 120000) << "the block read never ended";
  }
  const std::optional<TelegramLines> reply = clients[1]->WaitReply(block, 0);
  ASSERT_TRUE(reply);
  ASSERT_EQ((*reply)[kArgumentLine], "00");
  std::vector<std::uint8_t> bytes(2 * kWords + 1);
  ReadBlockData(*reply, bytes);
  for (int i = 0; i < kWords; ++i) ASSERT_EQ(bytes[2 * i] | bytes[2 * i + 1] << 8, PatternWord(i)) << i;
  const double rateBeside = reads * 1000.0 / static_cast<double>(readsMs);
  std::cout << "COM1 alone " << rateAlone << " reads/s, beside the block read " << rateBeside << " reads/s over "
            << readsMs << " ms\n";
  EXPECT_GT(rateBeside, 0.2 * rateAlone);
}

// A stream holds COM1 for its client: another client's read there waits for
// 5000 ms and is refused, while the stream's own words go on unhindered and
// a read on COM2 is served at once.
TEST_F(ConcurrentClients, AStreamKeepsItsPortForItsClient) {
  std::vector<ServerClient*> clients = Connect(3);
  ServerClient& streamer = *clients[0];
  ASSERT_EQ(streamer.Request(BuildRequest(svcBeginStream, 1, "F1")).value()[kArgumentLine], "00");
  const std::int64_t asked = rtl::TickNow();
  ASSERT_TRUE(clients[1]->Send(BuildRequest(svcReadValue, 1, "200686")));
  const std::uint16_t refused = clients[1]->LastSequence();
  const auto other = clients[2]->Request(BuildRequest(svcReadValue, 2, "200686"), 3000);
  ASSERT_TRUE(other) << "COM2 waited for COM1's stream";
  EXPECT_EQ((*other)[kArgumentLine], "00,200");

  constexpr int kWords = 40;
  for (int i = 0; i < kWords; ++i) {
    const std::int64_t sent = rtl::TickNow();
    const auto put = streamer.Request(BuildRequest(svcPutStreamWord, 1, HexArguments({0x84000 + 2 * i, 0x100 + i})));
    ASSERT_TRUE(put);
    ASSERT_EQ((*put)[kArgumentLine], "00") << i;
    EXPECT_LT(rtl::TickNow() - sent, 2000) << "word " << i << " waited for the other client";
    forms::PumpFor([] { return false; }, 50);
  }
  const auto busy = clients[1]->WaitReply(refused, 20000);
  ASSERT_TRUE(busy);
  EXPECT_EQ((*busy)[kArgumentLine], "31");
  EXPECT_GE(rtl::TickNow() - asked, 4500);
  ASSERT_EQ(streamer.Request(BuildRequest(svcEndStream, 1)).value()[kArgumentLine], "00");
  EXPECT_EQ(com1_.Control("COM1 read 84000 2"), "ok 100 101");
  EXPECT_EQ(com1_.Control("COM1 read " + HexValue(0x84000 + 2 * (kWords - 1))), "ok " + HexValue(0x100 + kWords - 1));
  EXPECT_EQ(clients[1]->Request(BuildRequest(svcReadValue, 1, "84000")).value()[kArgumentLine], "00,100");
}

// A client killed while its block read is out: the read runs at most once,
// its reply is dropped, and the port serves the next client.
TEST_F(ConcurrentClients, AClientKilledWithARequestInFlightLeavesThePortFree) {
  std::vector<ServerClient*> clients = Connect(1);
  const int before = FramesSeen(com1_, "COM1");
  QProcess peer;
  peer.start(QString::fromStdString((rtl::ExecutableDir() / "server_peer").string()), {"BLOCKPEER", "--block"});
  ASSERT_TRUE(peer.waitForStarted(10000));
  auto nextLine = [&] {
    forms::PumpFor([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, 20000);
    return peer.readLine().trimmed().toStdString();
  };
  ASSERT_EQ(nextLine(), "SRVPORT2");
  ASSERT_EQ(nextLine(), "reading");
  peer.kill();
  peer.waitForFinished(10000);
  const auto read = clients[0]->Request(BuildRequest(svcReadValue, 1, "200686"), 60000);
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[kArgumentLine], "00,200");
  const int frames = FramesSeen(com1_, "COM1") - before;
  EXPECT_TRUE(frames == 1 || frames == 1 + 0x1000 / 2) << frames << " frames";
  EXPECT_EQ(clients[0]->Request(BuildRequest(svcReadValue, 1, "200686")).value()[kArgumentLine], "00,200");
}

// The last client leaves while its block read of minutes (at 9600 baud)
// runs: the server ends at once, without finishing it.
TEST_F(ConcurrentClients, TheServerEndsWhenItsLastClientLeavesDuringALongRequest) {
  std::vector<ServerClient*> clients = Connect(1);
  ASSERT_EQ(com2_.Control("COM2 paced on"), "ok");
  ASSERT_TRUE(clients[0]->Send(BuildRequest(svcReadBlock, 2, HexArguments({kBlockAddress, 0xFFFF}))));
  forms::PumpFor([] { return false; }, 500);
  clients[0]->Close();
  EXPECT_TRUE(server_.WaitForExit(5000));
  EXPECT_EQ(server_.ExitCode(), 0);
  EXPECT_GT(FramesSeen(com2_, "COM2"), 0) << "the block read never began";
}

// One client sends nothing but telegrams that cannot be served while two
// others read: each gets its own right answer.
TEST_F(ConcurrentClients, MalformedTelegramsBesideWellBehavedClients) {
  std::vector<ServerClient*> clients = Connect(3);
  ServerClient& bad = *clients[2];
  ASSERT_TRUE(bad.Send({"10", "01"}));
  ASSERT_TRUE(bad.Send({}));
  struct Malformed {
    TelegramLines request;
    std::string answer;
  };
  const std::vector<Malformed> malformed = {
      {{"1X", "01", "", "", "0"}, "21"},     {{"10", "ZZ", "", "", "0"}, "21"},
      {{"11", "01", "", ""}, "21"},          {{"10", "01", "", "", "12G4"}, "21"},
      {{"80", "01", "", "", "0,FFFFF"}, "36"}, {{"99", "01", "", "", ""}, "53"},
      {{"10", "05", "", "", "0"}, "73"},     {{"11", "01", "", "", "1000,5"}, "00"},
  };
  RequestSwarm swarm(
      clients,
      [&](std::size_t index, int n) {
        return index == 2 ? malformed[static_cast<std::size_t>(n) % malformed.size()].request
                          : BuildRequest(svcReadValue, 1, "200686");
      },
      [&](std::size_t index, int n, const TelegramLines& reply) -> std::string {
        const std::string wanted = index == 2 ? malformed[static_cast<std::size_t>(n) % malformed.size()].answer : "00,200";
        return reply[kArgumentLine] == wanted ? "" : "answered " + reply[kArgumentLine] + ", not " + wanted;
      });
  EXPECT_EQ(swarm.Run(400, 60000), "");
  EXPECT_EQ(swarm.Replies(), 1200);
}

}  // namespace
}  // namespace dalu::server
