// The real daluserv process with clients over the DDE layer.
#include <gtest/gtest.h>

#include <QProcess>

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/program_dir.h"
#include "platform/rtl/tick_source.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"

namespace dalu::server {
namespace {

using namespace devicelink;

TEST(DaluservEndToEnd, AnnounceServeAndEndAfterTheClientCloses) {
  test::DaluservProcess server;
  ASSERT_TRUE(server.Start());
  test::ServerClient client("E2ECLIENT");
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.PrivateTopic(), "SRVPORT1");

  // A comment succeeds with an empty answer, hence the comma. The failures below give the bare
  // code: A0 for an unknown command, A1 for a known command with a port name it doesn't accept.
  EXPECT_EQ(client.Command("; a comment does nothing"), "00,");
  EXPECT_EQ(client.Command("Frobnicate"), "A0");
  EXPECT_EQ(client.Command("OpenDevice com1"), "A1");
  const auto unknownService = client.Request(BuildRequest(0x99, 1));
  ASSERT_TRUE(unknownService);
  EXPECT_EQ((*unknownService)[kArgumentLine], "53");
  // The only OpenDevice so far was refused, so no device stands behind this address and the reply
  // is 73.
  const auto emptyAddress = client.Request(BuildRequest(svcReadValue, 0x81, "FD80"));
  ASSERT_TRUE(emptyAddress);
  EXPECT_EQ((*emptyAddress)[kArgumentLine], "73");
  EXPECT_EQ((*emptyAddress)[kHandlerLine], "1");
  // The tag ends in the sequence number of the last request, which ties the reply to that request.
  EXPECT_EQ((*emptyAddress)[kClientTagLine], "01" + HexWord(client.LastSequence()));

  client.Close();
  ASSERT_TRUE(server.WaitForExit(20000));
  EXPECT_EQ(server.ExitCode(), 0);
}

TEST(DaluservEndToEnd, AServerThatNeverGetsAClientKeepsRunning) {
  test::DaluservProcess server;
  ASSERT_TRUE(server.Start());
  EXPECT_FALSE(server.WaitForExit(1500));
}

TEST(DaluservEndToEnd, KilledClientLosesItsHandlerAndTheLastCloseEndsTheServer) {
  test::DaluservProcess server;
  ASSERT_TRUE(server.Start());
  QProcess peer;
  // The peer is a process of its own so that it can be killed without closing its conversation. It
  // prints its private topic as its first line.
  peer.start(QString::fromStdString((rtl::ExecutableDir() / "server_peer").string()), {"PEER"});
  ASSERT_TRUE(peer.waitForStarted(10000));
  // Also stops when the peer has ended, so a peer that fails early doesn't cost the full 20
  // seconds; the comparison below then fails on an empty line.
  ASSERT_TRUE(forms::PumpFor([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, 20000));
  ASSERT_EQ(peer.readLine().trimmed().toStdString(), "SRVPORT1");

  test::ServerClient client("E2ECLIENT");
  ASSERT_TRUE(client.Connect());
  // The peer still holds handler 1.
  EXPECT_EQ(client.HandlerNumber(), 2);
  peer.kill();
  ASSERT_TRUE(peer.waitForFinished(10000));
  // The survivor is still served once the dead client's handler is gone.
  EXPECT_FALSE(server.WaitForExit(500));
  EXPECT_EQ(client.Command("ShowServer"), "00,");
  client.Close();
  ASSERT_TRUE(server.WaitForExit(20000));
}

TEST(DaluservEndToEnd, AClientStartsTheServerOnDemand) {
  QProcess peer;
  // No DaluservProcess is made in this test, so the server that answers has to be the one the peer
  // started.
  peer.start(QString::fromStdString((rtl::ExecutableDir() / "autostart" / "server_peer").string()),
             {"PEER", "--start"});
  ASSERT_TRUE(peer.waitForStarted(10000));
  ASSERT_TRUE(forms::PumpFor([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, 20000));
  EXPECT_EQ(peer.readLine().trimmed().toStdString(), "SRVPORT1");
  // The started server serves a second client too, and ends after both.
  test::ServerClient client("E2ECLIENT");
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.HandlerNumber(), 2);
  peer.kill();
  peer.waitForFinished(10000);
  client.Close();
  // Gone once ANNOUNCE no longer answers.
  bool gone = false;
  // The test has no process handle for this server, so it looks for its end by trying to connect
  // until 20 seconds have passed.
  for (const std::int64_t deadline = rtl::TickNow() + 20000; !gone && rtl::TickNow() < deadline;) {
    dde::ClientConversation probe;
    // SetLink has to succeed before a failed OpenLink counts, so trouble in setting up the probe
    // isn't taken for the server's end.
    gone = probe.SetLink("DALUSERV", "ANNOUNCE") && !probe.OpenLink();
    forms::PumpFor([] { return false; }, 50);
  }
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace dalu::server
