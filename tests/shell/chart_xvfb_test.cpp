// The chart on a real X display of the test's own: the on-screen test runs
// as a client of it and saves the screen before and after a drag.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <filesystem>

#include "platform/forms/message_pump.h"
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
  QProcess client;
  client.setProcessEnvironment(display.Environment());
  client.setProcessChannelMode(QProcess::ForwardedChannels);
  client.start(DALU_CHART_SCREEN_TEST, {"--gtest_brief=1"});
  ASSERT_TRUE(client.waitForStarted(10000));
  const bool ended =
      forms::PumpFor([&client] { return client.state() == QProcess::NotRunning; }, 60000);
  if (!ended) {
    client.kill();
    client.waitForFinished(10000);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_EQ(QImage(QString::fromStdString(before.string())).size(), QSize(800, 500));
  EXPECT_EQ(QImage(QString::fromStdString(after.string())).size(), QSize(800, 500));
}

}  // namespace
}  // namespace dalu::shell
