// The serial line protocol end to end: a client, the real daluserv, and a
// simulated controller on a pseudo-terminal held by the test itself (so the
// test arms its faults and reads what it saw directly).
#include <gtest/gtest.h>

#include <QProcess>

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/program_dir.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/sim/controller/simulated_controller.h"
#include "tests/support/test_env.h"

namespace dalu::server {
namespace {

using namespace devicelink;

// Each test starts with the simulator, the server and one connected client, with COM1 already open
// as node 1. The simulator member is declared first, so its pseudo-terminal exists before the
// server starts and goes away only after the client and server are destroyed.
class SerialEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    // Written before the server starts, because the simulator's path is known only at run time.
    // COM2 names a path that does not exist, for the test of a failed open.
    dalu::test::WriteFile("COMPORTS.INI", "[Ports]\r\nCOM1=" + sim_.SlavePath() + "\r\nCOM2=/nonexistent/tty\r\n");
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(client_.Connect());
    ASSERT_EQ(client_.Command("OpenDevice COM1"), "00,");
  }

  // Line 4 of the reply to a request for node 1 (COM1).
  std::string Ask(std::uint8_t service, const std::string& arguments = {}, std::int64_t timeoutMs = 20000) {
    // A timeout comes back as the text "no reply", so a test fails on a readable comparison
    // instead of reading an empty optional.
    const std::optional<TelegramLines> reply = client_.Request(BuildRequest(service, 1, arguments), timeoutMs);
    return reply ? (*reply)[kArgumentLine] : "no reply";
  }

  sim::SimulatedController sim_;
  test::DaluservProcess server_;
  test::ServerClient client_{"SERIALCLIENT"};
};

TEST_F(SerialEndToEnd, ReadsAndWritesWordsAndNamesThePort) {
  sim_.Model().PokeWord(0x200680, 0x1A2B);
  EXPECT_EQ(Ask(svcReadValue, "200680"), "00,1A2B");
  // This word was never poked. Values come back in hexadecimal without leading zeros, so it is "0"
  // and not "0000".
  EXPECT_EQ(Ask(svcReadValue, "200682"), "00,0");
  // The value is 32 bits wide, but only its low word reaches the controller: FFFFBEEF is stored as
  // BEEF.
  EXPECT_EQ(Ask(svcWriteValue, "1000,FFFFBEEF"), "00");
  EXPECT_EQ(sim_.Model().ReadWord(0x1000), 0xBEEF);
  EXPECT_EQ(Ask(svcGetDeviceName), "00,COM1");
  EXPECT_EQ(client_.Command("OpenDevice COM1"), "00,");  // a second open touches nothing
  // The two reads and the write make three frames; asking for the name and opening the port again
  // send none.
  EXPECT_EQ(sim_.Serial().Seen().frames, 3);
}

// Each fault is armed for one occurrence, so the last read meets a clean line and shows that
// neither error leaves the port out of step.
TEST_F(SerialEndToEnd, WrongEchoGetsAUAndAnswers23WithoutWaiting) {
  sim_.Faults().wrongEcho = 1;
  EXPECT_EQ(Ask(svcReadValue, "1000"), "23");
  EXPECT_EQ(sim_.Serial().Seen().handshakesU, 1);
  sim_.Faults().wrongAnswerSum = 1;
  EXPECT_EQ(Ask(svcReadValue, "1000"), "23");
  EXPECT_EQ(Ask(svcReadValue, "1000"), "00,0");
}

TEST_F(SerialEndToEnd, ProgramControlAndFlashStatuses) {
  EXPECT_EQ(Ask(svcStartProgram, "80000"), "00");
  EXPECT_FALSE(sim_.Model().Stopped());
  // The word at FD80 follows the program state: 0 while it runs, 1 once it has been stopped.
  EXPECT_EQ(Ask(svcReadValue, "FD80"), "00,0");
  EXPECT_EQ(Ask(svcStopProgram), "00");
  EXPECT_EQ(Ask(svcReadValue, "FD80"), "00,1");
  EXPECT_EQ(Ask(svcResetDevice), "00");
  EXPECT_EQ(sim_.Model().ResetCount(), 1);

  EXPECT_EQ(Ask(svcWriteFlashValue, "84000,1234"), "00");
  EXPECT_EQ(Ask(svcWriteFlashValue, "84000,1234"), "20");  // not empty: a general error on this line
  // Sector 0 holds 80000, and 84000 lies outside it, so the later erase of 84000 is not stopped by
  // this protection.
  sim_.Model().ProtectSector(0, true);
  EXPECT_EQ(Ask(svcWriteFlashValue, "80000,1"), "43");
  EXPECT_EQ(Ask(svcEraseSector, "80000"), "43");
  // The two timeouts are used up by one write and one erase. The second erase therefore succeeds,
  // and its word reads FFFF, the erased state.
  sim_.Model().InjectFlashTimeouts(2);
  EXPECT_EQ(Ask(svcWriteFlashValue, "84002,1"), "41");
  EXPECT_EQ(Ask(svcEraseSector, "84000"), "41");
  EXPECT_EQ(Ask(svcEraseSector, "84000"), "00");
  EXPECT_EQ(sim_.Model().ReadWord(0x84000), 0xFFFF);
}

TEST_F(SerialEndToEnd, StreamOfConsecutiveWordsIsFramedExactly) {
  // Blocks are counted in bytes: ten words are 20 bytes, which a block length of 8 splits into 8,
  // 8 and 4.
  sim_.Faults().blockLength = 8;
  EXPECT_EQ(Ask(svcBeginStream, "F1"), "00");
  for (int i = 0; i < 10; ++i) {
    // The addresses advance by 2 for each word, up to 84012 with the value 109. Without a gap the
    // whole stream stays one run with a single address command.
    EXPECT_EQ(Ask(svcPutStreamWord, HexArguments({0x84000 + 2 * i, 0x100 + i})), "00");
  }
  EXPECT_EQ(Ask(svcEndStream), "00");
  const sim::SerialController::Counters& seen = sim_.Serial().Seen();
  EXPECT_EQ(seen.frames, 1);  // one address command
  EXPECT_EQ(seen.blockSizes, (std::vector<int>{8, 8, 4}));
  EXPECT_EQ(seen.finals, 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sim_.Model().ReadWord(0x84000 + 2 * i), 0x100 + i);
}

TEST_F(SerialEndToEnd, AnAddressJumpEndsTheRunAndStartsANewOne) {
  EXPECT_EQ(Ask(svcBeginStream, "F1"), "00");
  EXPECT_EQ(Ask(svcPutStreamWord, "84000,1"), "00");
  EXPECT_EQ(Ask(svcPutStreamWord, "84002,2"), "00");
  // After 84002 the next consecutive address would be 84004. The jump to 86000 closes the first
  // run with its own final block of 4 bytes, and the third word goes out as a second run of 2
  // bytes.
  EXPECT_EQ(Ask(svcPutStreamWord, "86000,3"), "00");
  EXPECT_EQ(Ask(svcEndStream), "00");
  const sim::SerialController::Counters& seen = sim_.Serial().Seen();
  EXPECT_EQ(seen.frames, 2);
  EXPECT_EQ(seen.blockSizes, (std::vector<int>{4, 2}));
  EXPECT_EQ(seen.finals, 2);
  EXPECT_EQ(sim_.Model().ReadWord(0x84002), 2);
  EXPECT_EQ(sim_.Model().ReadWord(0x86000), 3);
}

TEST_F(SerialEndToEnd, ThreeBadBlockSumsAreResentThenTheFourthAnswers20AndResynchronises) {
  // Four bad sums cover the first transmission and all three resends, so the retries run out
  // exactly when the fault does.
  sim_.Faults().wrongBlockSum = 4;
  EXPECT_EQ(Ask(svcBeginStream, "F1"), "00");
  EXPECT_EQ(Ask(svcPutStreamWord, "84000,1"), "00");
  EXPECT_EQ(Ask(svcEndStream), "20");
  EXPECT_EQ(sim_.Serial().Seen().resends, 3);
  EXPECT_EQ(sim_.Serial().Seen().resyncs, 1);
  // The stream is closed and the line usable again.
  EXPECT_EQ(Ask(svcEndStream), "33");
  // The word reads back as 1 although the stream ended with 20, so an error at the end does not
  // mean that the flash is unchanged.
  EXPECT_EQ(Ask(svcReadValue, "84000"), "00,1");
  EXPECT_EQ(sim_.Serial().Seen().lastURun, 255);  // ended by the read's ":"
}

TEST_F(SerialEndToEnd, StreamStatesAndBlockStatuses) {
  // Ending or feeding a stream that was never begun answers 33, the same status as ending one
  // twice.
  EXPECT_EQ(Ask(svcEndStream), "33");
  EXPECT_EQ(Ask(svcPutStreamWord, "84000,1"), "33");
  // A zero in the flash makes the address count as not empty. The word itself is accepted with 00;
  // the failure shows only when the stream ends and its block goes out.
  sim_.Model().PokeWord(0x84000, 0);
  EXPECT_EQ(Ask(svcBeginStream, "F1"), "00");
  EXPECT_EQ(Ask(svcPutStreamWord, "84000,1"), "00");
  EXPECT_EQ(Ask(svcEndStream), "42");  // flash is not empty
  // Sector 1 holds 84000 and 84002. That the next begin answers 00 also shows that the failed end
  // closed the previous stream.
  sim_.Model().ProtectSector(1, true);
  EXPECT_EQ(Ask(svcBeginStream, "F1"), "00");
  EXPECT_EQ(Ask(svcPutStreamWord, "84002,1"), "00");
  EXPECT_EQ(Ask(svcEndStream), "43");
}

TEST_F(SerialEndToEnd, AnotherRequestDuringAStreamIsRefusedAsBusy) {
  EXPECT_EQ(Ask(svcBeginStream, "F1"), "00");
  // The second client has its own service name and handler, but addresses the same node, whose
  // port the fixture's client holds through its stream.
  test::ServerClient other("OTHERCLIENT");
  ASSERT_TRUE(other.Connect());
  const auto refused = other.Request(BuildRequest(svcReadValue, 1, "1000"), 20000);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)[kArgumentLine], "31");
  // The refusal leaves the owner's stream intact, and a stream without words ends normally.
  EXPECT_EQ(Ask(svcEndStream), "00");
}

TEST_F(SerialEndToEnd, AClientThatDiesInTheMiddleOfAStreamFreesThePort) {
  QProcess peer;
  peer.start(QString::fromStdString((rtl::ExecutableDir() / "server_peer").string()), {"PEER", "--stream"});
  ASSERT_TRUE(peer.waitForStarted(10000));
  // The wait also ends when the peer exits, so a peer that fails to start its work is reported by
  // the next comparison and not after the full timeout.
  ASSERT_TRUE(forms::PumpFor([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, 20000));
  // The fixture's client connected first and has handler 1, so the peer gets handler 2.
  ASSERT_EQ(peer.readLine().trimmed().toStdString(), "SRVPORT2");
  ASSERT_TRUE(forms::PumpFor([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, 20000));
  ASSERT_EQ(peer.readLine().trimmed().toStdString(), "streaming");
  // Killing the process gives it no chance to end the stream or close its conversations; the
  // server has to notice the loss by itself.
  peer.kill();
  peer.waitForFinished(10000);
  EXPECT_EQ(Ask(svcReadValue, "84000"), "00,FFFF");  // the partial block was never written
  EXPECT_EQ(sim_.Serial().Seen().resyncs, 1);
}

TEST_F(SerialEndToEnd, APortThatCannotBeOpenedAnswers90) {
  // The open itself reports 90, while a request to node 2, whose port never opened, answers 73.
  EXPECT_EQ(client_.Command("OpenDevice COM2"), "90");
  const auto missing = client_.Request(BuildRequest(svcReadValue, 2, "0"));
  ASSERT_TRUE(missing);
  EXPECT_EQ((*missing)[kArgumentLine], "73");
}

// The whole road with dalusim as its own process: COMPORTS.INI written by
// dalusim, the port opened by a client's command, words read and written, a
// sector erased, 4 KiB streamed into the flash and read back.
TEST(DalusimEndToEnd, FourKilobytesDownloadedAndReadBack) {
  sim::DalusimProcess controller;
  // The simulator writes COMPORTS.INI here, so it has to start before the server that needs the
  // port names.
  ASSERT_TRUE(controller.Start({"--comports", dalu::test::ProgramDir().string()}));
  test::DaluservProcess server;
  ASSERT_TRUE(server.Start());
  test::ServerClient client("DOWNLOADER");
  ASSERT_TRUE(client.Connect());
  auto ask = [&](std::uint8_t service, const std::string& arguments) {
    const std::optional<TelegramLines> reply = client.Request(BuildRequest(service, 1, arguments), 20000);
    return reply ? *reply : TelegramLines{};
  };
  ASSERT_EQ(client.Command("OpenDevice COM1"), "00,");
  EXPECT_EQ(ask(svcReadValue, "200686")[kArgumentLine], "00,200");
  EXPECT_EQ(ask(svcWriteValue, "1000,BEEF")[kArgumentLine], "00");
  EXPECT_EQ(controller.Control("COM1 read 1000"), "ok BEEF");
  // Puts known words into the sector first, so that FFFF after the erase proves that the erase did
  // something.
  ASSERT_EQ(controller.Control("COM1 write 84000 1234 5678"), "ok");
  EXPECT_EQ(ask(svcEraseSector, "84000")[kArgumentLine], "00");
  EXPECT_EQ(controller.Control("COM1 read 84000 2"), "ok FFFF FFFF");

  constexpr int kWords = 2048;
  // The odd multiplier keeps all 2048 values distinct after the cut to 16 bits, so a lost,
  // repeated or swapped word cannot go unnoticed. Word 0 is 1234 and word 1 is B06B.
  auto word = [](int i) { return static_cast<std::uint16_t>(i * 0x9E37 + 0x1234); };
  ASSERT_EQ(ask(svcBeginStream, "F1")[kArgumentLine], "00");
  for (int i = 0; i < kWords; ++i) {
    ASSERT_EQ(ask(svcPutStreamWord, HexArguments({0x84000 + 2 * i, word(i)}))[kArgumentLine], "00") << i;
  }
  ASSERT_EQ(ask(svcEndStream, "")[kArgumentLine], "00");

  const TelegramLines block = ask(svcReadBlock, "84000,1000");
  // The reply has five leading lines, then the data at up to 127 bytes a line. 4096 bytes need 33
  // lines, (4096 + 126) / 127 rounded down, which makes 38 in all.
  ASSERT_EQ(block.size(), 5u + (2 * kWords + 126) / 127);
  EXPECT_EQ(block[kArgumentLine], "00");
  std::vector<std::uint8_t> bytes(2 * kWords);
  ReadBlockData(block, bytes);
  for (int i = 0; i < kWords; ++i) {
    // The bytes of each word arrive low byte first.
    ASSERT_EQ(bytes[2 * i] | bytes[2 * i + 1] << 8, word(i)) << i;
  }
  // Reads the last word, at 84FFE, through the simulator's own control channel, which does not
  // depend on the block read just checked.
  const std::string last = controller.Control("COM1 read " + HexValue(0x84000 + 2 * (kWords - 1)));
  EXPECT_EQ(last, "ok " + HexValue(word(kWords - 1)));
}

}  // namespace
}  // namespace dalu::server
