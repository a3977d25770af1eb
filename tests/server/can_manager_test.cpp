/*
 * Drives TCanManager against a scripted card that records calls and sent frames, hands out queued
 * frames and fails at a chosen step. The manager gets a binder that looks at a flag of the
 * fixture, so a test can take the library away and bring it back between two calls of Init. Until
 * Init has succeeded, Poll and Send do nothing and return false; afterwards each Poll takes one
 * frame and passes it to the handlers whose filter matches. The card is a single object shared by
 * the tests, so its state is reset before each one.
 */
#include "server/can_manager.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"
#include "tests/server/scripted_card.h"

namespace dalu::server {
namespace {

using test::ScriptedBinder;
using test::ScriptedCard;

class CanManagerTest : public testing::Test {
protected:
  void SetUp() override { ScriptedCard::Instance().Reset(); }

  TCanManager MakeManager() {
    auto binder = std::make_unique<ScriptedBinder>(&available_);
    // The pointer is taken before the binder moves into the manager, which owns it from then on.
    // It is valid as long as that manager lives, and the next MakeManager replaces it.
    binder_ = binder.get();
    return TCanManager(std::move(binder));
  }

  // Success gives an empty text, so a test that expects an error also fails when Init raises
  // nothing.
  static std::string InitError(TCanManager& manager) {
    try {
      manager.Init(TCanInitParams{});
    } catch (const rtl::Exception& error) {
      return error.what();
    }
    return "";
  }

  ScriptedCard& card_ = ScriptedCard::Instance();
  bool available_ = true;
  ScriptedBinder* binder_ = nullptr;
};

TEST_F(CanManagerTest, InitialisesTheCardInItsOrderWithTheDefaults) {
  TCanManager manager = MakeManager();
  manager.Init(TCanInitParams{});
  EXPECT_TRUE(manager.Ready());
  // The whole list is compared, so order, arguments and number of calls are all fixed: each
  // setting goes to the first chip and then to the second, and the start comes last.
  EXPECT_EQ(card_.calls, (std::vector<std::string>{
                             "INIPC_initialize_board(1)", "CANPC_reset_board", "CANPC_reset_chip",
                             "CANPC_initialize_chip(1,1,8,7,0)", "CANPC_initialize_chip2(1,1,8,7,0)",
                             "CANPC_set_acceptance(0,0,0,0)", "CANPC_set_acceptance2(0,0,0,0)",
                             "CANPC_set_mode(0,0)", "CANPC_set_mode2(0,0)",
                             "CANPC_set_output_control(0)", "CANPC_set_output_control2(0)",
                             "CANPC_start_chip"}));
  EXPECT_EQ(InitError(manager), "CanManager already initialized");
}

TEST_F(CanManagerTest, AFailingStepNamesItselfAndTheNextInitTriesEverythingAgain) {
  const std::vector<std::string> steps = {
      "INIPC_initialize_board", "CANPC_reset_board",       "CANPC_reset_chip",
      "CANPC_initialize_chip",  "CANPC_initialize_chip2",  "CANPC_set_acceptance",
      "CANPC_set_acceptance2",  "CANPC_set_mode",          "CANPC_set_mode2",
      "CANPC_set_output_control", "CANPC_set_output_control2", "CANPC_start_chip"};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i]);
    // SetUp runs once for the whole test, so each pass must clear the card itself.
    card_.Reset();
    TCanManager manager = MakeManager();
    card_.FailAt(steps[i], -7);
    EXPECT_EQ(InitError(manager), steps[i] + ": -7");
    EXPECT_FALSE(manager.Ready());
    // The failing call is recorded too: a failure at index 3, CANPC_initialize_chip, leaves 4
    // calls.
    EXPECT_EQ(card_.calls.size(), i + 1) << "stops at the failing step";
    card_.FailAt("", 0);
    // Without this the calls of the failed attempt would be added to the 12 of the complete one.
    card_.calls.clear();
    manager.Init(TCanInitParams{});
    EXPECT_TRUE(manager.Ready());
    EXPECT_EQ(card_.calls.size(), steps.size());
    EXPECT_EQ(binder_->loads, 1) << "the library stays bound";
  }
}

TEST_F(CanManagerTest, MissingLibraryIsTriedAgainAtTheNextInit) {
  TCanManager manager = MakeManager();
  // The binder holds a pointer to this flag, so the change counts although the manager already
  // exists.
  available_ = false;
  EXPECT_EQ(InitError(manager), "Cannot load CAN_AC2.DLL");
  EXPECT_EQ(InitError(manager), "Cannot load CAN_AC2.DLL");
  EXPECT_EQ(binder_->loads, 2);
  available_ = true;
  manager.Init(TCanInitParams{});
  EXPECT_TRUE(manager.Ready());
}

TEST_F(CanManagerTest, NotReadyManagerNeitherPollsNorSends) {
  TCanManager manager = MakeManager();
  const std::uint8_t byte = 1;
  EXPECT_FALSE(manager.Send(1, 0x406, {&byte, 1}));
  // A frame is waiting, so the false from Poll cannot come from an empty queue.
  card_.Queue(1, 0x606, {0x10});
  EXPECT_FALSE(manager.Poll());
  EXPECT_TRUE(card_.sent.empty());
}

TEST_F(CanManagerTest, DeliversToMatchingFiltersInOrderAndTraces) {
  TCanManager manager = MakeManager();
  std::vector<std::string> trace;
  manager.SetTrace([&](const std::string& line) { trace.push_back(line); });
  manager.Init(TCanInitParams{});
  std::vector<std::string> delivered;
  // A frame matches when its identifier, masked, equals the filter: 62E & 607 = 606, so this
  // handler takes 62E as well as 606. The next one compares all eleven bits and takes 62E alone.
  EXPECT_EQ(manager.AddHandler(1, 0x606, 0x607, [&](std::uint32_t id, const std::uint8_t* data,
                                                    std::uint8_t length) {
    delivered.push_back("a:" + std::to_string(id) + ":" + std::to_string(data[0]) + ":" +
                        std::to_string(length));
  }), 1);
  EXPECT_EQ(manager.AddHandler(1, 0x62E, 0x7FF, [&](std::uint32_t, const std::uint8_t*, std::uint8_t) {
    delivered.push_back("b");
  }), 2);
  // Handler numbers are counted for each controller, so this one is 1 again; a controller that
  // does not exist gives -1.
  EXPECT_EQ(manager.AddHandler(2, 0x606, 0x607, [&](std::uint32_t, const std::uint8_t*, std::uint8_t) {
    delivered.push_back("other controller");
  }), 1);
  EXPECT_EQ(manager.AddHandler(3, 0, 0, nullptr), -1);

  card_.Queue(1, 0x62E, {0x10, 0x00, 0xCD, 0xAB});
  EXPECT_TRUE(manager.Poll());
  // Both filters match and the handlers run in the order they were added. 1582 is 62E in decimal
  // and 16 is the first byte, 10.
  EXPECT_EQ(delivered, (std::vector<std::string>{"a:1582:16:4", "b"}));
  EXPECT_EQ(trace.back(), "Incoming_Can_Event(1): Ident=62E; Data=10,00,CD,AB");

  delivered.clear();
  // None of these three reaches a handler: 405 & 607 is 405 and not 606, controller 3 has no
  // handlers, and the last is held back although its identifier fits the first filter.
  card_.Queue(1, 0x405, {0x01});
  card_.Queue(3, 0x606, {0x01});
  card_.Queue(1, 0x606, {0x01}, 2);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(manager.Poll()) << "activity, delivered or not";
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(manager.Poll());

  const std::uint8_t data[] = {0x21};
  EXPECT_TRUE(manager.Send(2, 0x40E, data));
  EXPECT_EQ(card_.sent.back(), (test::SentFrame{2, 0x40E, {0x21}}));
  EXPECT_EQ(trace.back(), "Outgoing_Can_Event(2): Ident=40E; Data=21");
}

TEST_F(CanManagerTest, PollNeverRunsInsideItselfAndRemovedFiltersGetNothing) {
  TCanManager manager = MakeManager();
  manager.Init(TCanInitParams{});
  int calls = 0;
  // It starts as true, so the false checked below must come from the nested call.
  bool innerPoll = true;
  const std::int16_t number = manager.AddHandler(1, 0x606, 0x607,
                                                 [&](std::uint32_t, const std::uint8_t*, std::uint8_t) {
                                                   ++calls;
                                                   innerPoll = manager.Poll();
                                                 });
  // Two frames are queued, so the second is still waiting when the handler polls; the nested Poll
  // returns false because it is nested, not for lack of frames.
  card_.Queue(1, 0x606, {1});
  card_.Queue(1, 0x606, {2});
  EXPECT_TRUE(manager.Poll());
  EXPECT_FALSE(innerPoll);
  manager.RemoveHandler(1, number);
  // The second frame is still taken from the queue, hence true, but the count stays at 1.
  EXPECT_TRUE(manager.Poll());
  EXPECT_EQ(calls, 1);
}

TEST(CanBytes, LittleEndianHelpersAndHexList) {
  std::uint8_t buffer[8] = {};
  // Three bytes from index 1, lowest first: 20ABCD is stored as CD, AB, 20.
  PutBytesLE(0x20ABCD, buffer, 1, 3);
  EXPECT_EQ(BytesToHexList(buffer), "00,CD,AB,20,00,00,00,00");
  EXPECT_EQ(GetBytesLE(std::span<const std::uint8_t, 8>(buffer), 1, 3), 0x20ABCDu);
  EXPECT_EQ(GetBytesLE(std::span<const std::uint8_t, 8>(buffer), 2, 2), 0x20ABu);
  // Four bytes from index 7 would run to index 10; byte 7, the last one in the buffer, is 0.
  EXPECT_EQ(GetBytesLE(std::span<const std::uint8_t, 8>(buffer), 7, 4), 0u) << "stays inside the 8 bytes";
  EXPECT_EQ(BytesToHexList({}), "");
}

}  // namespace
}  // namespace dalu::server
