/*
 * Tests the real DDE link between client and server, with a fake server in the same process.
 * ConnectStep is polled while the event loop runs: it announces the client, waits for the name of
 * a private topic and then moves the conversation there. Afterwards client devices send requests
 * over that topic, and replies are handed to receivers by the client id in their tag. Further
 * tests cover connect failures, late or nested replies and a link closed by the server.
 */
#include "devicelink/dalu_interface.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "devicelink/client_device.h"
#include "devicelink/device_codes.h"
#include "platform/dde/names.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"
#include "tests/devicelink/fake_server.h"

namespace dalu::devicelink {
namespace {

using test::FakeServer;

// Notes failure messages and termination requests instead of acting on them, so a test can go on
// afterwards and count them.
class RecordingDialogs : public ConsoleLinkDialogs {
public:
  void ShowLinkFailure(const std::string& message) override { shown.push_back(message); }
  void RequestTerminate() override { ++terminations; }
  std::vector<std::string> shown;
  int terminations = 0;
};

// Real time, moved forward on demand: the DDE layer's own short waits keep
// working while a test jumps over the connect time-out.
class ShiftedClock : public rtl::TickSource {
public:
  std::int64_t NowMs() override { return real_.NowMs() + shift_; }
  // Refuses to skip idle time, so waits pass in real time and the clock jumps only through
  // Advance.
  bool SkipIdleTime(std::int64_t) override { return false; }
  void Advance(std::int64_t ms) { shift_ += ms; }

private:
  // Bound when the clock is constructed, before the tests install it, so it refers to the source
  // used until then and not to this object.
  rtl::TickSource& real_ = rtl::Ticks();
  std::int64_t shift_ = 0;
};

class DaluInterfaceTest : public ::testing::Test {
protected:
  // Polls the link as the idle handler does, with the event loop running
  // between the steps, until it is up or `steps` calls have been made.
  bool Connect(int steps = 1000) {
    for (int i = 0; i < steps; ++i) {
      if (link.ConnectStep("DALUSERV", "ANNOUNCE")) return true;
      // The condition is never true, so this simply runs events for about a millisecond; without
      // it the server's messages would not be handled between steps.
      forms::PumpFor([] { return false; }, 1);
    }
    return false;
  }

  // Must precede link, which is constructed with a reference to it.
  RecordingDialogs dialogs;
  TDaluInterface link{dialogs};
};

TEST_F(DaluInterfaceTest, HandshakeAnnouncesAndMovesToThePrivateTopic) {
  FakeServer server;
  EXPECT_TRUE(Connect());
  // The announcement is the module name and the client's port name, separated by a carriage
  // return.
  EXPECT_EQ(server.AnnounceText(), dde::ModuleName() + "\rCLIENTPORT");
  EXPECT_EQ(link.Topic(), "SRVPORT1");
  EXPECT_EQ(link.ConnectState(), TDaluInterface::State::Connected);
  EXPECT_TRUE(link.ServerLinkIsOpen());
  EXPECT_TRUE(link.ReplyChannelIsOpen());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DaluInterfaceTest, SecondTopicMacroDuringTheConnectIsIgnored) {
  FakeServer server(FakeServer::Announce::NameTwice);
  EXPECT_TRUE(Connect());
  EXPECT_EQ(link.Topic(), "SRVPORT1");
}

TEST_F(DaluInterfaceTest, RequestsTravelToThePrivateTopicAndRepliesComeBack) {
  FakeServer server;
  server.SetHandler([](const TelegramLines& request) {
    EXPECT_EQ(request[kArgumentLine], "200680");
    return FakeServer::Answer(request, "00,1F3");
  });
  ASSERT_TRUE(Connect());
  TClientDevice device(link);
  std::int32_t value = 0;
  EXPECT_EQ(device.ReadValue(1, 0x200680, value), resOk);
  EXPECT_EQ(value, 0x1F3);
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(DaluInterfaceTest, NoServerAndNoneStartableEndsTheProgramOnce) {
  EXPECT_FALSE(link.ConnectStep("DALUSERV", "ANNOUNCE"));
  EXPECT_EQ(link.ConnectState(), TDaluInterface::State::Failed);
  EXPECT_TRUE(dialogs.shown.empty());
  // The first call enters Failed silently, the second shows the message and asks for termination,
  // and the third must add nothing.
  EXPECT_FALSE(link.ConnectStep("DALUSERV", "ANNOUNCE"));
  EXPECT_FALSE(link.ConnectStep("DALUSERV", "ANNOUNCE"));
  EXPECT_EQ(dialogs.shown, std::vector<std::string>{"File not found: DaluServ.exe"});
  EXPECT_EQ(dialogs.terminations, 1);
}

// The announce cannot be sent (the server dropped the conversation): it is
// tried at every call until the 20000 ms of the connect have passed.
TEST_F(DaluInterfaceTest, AnnounceIsRetriedUntilTheConnectTimeOut) {
  FakeServer server(FakeServer::Announce::CloseSoon);
  ShiftedClock clock;
  rtl::ScopedTickSource installed(clock);
  EXPECT_FALSE(link.ConnectStep("DALUSERV", "ANNOUNCE"));
  ASSERT_EQ(link.ConnectState(), TDaluInterface::State::Announcing);
  // Waits until the client has noticed the drop, so the sends below fail for that reason. The
  // deadline is taken from the shifted clock because that is the installed one.
  forms::PumpUntil([&] { return !link.ServerLinkIsOpen(); }, clock.NowMs() + 1000);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(link.ConnectStep("DALUSERV", "ANNOUNCE"));
    EXPECT_EQ(link.ConnectState(), TDaluInterface::State::Announcing);
    clock.Advance(1000);
  }
  // The loop has already moved the clock by 10 times 1000 ms; this adds the remainder, so the full
  // time-out has passed.
  clock.Advance(TDaluInterface::kConnectTimeoutMs - 10'000);
  EXPECT_FALSE(link.ConnectStep("DALUSERV", "ANNOUNCE"));
  EXPECT_EQ(link.ConnectState(), TDaluInterface::State::Failed);
  EXPECT_FALSE(link.ConnectStep("DALUSERV", "ANNOUNCE"));
  EXPECT_EQ(dialogs.shown, std::vector<std::string>{"File not found: DaluServ.exe"});
}

TEST_F(DaluInterfaceTest, PrivateTopicThatNeverComesFailsAfterTwentySeconds) {
  FakeServer server(FakeServer::Announce::NeverName);
  ShiftedClock clock;
  rtl::ScopedTickSource installed(clock);
  // Twenty steps are enough to get the announcement out, but the server never names a topic.
  EXPECT_FALSE(Connect(20));
  EXPECT_EQ(link.ConnectState(), TDaluInterface::State::AwaitingTopic);
  clock.Advance(TDaluInterface::kConnectTimeoutMs);
  // More than one call is needed, because the failure is detected in one step and reported in a
  // later one.
  EXPECT_FALSE(Connect(3));
  EXPECT_EQ(link.ConnectState(), TDaluInterface::State::Failed);
  EXPECT_EQ(dialogs.terminations, 1);
}

TEST_F(DaluInterfaceTest, ReceiverTableHoldsTwoHundredFiftyFive) {
  std::vector<int> called;
  for (int i = 0; i < 255; ++i)
    ASSERT_EQ(link.RegisterReceiver([&called, i](const TelegramLines&) { called.push_back(i); }),
              i);
  // Ids run from 0 to 254, so the result 255 means that the table is full and this receiver was
  // not stored.
  EXPECT_EQ(link.RegisterReceiver([&](const TelegramLines&) { called.push_back(255); }), 255);

  FakeServer server;
  ASSERT_TRUE(Connect());
  // The first two hex digits choose the receiver: FF is 255 and has none, FE is 254 and 00 is 0.
  for (const char* tag : {"FF0001", "FE0001", "000002"})
    server.SendToClient({"10", "01", "1", tag, "00,1"});
  forms::PumpFor([&] { return called.size() == 2; }, 5000);
  // Gives an unwanted extra call time to arrive before the list is compared.
  forms::PumpFor([] { return false; }, 20);
  EXPECT_EQ(called, (std::vector<int>{254, 0}));
}

TEST_F(DaluInterfaceTest, RepliesForAnUnusedClientIdAreDropped) {
  FakeServer server;
  ASSERT_TRUE(Connect());
  TClientDevice device(link);
  server.SetHandler(
      [](const TelegramLines& request) { return FakeServer::Answer(request, "00,7"); });
  // The sequence 0001 equals that of the device's first request, so the client id 05 alone marks
  // this reply as foreign.
  server.SendToClient({"10", "01", "1", "050001", "00,1"});
  std::int32_t value = 0;
  EXPECT_EQ(device.ReadValue(1, 0x10, value), resOk);
  EXPECT_EQ(value, 7);
}

// Replies are matched by sequence number: the outer request's reply is
// held back until the inner request (made from a timer while the outer one
// waits) has been answered.
TEST_F(DaluInterfaceTest, NestedRequestIsAnsweredWhileTheOuterOneWaits) {
  FakeServer server;
  std::optional<TelegramLines> heldOuter;
  server.SetHandler([&](const TelegramLines& request) -> std::optional<TelegramLines> {
    // Argument 10 belongs to the outer request. Its answer is stored and none is returned, which
    // keeps that request waiting until the inner one reaches the handler.
    if (request[kArgumentLine] == "10") {
      heldOuter = FakeServer::Answer(request, "00,1111");
      return std::nullopt;
    }
    // Sends the inner answer first and then returns the stored outer one, so both replies result
    // from the second request.
    server.SendToClient(FakeServer::Answer(request, "00,2222"));
    return *heldOuter;
  });
  ASSERT_TRUE(Connect());
  TClientDevice device(link);
  std::int32_t inner = 0;
  // Fires inside the outer ReadValue, whose wait runs the event loop.
  QTimer::singleShot(20, [&] { EXPECT_EQ(device.ReadValue(1, 0x20, inner), resOk); });
  std::int32_t outer = 0;
  EXPECT_EQ(device.ReadValue(1, 0x10, outer), resOk);
  EXPECT_EQ(outer, 0x1111);
  EXPECT_EQ(inner, 0x2222);
}

TEST_F(DaluInterfaceTest, DroppedReplyTimesOutAndItsLateArrivalIsIgnored) {
  FakeServer server;
  std::optional<TelegramLines> held;
  server.SetHandler([&](const TelegramLines& request) -> std::optional<TelegramLines> {
    // Holds back the first answer; later requests are answered directly.
    if (!held) {
      held = FakeServer::Answer(request, "00,DEAD");
      return std::nullopt;
    }
    return FakeServer::Answer(request, "00,BEEF");
  });
  ASSERT_TRUE(Connect());
  TClientDevice device(link);
  std::int32_t value = 0;
  {
    // Starts at the current tick, so time does not jump backwards when the clock is installed, and
    // the time-out passes without a real wait.
    rtl::VirtualTickSource clock(rtl::TickNow());
    rtl::ScopedTickSource installed(clock);
    const std::int64_t start = clock.NowMs();
    EXPECT_EQ(device.ReadValue(1, 0x10, value), resClientTimeout);
    EXPECT_GT(clock.NowMs() - start, TClientDevice::kReplyTimeoutMs);
  }
  // Sent before the second request, so the old reply may arrive while that one is waiting; DEAD
  // must not end up in value.
  server.SendToClient(*held);
  EXPECT_EQ(device.ReadValue(1, 0x10, value), resOk);
  EXPECT_EQ(value, 0xBEEF);
}

// Once the server has closed its link back, no reply can come: requests end
// at once instead of waiting out the time-out one by one.
TEST_F(DaluInterfaceTest, ClosedReplyLinkEndsRequestsAtOnce) {
  FakeServer server;
  ASSERT_TRUE(Connect());
  TClientDevice device(link);
  server.CloseClientLink();
  // The closing is noticed through events, so they have to run before the states are checked.
  forms::PumpFor([&] { return !link.ReplyChannelIsOpen(); }, 5000);
  EXPECT_FALSE(link.ServerLinkIsOpen());
  EXPECT_TRUE(link.LinkIsClosed());
  const std::int64_t start = rtl::TickNow();
  for (int node = 1; node <= 255; ++node) {
    std::string name;
    ASSERT_EQ(device.GetDeviceName(static_cast<std::uint8_t>(node), name, 255), resClientTimeout);
  }
  // All 255 requests together must take less time than a single reply time-out.
  EXPECT_LT(rtl::TickNow() - start, 5000);
}

}  // namespace
}  // namespace dalu::devicelink
