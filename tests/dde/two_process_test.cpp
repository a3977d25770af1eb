// The layer between this process and the test peer in another one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/dde/client.h"
#include "platform/dde/dde_error.h"
#include "platform/dde/server.h"
#include "platform/dde/wire.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"
#include "tests/dde/peer_process.h"
#include "tests/dde/peer_text.h"
#include "tests/support/test_env.h"

namespace dalu::dde {
namespace {

constexpr std::int64_t kWaitMs = 10'000;

// The peer offering service PEER with topic ANNOUNCE.
std::unique_ptr<test::PeerProcess> PeerService() {
  auto peer = std::make_unique<test::PeerProcess>(
      std::vector<std::string>{"register peer", "topic ANNOUNCE"});
  EXPECT_TRUE(peer->WaitForReport("ok topic ANNOUNCE")) << "the peer did not come up";
  return peer;
}

bool WaitForAnswer(ClientConversation& client) {
  return forms::PumpFor([&] { return !client.AwaitingAnswer(); }, kWaitMs);
}

TEST(TwoProcesses, ConnectToAMissingTopicIsRefused) {
  auto peer = PeerService();
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("PEER", "SRVPORT1"));
  EXPECT_FALSE(client.OpenLink());
  EXPECT_NE(client.LastError().find("no topic"), std::string::npos) << client.LastError();
  ASSERT_TRUE(client.SetLink("PEER", "announce"));
  EXPECT_TRUE(client.OpenLink()) << client.LastError();
}

TEST(TwoProcesses, ExecuteIsAcknowledgedWithItsBytesUnchanged) {
  auto peer = PeerService();
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("PEER", "ANNOUNCE"));
  ASSERT_TRUE(client.OpenLink()) << client.LastError();
  // A lone CR, CR LF pairs and two bytes outside printable ASCII, so a conversion of line ends or
  // encoding on the way would show.
  const std::string text = "CORDALU\rCLIENTPORT\r\n\r\n\xB5\x7F";
  ASSERT_TRUE(client.ExecuteMacro(text, true));
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Ack);
  const auto report = peer->WaitForReport("execute ANNOUNCE");
  ASSERT_TRUE(report);
  // The report reads like "execute ANNOUNCE 1 TEXT". The first two words fill positions 0 to 15
  // and a space follows at 16, so the search from 17 starts at the id and finds the space after
  // it; with id 1 the text begins at 19.
  EXPECT_EQ(test::UnescapeText(report->substr(report->find(' ', 17) + 1)), text);
}

TEST(TwoProcesses, OverlappingExecuteIsRefusedUntilTheAcknowledgement) {
  auto peer = PeerService();
  // The peer's handler reports the text first and then pumps for a second before it returns, so
  // the third execute below still meets an unanswered first one.
  ASSERT_EQ(peer->Run("answer-delay 1000"), "ok answer-delay");
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("PEER", "ANNOUNCE"));
  ASSERT_TRUE(client.OpenLink()) << client.LastError();
  ASSERT_TRUE(client.ExecuteMacro("first", true));
  EXPECT_FALSE(client.ExecuteMacro("second", true));
  ASSERT_TRUE(peer->WaitForReport("execute ANNOUNCE"));
  EXPECT_FALSE(client.ExecuteMacro("third", true)) << "refused while the peer's handler runs";
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Ack);
  EXPECT_TRUE(client.ExecuteMacro("fourth", true));
}

TEST(TwoProcesses, FailedExecuteIsAnsweredNack) {
  auto peer = PeerService();
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("PEER", "ANNOUNCE"));
  ASSERT_TRUE(client.OpenLink()) << client.LastError();
  // Run returns after the peer's own answer, so the setting is in force before the execute is
  // sent; the peer's handler then throws.
  ASSERT_EQ(peer->Run("fail-executes on"), "ok fail-executes");
  ASSERT_TRUE(client.ExecuteMacro("x", true));
  ASSERT_TRUE(WaitForAnswer(client));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Nack);
}

TEST(TwoProcesses, KilledServerProcessClosesTheClientsConversation) {
  auto peer = PeerService();
  ClientConversation client;
  bool closed = false;
  client.SetOnClose([&] { closed = true; });
  ASSERT_TRUE(client.SetLink("PEER", "ANNOUNCE"));
  ASSERT_TRUE(client.OpenLink()) << client.LastError();
  // A killed process sends no closing message, so the client has to notice the end of the
  // connection itself.
  peer->Kill();
  EXPECT_TRUE(forms::PumpFor([&] { return closed; }, kWaitMs));
  EXPECT_FALSE(client.IsOpen());
}

TEST(TwoProcesses, ServiceOfAKilledProcessIsRegisteredAgain) {
  auto peer = PeerService();
  peer->Kill();
  // Proves that the killed peer left its socket file, so the registration below has to replace it
  // instead of finding a free name.
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(std::getenv("DALU_DDE_DIR")) / "PEER"));
  Service again("Peer");
  ServerConversation topic(again, "ANNOUNCE");
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("PEER", "ANNOUNCE"));
  EXPECT_TRUE(client.OpenLink()) << client.LastError();
}

TEST(TwoProcesses, LiveServiceOfAnotherProcessIsNotTakenOver) {
  auto peer = PeerService();
  EXPECT_THROW(Service("PEER"), DdeError);
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("PEER", "ANNOUNCE"));
  EXPECT_TRUE(client.OpenLink()) << client.LastError();
}

TEST(TwoProcesses, KilledClientProcessClosesTheServersConversation) {
  Service service("HOST");
  ServerConversation topic(service, "CLIENTPORT");
  std::vector<std::string> events;
  topic.SetOnOpen([&](ConversationId) { events.push_back("open"); });
  topic.SetOnClose([&](ConversationId) { events.push_back("close"); });
  topic.SetOnExecuteMacro([&](ConversationId, const std::string& text) { events.push_back(text); });
  test::PeerProcess peer({"link HOST CLIENTPORT", "open", "execute SRVPORT1"});
  ASSERT_TRUE(peer.WaitForReport("ok execute sent"));
  // The peer's report only says that the text was sent. Both events must arrive before the kill,
  // or the sequence checked below could be cut short.
  ASSERT_TRUE(forms::PumpFor([&] { return events.size() == 2; }, kWaitMs));
  peer.Kill();
  ASSERT_TRUE(forms::PumpFor([&] { return events.size() == 3; }, kWaitMs));
  EXPECT_EQ(events, (std::vector<std::string>{"open", "SRVPORT1", "close"}));
  EXPECT_TRUE(topic.Conversations().empty());
}

TEST(TwoProcesses, ServerCloseReachesTheClientProcess) {
  Service service("HOST");
  ServerConversation topic(service, "CLIENTPORT");
  test::PeerProcess peer({"link HOST CLIENTPORT", "open"});
  ASSERT_TRUE(peer.WaitForReport("ok open"));
  // The peer's report shows its own side only; CloseAll needs the conversation to exist on this
  // side.
  ASSERT_TRUE(forms::PumpFor([&] { return topic.HasConversation(); }, kWaitMs));
  topic.CloseAll();
  EXPECT_TRUE(peer.WaitForReport("link-close"));
  EXPECT_EQ(peer.Run("execute late"), "error execute refused");
}

// The program named as the one to start registers its service only after
// 700 ms; the connect starts it and waits for it.
TEST(TwoProcesses, ConnectStartsAProgramThatRegistersLate) {
  const auto pidFile = test::TestRoot() / "late.pid";
  // The started peer gets this through its environment and splits it at each semicolon. The pid
  // file comes first so that the test can end the process, and the lifetime ends it after 30
  // seconds should that not happen.
  const std::string script =
      "pidfile " + pidFile.string() + ";lifetime 30000;sleep 700;register LATE;topic ANNOUNCE";
  setenv("DDE_PEER_SCRIPT", script.c_str(), 1);
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("LATE", "ANNOUNCE"));
  EXPECT_FALSE(client.OpenLink()) << "no program named: nothing starts";
  client.SetProgramToStart("DDE_PEER");
  const std::int64_t start = rtl::TickNow();
  const bool opened = client.OpenLink();
  const std::int64_t elapsed = rtl::TickNow() - start;
  const std::string pid = std::filesystem::exists(pidFile) ? test::ReadFile(pidFile) : "";
  // Done before the next ASSERT, which on failure would leave the test with the peer still
  // running.
  if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
  ASSERT_TRUE(opened) << client.LastError();
  EXPECT_GE(elapsed, 700);
  EXPECT_FALSE(pid.empty());
}

TEST(TwoProcesses, ProgramThatNeverRegistersIsGivenUpAfterFiveSeconds) {
  const auto pidFile = test::TestRoot() / "silent.pid";
  const std::string script = "pidfile " + pidFile.string() + ";lifetime 30000";
  setenv("DDE_PEER_SCRIPT", script.c_str(), 1);
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("SILENT", "ANNOUNCE"));
  client.SetProgramToStart("dde_peer");
  const std::int64_t start = rtl::TickNow();
  EXPECT_FALSE(client.OpenLink());
  const std::int64_t elapsed = rtl::TickNow() - start;
  // OpenLink has given up, yet the peer may still be starting; the wait gives its pid file time to
  // appear so that it can be killed.
  forms::PumpFor([&] { return std::filesystem::exists(pidFile); }, kWaitMs);
  if (std::filesystem::exists(pidFile)) kill(std::stoi(test::ReadFile(pidFile)), SIGKILL);
  EXPECT_GE(elapsed, 5000);
  EXPECT_LT(elapsed, 5000 + kWaitMs);
}

TEST(TwoProcesses, ProgramToStartMustBeAPlainName) {
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("NOBODY", "ANNOUNCE"));
  for (const char* program : {"../bin/dde_peer", "/bin/sh", "dde_peer.sh", "nosuchprogram"}) {
    client.SetProgramToStart(program);
    EXPECT_FALSE(client.OpenLink()) << program;
    EXPECT_FALSE(client.LastError().empty());
  }
}

// A process of another user reaches the socket (the test opens the way for
// it) and is turned away by the server's peer check.
TEST(TwoProcesses, ConnectionOfAnotherUserIsClosed) {
  if (geteuid() != 0) GTEST_SKIP() << "running a process as another user needs root";
  Service service("GUARDED");
  ServerConversation topic(service, "ANNOUNCE");
  bool opened = false;
  topic.SetOnOpen([&](ConversationId) { opened = true; });
  const std::string dir = std::getenv("DALU_DDE_DIR");
  const std::string socketPath = dir + "/GUARDED";
  // Opened only after the service is registered, since registering refuses a directory that others
  // can enter. 0711 lets the other user pass through without listing, and connecting needs write
  // permission on the socket file.
  ASSERT_EQ(chmod(test::TestRoot().c_str(), 0711), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
  ASSERT_EQ(chmod(socketPath.c_str(), 0777), 0);

  // The child leaves through _exit, so exit handlers and buffered output copied from the parent do
  // not run twice. It changes its group before its user, since afterwards it would lack the right
  // to.
  const pid_t child = fork();
  if (child == 0) {
    // The other user's client, speaking the wire contract; exit code 0 when
    // the server closed without answering CONNECTED.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(3);
    const std::string connect = EncodeMessage(MessageType::Connect, "ANNOUNCE");
    // Without MSG_NOSIGNAL a server that has already closed could end the child by SIGPIPE instead
    // of an exit code.
    send(fd, connect.data(), connect.size(), MSG_NOSIGNAL);
    char answer[16];
    const ssize_t count = recv(fd, answer, sizeof answer, 0);
    // 0 is an orderly close and a negative count a failed read, such as a reset; in both cases no
    // answer came. Code 4 means the server replied.
    _exit(count <= 0 ? 0 : 4);
  }
  // Stays -1 if the child outlives the deadline; its low seven bits are then not zero, so
  // WIFEXITED is false and the test fails.
  int status = -1;
  const std::int64_t deadline = rtl::TickNow() + kWaitMs;
  // The server lives in this process, so a blocking waitpid would stop the event loop that has to
  // turn the child away.
  while (waitpid(child, &status, WNOHANG) != child && rtl::TickNow() < deadline) {
    forms::PumpFor([] { return false; }, 10);
  }
  chmod(dir.c_str(), 0700);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Gives an open event that is still on its way time to arrive before the check.
  forms::PumpFor([] { return false; }, 50);
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace dalu::dde
