/*
 * Drives the CAN front without a bus: Ask feeds one request to the controller and returns the
 * replies that its sender callback recorded. Each test gets a fresh model, and the tests check
 * both the reply bytes and the state left in the model.
 */
#include "tests/sim/can/can_front.h"

#include <gtest/gtest.h>

namespace dalu::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Replies = std::vector<Bytes>;

class CanFrontTest : public testing::Test {
protected:
  CanFrontTest()
      : node_(model_, [this](std::vector<std::uint8_t> data, int delayMs) {
          // The delay is recorded rather than waited for, so a delayed erase status is available
          // as soon as Receive returns.
          replies_.push_back(data);
          delays_.push_back(delayMs);
        }) {}

  std::vector<Bytes> Ask(const Bytes& request) {
    replies_.clear();
    delays_.clear();
    node_.Receive(request);
    return replies_;
  }

  // Declared before node_, which keeps a reference to it and so must be built later and destroyed
  // earlier.
  ControllerModel model_;
  CanController node_;
  std::vector<Bytes> replies_;
  std::vector<int> delays_;
};

TEST_F(CanFrontTest, ReadWriteAndProgramState) {
  // Addresses and values travel low byte first: this stores 0xABCD at 0x1234.
  EXPECT_EQ(Ask({0x11, 0x34, 0x12, 0x00, 0xCD, 0xAB}), Replies({{0x11, 0}}));
  EXPECT_EQ(Ask({0x10, 0x34, 0x12, 0x00}), Replies({{0x10, 0, 0xCD, 0xAB}}));
  EXPECT_EQ(Ask({0x20, 0x00, 0x00, 0x04}), Replies({{0x20, 0}}));
  EXPECT_FALSE(model_.Stopped());
  EXPECT_EQ(Ask({0x21}), Replies({{0x21, 0}}));
  EXPECT_TRUE(model_.Stopped());
  EXPECT_TRUE(Ask({0x10, 0x34}).empty()) << "a request too short gets no reply";
}

TEST_F(CanFrontTest, EraseAnswersErasingAndThenItsStatusLater) {
  model_.PokeWord(ControllerModel::kFlashBase, 0x1234);
  EXPECT_EQ(Ask({0x23, 0x00, 0x00, 0x08}), (Replies({{0x23, 1}, {0x23, 0}})));
  EXPECT_EQ(delays_[0], 0);
  EXPECT_GT(delays_[1], 0);
  EXPECT_EQ(model_.ReadWord(ControllerModel::kFlashBase), 0xFFFF);
  model_.ProtectSector(0, true);
  EXPECT_EQ(Ask({0x23, 0x00, 0x00, 0x08}).back(), (Bytes{0x23, 0x11}));
}

TEST_F(CanFrontTest, StreamWritesBlocksIntoFlash) {
  EXPECT_EQ(Ask({0x32, 1, 0x00, 0x00, 0x08}), Replies({{0x32, 0, CanController::kBlockLength}}));
  // Six bytes fill the words at 0x80000, 0x80002 and 0x80004, so the closing frame's 07 08 lands
  // at 0x80006.
  EXPECT_TRUE(Ask({0x32, 2, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}).empty());
  EXPECT_EQ(Ask({0x32, 4, 0x07, 0x08}), Replies({{0x32, 0}}));
  EXPECT_EQ(model_.ReadWord(0x80000), 0x0201);
  EXPECT_EQ(model_.ReadWord(0x80006), 0x0807);
  EXPECT_EQ(Ask({0x32, 1, 0x00, 0x00, 0x08}).size(), 1u);
  // The word at 0x80000 already holds 0x0201, so programming it again is refused.
  EXPECT_EQ(Ask({0x32, 4, 0xAA, 0xBB}), Replies({{0x32, 0x13}})) << "not erased";
}

TEST_F(CanFrontTest, MoreDataThanTheBlockHoldsIsABufferProblem) {
  node_.SetBlockLength(4);
  // Address 0x1000 is in RAM, so the status can come from the block length alone and not from
  // flash rules.
  Ask({0x32, 1, 0x00, 0x10, 0x00});
  EXPECT_EQ(Ask({0x32, 3, 1, 2, 3, 4, 5, 6}), Replies({{0x32, 0x15}}));
}

TEST_F(CanFrontTest, FaultsCountDown) {
  node_.Faults().silent = 1;
  EXPECT_TRUE(Ask({0x21}).empty());
  // The second request is answered because the first one used up the fault.
  EXPECT_EQ(Ask({0x21}).size(), 1u);
  node_.Faults().wrongCode = 1;
  EXPECT_NE(Ask({0x21})[0][0], 0x21);
  node_.Faults().shortReply = 1;
  EXPECT_EQ(Ask({0x10, 0, 0, 0}), Replies({{0x10}}));
  node_.Faults().badStatus = 1;
  EXPECT_EQ(Ask({0x32, 1, 0, 0, 0})[0][1], 0x10);
  EXPECT_EQ(Ask({0x25}), Replies({{0x22, 0}}));
}

}  // namespace
}  // namespace dalu::sim
