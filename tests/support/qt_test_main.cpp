#include <gmock/gmock.h>

#include <QApplication>

#include "tests/support/test_env.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  dalu::test::TestEnvironment environment;
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
