// The chart on a real X display of the test's own: the on-screen test runs
// as a client of it and saves the screen before and after a drag.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "tests/support/screenshot.h"
#include "tests/support/xvfb_display.h"

namespace dalu::shell {
namespace {

TEST(ChartOnScreen, FourTracesBeforeAndAfterADragUnderXvfb) {
  const std::filesystem::path before = test::ScreenshotDir() / "chart_xvfb_before.png";
  const std::filesystem::path after = test::ScreenshotDir() / "chart_xvfb_after.png";
  std::filesystem::remove(before);
  std::filesystem::remove(after);

  test::XvfbDisplay display;
  ASSERT_TRUE(display.Start(1024, 768));
  EXPECT_EQ(display.RunClient(DALU_CHART_SCREEN_TEST, {"--gtest_brief=1"}, 60000), 0);
  EXPECT_EQ(QImage(QString::fromStdString(before.string())).size(), QSize(800, 500));
  EXPECT_EQ(QImage(QString::fromStdString(after.string())).size(), QSize(800, 500));
}

}  // namespace
}  // namespace dalu::shell
