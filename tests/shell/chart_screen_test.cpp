// The chart on a real X display: what the screen shows before and after a
// drag, with the pointer put back by the window system. Run as a client of
// the Xvfb display that chart_xvfb_test starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "platform/rtl/float_format.h"
#include "shell/diagram.h"
#include "shell/graph_control.h"
#include "tests/shell/chart_fixture.h"
#include "tests/support/screenshot.h"

namespace dalu::shell {
namespace {

// What the screen shows of the window once it has painted, saved as
// build/screenshots/<name>.png.
QImage SaveScreenOf(const QWidget& window, const std::string& name) {
  QTest::qWait(300);
  const QPoint topLeft = window.mapToGlobal(QPoint(0, 0));
  const QImage picture =
      window.screen()
          ->grabWindow(0, topLeft.x(), topLeft.y(), window.width(), window.height())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
  const std::filesystem::path dir = dalu::test::ScreenshotDir();
  std::filesystem::create_directories(dir);
  picture.save(QString::fromStdString((dir / (name + ".png")).string()), "PNG");
  return picture;
}

// The pointer goes there first: the drag asks the window system where it is.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint screen, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QCursor::setPos(screen);
  test::SendMouse(widget, type, screen, button, buttons);
}

TEST(ChartOnScreen, FourTracesBeforeAndAfterADrag) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  test::TChartPanel panel({800, 500});
  TGraphControl& chart = panel.Chart();
  panel.move(40, 40);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  test::TDemoTraces traces;
  traces.ShowOn(chart);

  const QImage before = SaveScreenOf(panel, "chart_xvfb_before");
  for (std::uint32_t color : {test::kRed, test::kBlue, test::kGreen})
    EXPECT_GT(test::CountInside(before, chart, color), 100) << std::hex << color;

  // Two divisions right and one up, in two moves.
  TDiagram* diagram = chart.Diagram();
  const QPoint dragPoint = diagram->mapToGlobal(diagram->rect().center());
  const double originX = chart.OriginX();
  const double originY1 = chart.OriginY1();
  SendMouse(diagram, QEvent::MouseButtonPress, dragPoint, Qt::LeftButton, Qt::LeftButton);
  SendMouse(diagram, QEvent::MouseMove, dragPoint + QPoint(50, -20), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(QCursor::pos(), dragPoint);
  SendMouse(diagram, QEvent::MouseMove, dragPoint + QPoint(50, -20), Qt::NoButton, Qt::LeftButton);
  SendMouse(diagram, QEvent::MouseButtonRelease, dragPoint, Qt::LeftButton, Qt::NoButton);
  EXPECT_DOUBLE_EQ(chart.OriginX(), originX - 2 * chart.DivValueX());
  EXPECT_DOUBLE_EQ(chart.OriginY1(), originY1 - chart.DivValueY1());

  const QImage after = SaveScreenOf(panel, "chart_xvfb_after");
  EXPECT_NE(before, after);
  EXPECT_EQ(chart.Labels(TAxis::X).Labels().front()->text().toStdString(),
            rtl::FormatFloat("0.00", originX - 2 * chart.DivValueX()));
}

}  // namespace
}  // namespace dalu::shell
