// The CAN protocol end to end: a client, the real daluserv with its card
// library on a virtual bus, and simulated controllers as nodes on that bus,
// held by the test itself.
#include <gtest/gtest.h>

#include <iostream>

#include "devicelink/device_codes.h"
#include "devicelink/telegram.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"
#include "tests/sim/can/can_bus.h"
#include "tests/support/test_env.h"

namespace dalu::server {
namespace {

using namespace devicelink;

// The models come before the bus, and the server and client after it, because members are
// destroyed in reverse order: the client leaves first, then the server goes, and the models
// outlive the bus whose nodes work on them. Both nodes sit on can0, which the card file names as
// Channel1 and the server opens as CAN1.
class CanEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string bus = sim::NewVirtualBus();
    // The test's bus end comes first, so the virtual bus lives in this process.
    bus_ = std::make_unique<sim::CanNodeBus>("virtualcan", bus + "/can0");
    std::string error;
    ASSERT_TRUE(bus_->Connect(error)) << error;
    bus_->AddNode(1, first_);
    bus_->AddNode(2, second_);
    // The card file has to be in place before OpenDevice, which is what makes the server open the
    // card.
    dalu::test::WriteFile("CAN_AC2.INI", "[Card]\r\nPlugin=virtualcan\r\nChannel1=" + bus + "/can0" +
                                             "\r\nChannel2=" + bus + "/can1" + "\r\n");
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(client_.Connect());
    ASSERT_EQ(client_.Command("OpenDevice CAN1"), "00,");
  }

  // Line 4 of the reply to a request for the node (address 128 + node).
  std::string Ask(std::uint8_t node, std::uint8_t service, const std::string& arguments = {}) {
    // Node 1 becomes address 129 and node 63 becomes 191.
    const std::optional<TelegramLines> reply =
        client_.Request(BuildRequest(service, static_cast<std::uint8_t>(128 + node), arguments), 20000);
    // A missing reply turns into a text that matches no expected answer, so the comparison fails
    // readably instead of reading an empty optional.
    return reply ? (*reply)[kArgumentLine] : "no reply";
  }

  sim::ControllerModel first_;
  sim::ControllerModel second_;
  std::unique_ptr<sim::CanNodeBus> bus_;
  test::DaluservProcess server_;
  test::ServerClient client_{"CANCLIENT"};
};

TEST_F(CanEndToEnd, ReadsAndWritesWordsOfTwoNodes) {
  // The word is put straight into the model, so the read is tested without relying on a write over
  // the bus.
  first_.PokeWord(0x200680, 0x1A2B);
  EXPECT_EQ(Ask(1, svcReadValue, "200680"), "00,1A2B");
  EXPECT_EQ(Ask(2, svcWriteValue, "1000,BEEF"), "00");
  EXPECT_EQ(second_.ReadWord(0x1000), 0xBEEF);
  // Node 1 still holds 0 at the address just written on node 2, so the write reached the addressed
  // node alone.
  EXPECT_EQ(first_.ReadWord(0x1000), 0);
  EXPECT_EQ(Ask(2, svcGetDeviceName), "00,CAN1:2");
  EXPECT_EQ(Ask(63, svcGetDeviceName), "00,CAN1:63") << "named whether or not on the bus";
  EXPECT_EQ(Ask(3, svcReadValue, "1000"), "32") << "no node 3 on the bus";
  // Address 192 would be node 64, one past the last node that gets a name. Just the two characters
  // of the code are compared, which leaves open what follows them.
  const std::optional<TelegramLines> beyond = client_.Request(BuildRequest(svcGetDeviceName, 192, ""), 20000);
  ASSERT_TRUE(beyond.has_value());
  EXPECT_EQ((*beyond)[kArgumentLine].substr(0, 2), "73");
}

TEST_F(CanEndToEnd, EraseWaitsForTheEndOfErasing) {
  // A value other than FFFF goes in first, so that the FFFF read afterwards shows the erase
  // itself.
  first_.PokeWord(0x84000, 0x1234);
  EXPECT_EQ(Ask(1, svcEraseSector, "84000"), "00");
  // The model is read right after the reply with no further wait, so a 00 sent before the sector
  // was erased would fail here.
  EXPECT_EQ(first_.ReadWord(0x84000), 0xFFFF);
  bus_->Node(1).Faults().badStatus = 1;
  // The same request answered 00 a moment ago, so the reply depends on what the node reports and
  // not on the request alone.
  EXPECT_EQ(Ask(1, svcEraseSector, "84000"), "10");
}

TEST_F(CanEndToEnd, StreamDownloadIntoFlash) {
  EXPECT_EQ(Ask(1, svcBeginStream, "F1"), "00");
  for (int i = 0; i < 20; ++i) {
    // Each word goes two bytes further on: the last, i = 19, puts 113 at 84026.
    EXPECT_EQ(Ask(1, svcPutStreamWord, HexArguments({0x84000 + 2 * i, 0x100 + i})), "00");
  }
  EXPECT_EQ(Ask(1, svcEndStream), "00");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(first_.ReadWord(0x84000 + 2 * i), 0x100 + i) << i;
  // The first end closed the stream, so a second one finds none open and is refused.
  EXPECT_EQ(Ask(1, svcEndStream), "33");
}

// Nodes of one controller are served side by side: while one client waits
// for a node that is not on the bus, others read the nodes that are, and two
// clients of one node are served one after the other.
TEST_F(CanEndToEnd, ANodeThatDoesNotAnswerHoldsBackNoOtherNode) {
  // The two nodes hold different words at one address, so an answer from the wrong node would
  // show.
  first_.PokeWord(0x1000, 0x1111);
  second_.PokeWord(0x1000, 0x2222);
  test::ServerClient other("CANOTHER");
  test::ServerClient third("CANTHIRD");
  test::ServerClient fourth("CANFOURTH");
  ASSERT_TRUE(other.Connect());
  ASSERT_TRUE(third.Connect());
  ASSERT_TRUE(fourth.Connect());
  const std::int64_t asked = rtl::TickNow();
  // Send returns without waiting for the reply, which leaves this request pending while the other
  // clients work. The sequence number kept below finds its reply later.
  ASSERT_TRUE(client_.Send(BuildRequest(svcReadValue, 128 + 3, "1000")));
  const std::uint16_t absent = client_.LastSequence();
  int reads = 0;
  // The loop runs until the reply for node 3 arrives; the limit of 200 rounds ends it if that
  // reply never comes.
  while (client_.Replies().empty() && reads < 200) {
    // Both requests for node 1 go out before either reply is awaited, so the server has two
    // clients on one node at the same time.
    ASSERT_TRUE(other.Send(BuildRequest(svcReadValue, 128 + 1, "1000")));
    ASSERT_TRUE(third.Send(BuildRequest(svcReadValue, 128 + 1, "1000")));
    const auto mine = other.WaitReply(other.LastSequence(), 5000);
    const auto theirs = third.WaitReply(third.LastSequence(), 5000);
    ASSERT_TRUE(mine && theirs);
    ASSERT_EQ((*mine)[kArgumentLine], "00,1111");
    ASSERT_EQ((*theirs)[kArgumentLine], "00,1111");
    const auto second = fourth.Request(BuildRequest(svcReadValue, 128 + 2, "1000"), 5000);
    ASSERT_TRUE(second);
    ASSERT_EQ((*second)[kArgumentLine], "00,2222");
    ++reads;
  }
  const auto timedOut = client_.WaitReply(absent, 5000);
  ASSERT_TRUE(timedOut);
  EXPECT_EQ((*timedOut)[kArgumentLine], "32");
  EXPECT_GE(rtl::TickNow() - asked, 900);
  // If the nodes were served one after another, the first round would last until node 3 had timed
  // out, and the loop would end with about one read.
  EXPECT_GE(reads, 5) << "the other nodes waited for node 3";
  std::cout << reads << " rounds on nodes 1 and 2 while node 3 was awaited\n";
}

TEST(CanWithoutLibrary, OpeningAnswers90AndIsTriedAgain) {
  // A copy of the server with no card library beside it (yet).
  const std::filesystem::path dir = dalu::test::TestRoot() / "nolibrary";
  std::filesystem::create_directory(dir);
  const std::filesystem::path program = test::DaluservProcess::Executable();
  // The server looks for the card library beside its own program, as the path in the expected
  // message shows, so a copy in an empty directory finds none.
  std::filesystem::copy_file(program, dir / "daluserv");
  const std::string bus = sim::NewVirtualBus();
  dalu::test::WriteFile("CAN_AC2.INI", "[Card]\nPlugin=virtualcan\nChannel1=" + bus + "/can0" +
                                           "\nChannel2=" + bus + "/can1" + "\n");
  test::DaluservProcess server(dir / "daluserv");
  server.CaptureStandardError();
  test::ServerClient client("NOCANCLIENT");
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.Command("OpenDevice CAN1"), "90");
  const std::string line = "Cannot open CAN1: Cannot load CAN_AC2.DLL (" + (dir / "libcan_ac2.so").string() +
                           ": cannot open shared object file";
  // The error text comes from another process and may arrive after the reply, so the test pumps
  // messages until the line is there. The search accepts more text after it.
  EXPECT_TRUE(forms::PumpFor([&] { return server.StandardError().find(line) != std::string::npos; }, 10000))
      << server.StandardError();
  EXPECT_EQ(client.Command("OpenDevice CAN1"), "90");
  // CAN3 gets a different code from CAN1 although the library is missing for both.
  EXPECT_EQ(client.Command("OpenDevice CAN3"), "A1");
  // The library appears while the server is running, and the same process must pick it up without
  // a restart.
  std::filesystem::copy_file(program.parent_path() / "libcan_ac2.so", dir / "libcan_ac2.so");
  EXPECT_EQ(client.Command("OpenDevice CAN1"), "00,") << "the card is tried again";
}

TEST(CanWithoutAdapter, OpeningAnswers90AndTheServerNamesThePluginThatFailed) {
  dalu::test::WriteFile("CAN_AC2.INI", "[Card]\nPlugin=nosuchplugin\nChannel1=can7\n");
  test::DaluservProcess server;
  server.CaptureStandardError();
  test::ServerClient client("NOADAPTER");
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.Command("OpenDevice CAN1"), "90");
  // The library loads here and the fourth step of the card's start fails, yet the client sees the
  // same 90 as for a missing library; the text on standard error tells the two apart. It is
  // compared up to the reason, which is left open.
  const std::string line = "Cannot open CAN1: CANPC_initialize_chip: 2 (plugin nosuchplugin, interface can7: ";
  EXPECT_TRUE(forms::PumpFor([&] { return server.StandardError().find(line) != std::string::npos; }, 10000))
      << server.StandardError();
  std::cout << server.StandardError();
}

}  // namespace
}  // namespace dalu::server
