/*
 * Runs a DDE service and its clients in one process over Unix domain sockets and checks linking,
 * execute delivery, answers, closing and protocol errors. OpenLink returns with the server's
 * verdict, but executes, answers and closes by the other side arrive while the message pump runs,
 * so the tests wait with PumpFor on a condition. A side that closes gets its own close event at
 * once. The fixture's topic writes its events to log_, and the order of the entries there is what
 * most tests compare. The later tests replace the client with raw sockets to send byte sequences
 * the client class would not produce.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dde/client.h"
#include "platform/dde/server.h"
#include "platform/dde/wire.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"

namespace dalu::dde {
namespace {

// An upper limit and not a delay: waiting ends as soon as the condition holds, so only a failing
// test takes this long.
constexpr std::int64_t kWaitMs = 10'000;

// A service with one topic that records its events, and a client linked to
// it, all in this process.
class ConversationTest : public testing::Test {
protected:
  ConversationTest() : service_("TESTSERV"), topic_(service_, "Commands") {
    topic_.SetOnOpen([this](ConversationId id) { log_.push_back("open " + std::to_string(id)); });
    topic_.SetOnClose([this](ConversationId id) { log_.push_back("close " + std::to_string(id)); });
    topic_.SetOnExecuteMacro([this](ConversationId, const std::string& text) {
      // Logged before the hook runs, so an execute whose hook throws or pumps still has its entry
      // in arrival order.
      log_.push_back("execute " + text);
      if (onExecute_) onExecute_(text);
    });
  }

  // Uses a different case from the registered names, so the tests that link through here also show
  // that service and topic match regardless of case. A failing assertion leaves only this helper,
  // not the test that called it.
  void Connect(ClientConversation& client) {
    ASSERT_TRUE(client.SetLink("testserv", "COMMANDS"));
    ASSERT_TRUE(client.OpenLink()) << client.LastError();
  }

  bool WaitForAnswer(ClientConversation& client) {
    return forms::PumpFor([&] { return !client.AwaitingAnswer(); }, kWaitMs);
  }

  bool WaitForLog(std::size_t count) {
    return forms::PumpFor([&] { return log_.size() >= count; }, kWaitMs);
  }

  // Declared before topic_, which is constructed on it, so that it is built first and destroyed
  // last.
  Service service_;
  ServerConversation topic_;
  std::vector<std::string> log_;
  std::function<void(const std::string&)> onExecute_;
};

TEST_F(ConversationTest, BytesTravelUnchangedAndAreAcknowledged) {
  ClientConversation client;
  Connect(client);
  // Contains CR LF pairs, an empty line and bytes above 0x7F that are not valid UTF-8, so a line
  // end conversion or recoding on the way would change it.
  const std::string text("10\r\n00\r\n\r\n00002A\r\n8000\r\n\xE4\xFF\x01", 26);
  ASSERT_TRUE(client.ExecuteMacro(text, true));
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Ack);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[1], "execute " + text);
}

TEST_F(ConversationTest, TextEndsAtItsNul) {
  ClientConversation client;
  Connect(client);
  // The explicit length keeps the NUL and the four characters after it in the string; built from
  // the bare literal, it would end at the NUL and test nothing.
  ASSERT_TRUE(client.ExecuteMacro(std::string("A\r\n\0junk", 8), true));
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(log_.back(), "execute A\r\n");
}

TEST_F(ConversationTest, WaitFlagRefusesAnOverlappingExecuteUntilTheAnswer) {
  ClientConversation client;
  Connect(client);
  EXPECT_FALSE(client.LastAnswer());
  EXPECT_TRUE(client.ExecuteMacro("first", true));
  EXPECT_TRUE(client.AwaitingAnswer());
  // No pump has run since the first execute, so its answer cannot have been taken in yet and the
  // refusal does not depend on timing. The refused text is not queued either: it is missing from
  // the log below.
  EXPECT_FALSE(client.ExecuteMacro("second", true));
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_TRUE(client.ExecuteMacro("third", true));
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(log_, (std::vector<std::string>{"open 1", "execute first", "execute third"}));
}

TEST_F(ConversationTest, ConnectToAMissingTopicIsRefused) {
  ClientConversation client;
  // SetLink accepts a topic that does not exist; only OpenLink asks the server and finds out.
  ASSERT_TRUE(client.SetLink("TESTSERV", "NOSUCH"));
  EXPECT_FALSE(client.OpenLink());
  EXPECT_FALSE(client.IsOpen());
  EXPECT_NE(client.LastError().find("no topic"), std::string::npos) << client.LastError();
  EXPECT_FALSE(client.ExecuteMacro("x", false));
}

TEST_F(ConversationTest, TopicsCanBeAddedAndRenamedAfterRegistration) {
  ServerConversation late(service_);
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("TESTSERV", "SRVPORT1"));
  EXPECT_FALSE(client.OpenLink());
  late.SetTopic("SRVPORT1");
  EXPECT_TRUE(client.OpenLink()) << client.LastError();
  late.SetTopic("SRVPORT2");
  // Renaming leaves the open conversation alone. The topic name matters only when a client
  // connects, so the old name is refused from now on.
  EXPECT_EQ(late.Conversations().size(), 1u);
  ClientConversation second;
  ASSERT_TRUE(second.SetLink("TESTSERV", "SRVPORT1"));
  EXPECT_FALSE(second.OpenLink());
}

TEST_F(ConversationTest, ClientCloseReachesTheServer) {
  ClientConversation client;
  bool clientClosed = false;
  client.SetOnClose([&] { clientClosed = true; });
  Connect(client);
  // Waits for the server's open event so that it is the first entry and the close becomes log_[1].
  ASSERT_TRUE(WaitForLog(1));
  EXPECT_EQ(topic_.Conversations().size(), 1u);
  client.CloseLink();
  EXPECT_TRUE(clientClosed);
  ASSERT_TRUE(WaitForLog(2));
  EXPECT_EQ(log_[1], "close 1");
  EXPECT_TRUE(topic_.Conversations().empty());
}

TEST_F(ConversationTest, ServerCloseReachesTheClient) {
  ClientConversation client;
  int opened = 0;
  int closed = 0;
  client.SetOnOpen([&] { ++opened; });
  client.SetOnClose([&] { ++closed; });
  Connect(client);
  EXPECT_EQ(opened, 1);
  ASSERT_TRUE(WaitForLog(1));
  topic_.CloseAll();
  // The closing side logs its close inside CloseAll, without a pump; the client learns of it only
  // through the pumping below.
  EXPECT_EQ(log_.back(), "close 1");
  EXPECT_TRUE(forms::PumpFor([&] { return closed == 1; }, kWaitMs));
  EXPECT_FALSE(client.IsOpen());
  EXPECT_FALSE(client.ExecuteMacro("late", false));
}

TEST_F(ConversationTest, RelinkClosesTheOldConversation) {
  ServerConversation other(service_, "Other");
  ClientConversation client;
  int closed = 0;
  client.SetOnClose([&] { ++closed; });
  Connect(client);
  ASSERT_TRUE(client.SetLink("TESTSERV", "Other"));
  // Changing the link closes the open conversation at once, and the new one needs its own
  // OpenLink.
  EXPECT_EQ(closed, 1);
  ASSERT_TRUE(client.OpenLink());
  ASSERT_TRUE(WaitForLog(2));
  EXPECT_EQ(log_[1], "close 1");
  EXPECT_EQ(other.Conversations().size(), 1u);
}

TEST_F(ConversationTest, ThrowingHandlerAnswersNack) {
  std::vector<std::string> errors;
  // An exception from an execute handler ends in this process-wide handler and is answered with
  // Nack. The lambda refers to a local vector, so the previous handler has to be put back before
  // the test returns.
  const forms::ErrorHandler previous =
      forms::SetErrorHandler([&](const std::string& message) { errors.push_back(message); });
  onExecute_ = [](const std::string&) { throw std::runtime_error("cannot do that"); };
  ClientConversation client;
  Connect(client);
  ASSERT_TRUE(client.ExecuteMacro("x", true));
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Nack);
  EXPECT_EQ(errors, std::vector<std::string>{"cannot do that"});
  forms::SetErrorHandler(previous);
}

TEST_F(ConversationTest, HandlerThatPumpsLosesNothingAndKeepsTheOrder) {
  // The first execute's handler pumps; meanwhile the same client sends more
  // (without the wait flag) and a second client executes too. The second
  // client is served inside the pumping; the first client's later executes
  // wait for the handler to return and then come in order.
  ClientConversation first;
  ClientConversation second;
  Connect(first);
  Connect(second);
  bool secondServed = false;
  onExecute_ = [&](const std::string& text) {
    if (text != "slow") return;
    // Sent without the wait flag because "slow" is still unanswered and a waiting execute would be
    // refused.
    EXPECT_TRUE(first.ExecuteMacro("a", false));
    EXPECT_TRUE(first.ExecuteMacro("b", false));
    EXPECT_TRUE(second.ExecuteMacro("other", true));
    EXPECT_TRUE(forms::PumpFor([&] { return !second.AwaitingAnswer(); }, kWaitMs));
    secondServed = true;
    // The condition never holds, so this pumps for the full 50 ms and gives "a" and "b" every
    // chance to be served too early, which the order below would reveal.
    forms::PumpFor([] { return false; }, 50);
  };
  ASSERT_TRUE(first.ExecuteMacro("slow", false));
  ASSERT_TRUE(forms::PumpFor([&] { return secondServed && !first.AwaitingAnswer(); }, kWaitMs));
  // Skips the two open entries of the two clients.
  const std::vector<std::string> executes(log_.begin() + 2, log_.end());
  EXPECT_EQ(executes,
            (std::vector<std::string>{"execute slow", "execute other", "execute a", "execute b"}));
  EXPECT_EQ(first.LastAnswer(), ExecuteAnswer::Ack);
}

TEST_F(ConversationTest, FloodBeyondTheQueueIsAnsweredBusy) {
  // While the first execute's handler runs, 70 more arrive: 64 wait their
  // turn, the rest are answered BUSY (in their order, after the others).
  ClientConversation client;
  Connect(client);
  onExecute_ = [&](const std::string& text) {
    if (text != "hold") return;
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(client.ExecuteMacro("queued", false));
    // Keeps the handler running while the executes come in. If it returned at once, the queue
    // could drain as it fills and might never reach its limit.
    forms::PumpFor([] { return false; }, 200);
  };
  ASSERT_TRUE(client.ExecuteMacro("hold", false));
  // The client counts as awaiting until all 71 executes are answered, so the last answer seen is
  // that of the last queued one, one of the 70 - 64 = 6 beyond the limit.
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Busy);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "execute queued"), 64);
}

// Tests of the programs run their long time-outs on a virtual clock; a link
// within one process still opens and gets its answers there.
TEST_F(ConversationTest, WorksUnderAVirtualClock) {
  rtl::VirtualTickSource clock;
  // Declared after the clock, so it is removed again before the clock it refers to is destroyed.
  rtl::ScopedTickSource installed(clock);
  ClientConversation client;
  Connect(client);
  ASSERT_TRUE(client.ExecuteMacro("virtual", true));
  EXPECT_TRUE(forms::PumpFor([&] { return !client.AwaitingAnswer(); }, 20'000));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Ack);
  EXPECT_EQ(log_.back(), "execute virtual");
}

TEST_F(ConversationTest, ServiceGoneEndsItsConversations) {
  auto service = std::make_unique<Service>("Short");
  auto topic = std::make_unique<ServerConversation>(*service, "T");
  ClientConversation client;
  bool closed = false;
  client.SetOnClose([&] { closed = true; });
  ASSERT_TRUE(client.SetLink("SHORT", "T"));
  ASSERT_TRUE(client.OpenLink());
  // The topic goes before the service it was constructed on. The client is not told directly; it
  // notices the end while pumping.
  topic.reset();
  service.reset();
  EXPECT_TRUE(forms::PumpFor([&] { return closed; }, kWaitMs));
}

// Handlers may end the very object whose event they handle.
TEST_F(ConversationTest, CloseHandlersMayDestroyTheirConversation) {
  auto topic = std::make_unique<ServerConversation>(service_, "Doomed");
  // This destroys the topic, together with the handler being run, while its own CloseAll is still
  // on the stack. CloseAll therefore must not touch its object once the handler has returned; the
  // client below puts the same demand on the code that delivers its close.
  topic->SetOnClose([&](ConversationId) { topic.reset(); });
  auto client = std::make_unique<ClientConversation>();
  client->SetOnClose([&] { client.reset(); });
  ASSERT_TRUE(client->SetLink("TESTSERV", "Doomed"));
  ASSERT_TRUE(client->OpenLink());
  // Waits until the server side holds the conversation; before that CloseAll would have nothing to
  // close and the handler would not run.
  ASSERT_TRUE(forms::PumpFor([&] { return topic->HasConversation(); }, kWaitMs));
  topic->CloseAll();
  EXPECT_FALSE(topic);
  EXPECT_TRUE(forms::PumpFor([&] { return !client; }, kWaitMs));
}

// --- Raw sockets that break the contract.

int RawConnect(const std::string& service) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = std::string(std::getenv("DALU_DDE_DIR")) + "/" + service;
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Pumps until the server has closed `fd`; answers whether it did, and what
// it sent before.
bool ServerCloses(int fd, std::string& received) {
  return forms::PumpFor(
      [&] {
        for (;;) {
          char chunk[256];
          // Must not block: the server is served by the pump in this same process, and a blocking
          // read would stop the pump it waits for.
          const ssize_t count = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
          // 0 is an orderly close and EAGAIN means nothing has arrived yet, so the pumping goes
          // on. Another error, such as a connection reset, also counts as closed.
          if (count <= 0) return count == 0 || errno != EAGAIN;
          received.append(chunk, static_cast<std::size_t>(count));
        }
      },
      kWaitMs);
}

// Writes the length as four bytes, highest first, without comparing it with rest, so a frame can
// claim a wrong size. The length includes the type byte: Frame(1, "\x7F") is 00 00 00 01 7F.
std::string Frame(std::uint32_t length, const std::string& rest) {
  return std::string{static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                     static_cast<char>(length >> 8), static_cast<char>(length)} +
         rest;
}

TEST_F(ConversationTest, MalformedFramesCloseTheConnectionAndNothingElse) {
  const std::string connect = EncodeMessage(MessageType::Connect, "Commands");
  // The oversized frame sends just one byte after its length, so the server has to refuse it from
  // the length alone instead of waiting for the remainder.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"length 0", Frame(0, "")},
      {"length beyond 1 MiB", Frame(kMaxMessageLength + 1, "\x10")},
      {"unknown type", Frame(1, "\x7F")},
      {"execute before connect", EncodeMessage(MessageType::Execute, "x")},
      {"answer from a client", connect + EncodeMessage(MessageType::Ack)},
      {"second connect", connect + connect},
      {"bad length after a good execute",
       connect + EncodeMessage(MessageType::Execute, "ok") + Frame(0, "")},
  };
  for (const auto& c : cases) {
    const int fd = RawConnect("TESTSERV");
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the whole test program.
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.bytes.size()));
    std::string received;
    EXPECT_TRUE(ServerCloses(fd, received)) << c.what;
    close(fd);
  }
  // An ordinary client afterwards shows that the broken connections did not take the service down
  // with them.
  ClientConversation client;
  Connect(client);
  ASSERT_TRUE(client.ExecuteMacro("still serving", true));
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Ack);
  // The valid execute ahead of the bad length was still delivered, and exactly once.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "execute ok"), 1);
}

TEST_F(ConversationTest, RefusedTopicAnswersRefusedThenCloses) {
  const int fd = RawConnect("TESTSERV");
  const std::string connect = EncodeMessage(MessageType::Connect, "Nothing");
  ASSERT_EQ(send(fd, connect.data(), connect.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(connect.size()));
  std::string received;
  EXPECT_TRUE(ServerCloses(fd, received));
  // Compares everything received, so the refusal has to be complete and the only message before
  // the close.
  EXPECT_EQ(received, EncodeMessage(MessageType::Refused));
  close(fd);
}

TEST_F(ConversationTest, ExecutesSentBeforeAClientCloseAreStillDelivered) {
  const int fd = RawConnect("TESTSERV");
  const std::string bytes = EncodeMessage(MessageType::Connect, "Commands") +
                            EncodeMessage(MessageType::Execute, "one") +
                            EncodeMessage(MessageType::Execute, "two");
  ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  // Closed before any pumping, so the connect, both executes and the end of the stream are all
  // waiting when the server first reads. It has to work through the messages before it acts on the
  // close.
  close(fd);
  ASSERT_TRUE(WaitForLog(4));
  EXPECT_EQ(log_, (std::vector<std::string>{"open 1", "execute one", "execute two", "close 1"}));
}

}  // namespace
}  // namespace dalu::dde
