/*
 * Runs the GoogleTest cases inside a TestEnvironment that outlives them.
 */
#include <gmock/gmock.h>

#include "tests/support/test_env.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  dalu::test::TestEnvironment environment;
  return RUN_ALL_TESTS();
}
