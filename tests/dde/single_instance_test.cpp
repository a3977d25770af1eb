// One instance per program, between this process and the test peer.
#include "platform/dde/single_instance.h"

#include <gtest/gtest.h>

#include "platform/forms/message_pump.h"
#include "tests/dde/peer_process.h"

namespace dalu::dde {
namespace {

// The peers below spell out the service name APP-INSTANCE, so it has to change along with this.
constexpr const char* kProgram = "APP";

TEST(SingleInstance, ALaterStartAsksTheRunningOneToComeForwardAndIsNotFirst) {
  // The peer plays the running instance by offering the same service and topic by hand.
  test::PeerProcess first({"register APP-INSTANCE", "topic TApplication"});
  ASSERT_TRUE(first.WaitForReport("ok topic TApplication"));
  SingleInstance later(kProgram);
  EXPECT_FALSE(later.IsFirst());
  const auto asked = first.WaitForReport("execute TApplication");
  ASSERT_TRUE(asked);
  // Between the topic and the text stands a conversation id, which checking only the two ends
  // leaves open.
  EXPECT_TRUE(asked->ends_with(" Activate")) << *asked;
}

TEST(SingleInstance, TheFirstStartIsActivatedByEachLaterOne) {
  SingleInstance instance(kProgram);
  ASSERT_TRUE(instance.IsFirst());
  int activations = 0;
  instance.SetOnActivate([&] { ++activations; });
  for (int start = 1; start <= 2; ++start) {
    // Each peer is killed at the end of its round, so the second activation comes over a new
    // connection.
    test::PeerProcess later({"link APP-INSTANCE TApplication", "open", "execute Activate"});
    EXPECT_TRUE(forms::PumpFor([&] { return activations == start; }, 10'000));
  }
  EXPECT_EQ(activations, 2);
}

TEST(SingleInstance, AnInstanceThatDiedLeavesNoObstacle) {
  {
    test::PeerProcess crashed({"register APP-INSTANCE", "topic TApplication"});
    ASSERT_TRUE(crashed.WaitForReport("ok topic TApplication"));
    crashed.Kill();
  }
  SingleInstance instance(kProgram);
  EXPECT_TRUE(instance.IsFirst());
}

TEST(SingleInstance, OtherProgramsDoNotCount) {
  // The topic is the same; only the service name sets the other program apart.
  test::PeerProcess other({"register OTHER-INSTANCE", "topic TApplication"});
  ASSERT_TRUE(other.WaitForReport("ok topic TApplication"));
  SingleInstance instance(kProgram);
  EXPECT_TRUE(instance.IsFirst());
}

}  // namespace
}  // namespace dalu::dde
