/*
 * Runs bodies that throw through Guarded, once from a timer and otherwise directly, while the
 * fixture's error handler records each message, so that a test can compare what was shown and
 * whether the body ran through.
 */
#include "platform/forms/exception_barrier.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "platform/forms/message_pump.h"
#include "platform/rtl/exception.h"

namespace dalu::forms {
namespace {

class ExceptionBarrier : public testing::Test {
protected:
  void SetUp() override {
    previous_ = SetErrorHandler([this](const std::string& message) { shown_.push_back(message); });
  }
  // The recording lambda holds this fixture's address, so it has to be replaced before the fixture
  // is destroyed.
  void TearDown() override { SetErrorHandler(previous_); }

  std::vector<std::string> shown_;
  ErrorHandler previous_;
};

TEST_F(ExceptionBarrier, ErrorInATimerIsShownAndTheLoopGoesOn) {
  bool after = false;
  QTimer::singleShot(0, [] { Guarded([] { throw rtl::Exception("Device interface not open"); }); });
  // Fires after the throwing timer, so it shows that the loop outlived the error.
  QTimer::singleShot(10, [&] { after = true; });
  EXPECT_TRUE(PumpFor([&] { return after; }, 10'000));
  EXPECT_EQ(shown_, std::vector<std::string>{"Device interface not open"});
}

TEST_F(ExceptionBarrier, AnswersWhetherTheBodyRanThrough) {
  EXPECT_TRUE(Guarded([] {}));
  // An int carries no message, so the handler gets a fixed text instead.
  EXPECT_FALSE(Guarded([] { throw 42; }));
  EXPECT_EQ(shown_, std::vector<std::string>{"Unknown error"});
}

TEST_F(ExceptionBarrier, AHandlerThatThrowsDoesNotEscape) {
  SetErrorHandler([](const std::string&) { throw std::runtime_error("again"); });
  EXPECT_FALSE(Guarded([] { throw rtl::Exception("first"); }));
}

}  // namespace
}  // namespace dalu::forms
