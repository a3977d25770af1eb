/*
 * Exercises the manager over DDE conversations: a client announces itself, gets a numbered handler
 * with a private topic, sends telegrams to that topic and receives the replies on its own side.
 * The fixture's timer keeps visiting the handlers, but it fires only while events are being
 * processed, so tests advance the server by waiting. Stopping the timer separates the arrival of a
 * request from the delivery of its reply. The last test works without the fixture and hands the
 * manager a port opener that throws.
 */
#include "server/manager.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"
#include "tests/server/recording_device.h"
#include "tests/server/server_client.h"
#include "platform/rtl/program_dir.h"

namespace dalu::server {
namespace {

using namespace devicelink;
using test::ServerClient;

// A manager whose handler pump runs from a zero-interval timer that a test
// can stop, so that it controls what happens in one pass.
class ManagerTest : public ::testing::Test {
protected:
  ManagerTest() {
    pump_.setInterval(0);
    QObject::connect(&pump_, &QTimer::timeout, [this] { manager_.ServeNextHandler(); });
    pump_.start();
  }

  // Installs a recording device at the address.
  test::RecordingDevice& Install(std::uint8_t address) {
    // The table gets a bare pointer, so this vector has to keep the device alive. Holding it by
    // unique_ptr also keeps the returned reference valid when a later Install makes the vector
    // grow.
    devices_.push_back(std::make_unique<test::RecordingDevice>());
    manager_.DeviceTable().Install(address, 0, devices_.back().get());
    return *devices_.back();
  }

  bool PumpUntil(const std::function<bool()>& done, std::int64_t ms = 10000) { return forms::PumpFor(done, ms); }

  TDaluManager manager_;
  // Must stay declared after manager_: members are destroyed in reverse order, so the timer is
  // gone before the manager that its callback uses.
  QTimer pump_;
  std::vector<std::unique_ptr<test::RecordingDevice>> devices_;
};

TEST_F(ManagerTest, ConnectsAClientAndAnswersItsRequests) {
  ServerClient client("CLIENTA");
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.PrivateTopic(), "SRVPORT1");
  test::RecordingDevice& device = Install(3);
  device.value = 0x1A2B;

  const auto read = client.Request(BuildRequest(svcReadValue, 3, "FD80"));
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[kHandlerLine], "1");
  EXPECT_EQ((*read)[kClientTagLine], "010001");
  // The argument line is the result code, a comma and the value in hex. The recorded call shows
  // node 0, the sub-address given to Install, and not the table address 3.
  EXPECT_EQ((*read)[kArgumentLine], "00,1A2B");
  EXPECT_EQ(device.calls, std::vector<std::string>{"ReadValue 0 FD80"});

  const auto unknown = client.Request(BuildRequest(0x99, 3));
  ASSERT_TRUE(unknown);
  // A service code that the server does not know still gets a reply, with an error code as its
  // argument line, so the client need not run into a timeout. The same holds for address 4, where
  // no device is installed.
  EXPECT_EQ((*unknown)[kArgumentLine], "53");
  const auto empty = client.Request(BuildRequest(svcReadValue, 4, "0"));
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)[kArgumentLine], "73");
  EXPECT_EQ(client.Command("OpenDevice COM1"), "90");  // no COM opener here
  EXPECT_EQ(client.Command("; just a comment"), "00,");
}

TEST_F(ManagerTest, HandlerNumbersGrowAcrossReconnectsAndTheLastCloseTerminates) {
  {
    ServerClient first("CLIENTA");
    ASSERT_TRUE(first.Connect());
    EXPECT_EQ(first.HandlerNumber(), 1);
    first.Close();
  }
  // The only client has closed, so the manager reports termination. It still accepts the next
  // announcement, and that handler gets number 2, because number 1 is not given out again.
  ASSERT_TRUE(PumpUntil([&] { return manager_.Terminated(); }));
  ServerClient again("CLIENTA");
  ASSERT_TRUE(again.Connect());
  EXPECT_EQ(again.HandlerNumber(), 2);
  ServerClient twice("CLIENTB");
  ASSERT_TRUE(twice.Announce());
  // Announcing is enough to use up number 3, even though this client never opens its private
  // topic. Waiting for the second handler here fixes the order, so that the third client surely
  // gets 4.
  ASSERT_TRUE(PumpUntil([&] { return manager_.HandlerNumbers().size() == 2; }));
  ServerClient third("CLIENTC");
  ASSERT_TRUE(third.Connect());
  EXPECT_EQ(third.HandlerNumber(), 4);
  EXPECT_EQ(manager_.HandlerNumbers(), (std::vector<int>{2, 3, 4}));
}

TEST_F(ManagerTest, AnnounceOfFewerThanTwoLinesIsIgnored) {
  dde::ClientConversation link;
  ASSERT_TRUE(link.SetLink("DALUSERV", "ANNOUNCE"));
  ASSERT_TRUE(link.OpenLink());
  ASSERT_TRUE(link.ExecuteMacro("LONELY", true));
  ASSERT_TRUE(PumpUntil([&] { return !link.AwaitingAnswer(); }));
  // The acknowledgement says only that the macro was taken. It does not show that a handler was
  // made, hence the separate check of the handler list.
  EXPECT_EQ(link.LastAnswer(), dde::ExecuteAnswer::Ack);
  EXPECT_TRUE(manager_.HandlerNumbers().empty());
}

TEST_F(ManagerTest, ClientWhoseTopicCannotBeLinkedLosesItsHandler) {
  dde::ClientConversation link;
  ASSERT_TRUE(link.SetLink("DALUSERV", "ANNOUNCE"));
  ASSERT_TRUE(link.OpenLink());
  // Two lines are enough to create a handler, so the list first grows to one. The handler goes
  // again when its link to the named service and topic fails, and as it was the last one, the
  // manager terminates.
  ASSERT_TRUE(link.ExecuteMacro("NOSUCHSERVICE\r\nCLIENTPORT", true));
  ASSERT_TRUE(PumpUntil([&] { return manager_.HandlerNumbers().size() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return manager_.Terminated(); }));
  EXPECT_TRUE(manager_.HandlerNumbers().empty());
}

TEST_F(ManagerTest, TwoClientsEachGetOnlyTheirOwnReplies) {
  ServerClient a("CLIENTA");
  ServerClient b("CLIENTB");
  ASSERT_TRUE(a.Connect());
  ASSERT_TRUE(b.Connect());
  test::RecordingDevice& device = Install(1);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(a.Send(BuildRequest(svcWriteValue, 1, "100,A")));
    ASSERT_TRUE(b.Send(BuildRequest(svcWriteValue, 1, "200,B")));
  }
  ASSERT_TRUE(PumpUntil([&] { return a.Replies().size() == 5 && b.Replies().size() == 5; }));
  // The condition never holds, so this pumps for the full 50 ms. A duplicate or misdirected reply
  // gets time to arrive before the counts are checked again.
  forms::PumpFor([] { return false; }, 50);
  EXPECT_EQ(a.Replies().size(), 5u);
  EXPECT_EQ(b.Replies().size(), 5u);
  // Client a connected first and owns handler 1, client b owns handler 2. A reply sent to the
  // wrong client would show the other number here.
  for (const TelegramLines& reply : a.Replies()) EXPECT_EQ(reply[kHandlerLine], "1");
  for (const TelegramLines& reply : b.Replies()) EXPECT_EQ(reply[kHandlerLine], "2");
  EXPECT_EQ(device.calls.size(), 10u);
}

// Two requests answered before the pump comes round: both replies are
// queued and delivered in order (one reply per handler would lose the
// second, and its client would time out).
TEST_F(ManagerTest, TwoRepliesOfOneClientInOnePassAreBothDelivered) {
  ServerClient client("CLIENTA");
  ASSERT_TRUE(client.Connect());
  Install(1);
  pump_.stop();
  ASSERT_TRUE(client.Send(BuildRequest(svcStopProgram, 1)));
  ASSERT_TRUE(client.Send(BuildRequest(svcResetDevice, 1)));
  const TDaluHandler* handler = manager_.FindHandler(1);
  ASSERT_NE(handler, nullptr);
  // Requests are still received and answered while the timer stands still, but their replies stay
  // in the handler's queue until ServeNextHandler runs again.
  ASSERT_TRUE(PumpUntil([&] { return handler->RepliesWaiting() == 2; }));
  EXPECT_TRUE(client.Replies().empty());
  pump_.start();
  ASSERT_TRUE(PumpUntil([&] { return client.Replies().size() == 2; }));
  EXPECT_EQ(client.Replies()[0][kServiceLine], "21");
  EXPECT_EQ(client.Replies()[1][kServiceLine], "22");
}

// The client is served from the moment it opens its topic, not only after
// the pump has visited its handler again.
TEST_F(ManagerTest, RequestRightAfterOpeningThePrivateTopicIsServed) {
  ServerClient client("CLIENTA");
  ASSERT_TRUE(client.Announce());
  // The topic name arrives with the help of the timer, so the timer may stop only once the name is
  // known.
  ASSERT_TRUE(PumpUntil([&] { return !client.PrivateTopic().empty(); }));
  pump_.stop();
  dde::ClientConversation privateLink;
  ASSERT_TRUE(privateLink.SetLink("DALUSERV", client.PrivateTopic()));
  ASSERT_TRUE(privateLink.OpenLink());
  TelegramLines request = BuildRequest(svcGetDeviceName, 0);
  StampClientTag(request, 1, 7);
  // The telegram travels over a conversation opened by hand, yet its reply later turns up in
  // client.Replies(): replies go to the port the client announced, not back along the conversation
  // that brought the request.
  ASSERT_TRUE(privateLink.ExecuteMacro(TransportText(request), true));
  const TDaluHandler* handler = manager_.FindHandler(1);
  ASSERT_TRUE(PumpUntil([&] { return handler->RepliesWaiting() == 1; }));
  EXPECT_EQ(handler->CurrentState(), TDaluHandler::State::Serving);
  pump_.start();
  ASSERT_TRUE(PumpUntil([&] { return client.Replies().size() == 1; }));
  EXPECT_EQ(client.Replies()[0][kArgumentLine], "34");  // the interpreter has no name
}

TEST_F(ManagerTest, ShortAndMalformedTelegramsNeverEscapeTheCallback) {
  ServerClient client("CLIENTA");
  ASSERT_TRUE(client.Connect());
  // Two lines are dropped in silence. From the next two telegrams on there is an answer: "1X" is
  // not a hex number, and four lines lack the argument line, and both give code 21.
  ASSERT_TRUE(client.Send({"10", "01"}));  // fewer than three lines: no reply
  const auto header = client.Request({"1X", "01", "", "", "0"});
  ASSERT_TRUE(header);
  EXPECT_EQ((*header)[kArgumentLine], "21");
  const auto fourLines = client.Request({"11", "00", "", ""});
  ASSERT_TRUE(fourLines);
  EXPECT_EQ((*fourLines)[kArgumentLine], "21");
  EXPECT_TRUE(client.Replies().empty());  // nothing came for the short one
}

TEST_F(ManagerTest, ClientKilledMidConversationLosesItsHandler) {
  ServerClient survivor("CLIENTA");
  ASSERT_TRUE(survivor.Connect());
  QProcess peer;
  // A process of its own can be killed without closing its conversations, which a client inside
  // this test could not imitate.
  peer.start(QString::fromStdString((rtl::ExecutableDir() / "server_peer").string()), {"PEER"});
  ASSERT_TRUE(peer.waitForStarted(10000)) << peer.errorString().toStdString();
  // The wait also ends when the peer stops running, so a peer that fails early does not cost the
  // full 20 seconds.
  ASSERT_TRUE(PumpUntil([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, 20000));
  EXPECT_EQ(peer.readLine().trimmed().toStdString(), "SRVPORT2");
  // Waits for the Serving state, so that the kill hits an established conversation and not one
  // still being set up.
  ASSERT_TRUE(PumpUntil([&] {
    const TDaluHandler* handler = manager_.FindHandler(2);
    return handler != nullptr && handler->CurrentState() == TDaluHandler::State::Serving;
  }));
  peer.kill();
  peer.waitForFinished(10000);
  ASSERT_TRUE(PumpUntil([&] { return manager_.FindHandler(2) == nullptr; }));
  EXPECT_EQ(manager_.HandlerNumbers(), std::vector<int>{1});
  // The surviving client still has its handler, so losing the other one must not terminate the
  // manager.
  EXPECT_FALSE(manager_.Terminated());
  EXPECT_EQ(survivor.Command("ShowServer"), "00,");
}

// The reason of a port that does not open reaches the debug window too.
TEST(ManagerOpenFailure, ThePortsReasonIsTracedAndTheAnswerStays90) {
  TDaluManager manager([](std::uint8_t port) -> std::unique_ptr<TAbstractDevice> {
    throw EDeviceError("can not open COM" + std::to_string(port), "/dev/ttyUSB0: Permission denied");
  });
  std::vector<std::string> lines;
  manager.SetTrace([&](const std::string& line) { lines.push_back(line); });
  // The exception stops inside OpenCom: the caller sees just the result code. The traced line
  // takes the second text of the exception as its reason, while "Cannot open COM1" differs from
  // the wording thrown above.
  EXPECT_EQ(manager.OpenCom(1), resCantOpenPort);
  EXPECT_EQ(lines, std::vector<std::string>{"Cannot open COM1: /dev/ttyUSB0: Permission denied"});
}

}  // namespace
}  // namespace dalu::server
