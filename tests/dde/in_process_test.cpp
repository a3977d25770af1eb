/*
 * Runs a service and a client conversation in one process, so a single event loop has to carry the
 * execute to the handler and its acknowledgement back.
 */
#include <gtest/gtest.h>

#include "platform/dde/client.h"
#include "platform/dde/server.h"
#include "platform/forms/message_pump.h"

namespace dalu::dde {
namespace {

TEST(DdeInProcess, ExecuteIsAcknowledged) {
  Service service("Tester");
  ServerConversation topic(service, "ANNOUNCE");
  std::vector<std::string> received;
  topic.SetOnExecuteMacro([&](ConversationId, const std::string& text) { received.push_back(text); });
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("tester", "announce"));
  ASSERT_TRUE(client.OpenLink()) << client.LastError();
  EXPECT_TRUE(client.ExecuteMacro("hello\r\nworld", true));
  // Refused while the first execute awaits its answer; the single entry in received shows that
  // this text is not delivered later either.
  EXPECT_FALSE(client.ExecuteMacro("again", true));
  EXPECT_TRUE(forms::PumpFor([&] { return !client.AwaitingAnswer(); }, 5000));
  EXPECT_EQ(client.LastAnswer(), ExecuteAnswer::Ack);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], "hello\r\nworld");
}

}  // namespace
}  // namespace dalu::dde
