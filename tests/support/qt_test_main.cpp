#include <gmock/gmock.h>

#include <QApplication>

#include "platform/forms/scripted_prompts.h"
#include "tests/support/test_env.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  dalu::test::TestEnvironment environment;
  QApplication application(argc, argv);
  // A box or file dialog that a test did not answer fails that test.
  dalu::forms::SetUnexpectedPromptHandler(
      [](const std::string& what) { ADD_FAILURE() << "unexpected prompt: " << what; });
  return RUN_ALL_TESTS();
}
