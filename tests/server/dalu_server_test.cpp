/*
 * Runs a whole TDaluServer and its window inside the test process. Nothing moves by itself here:
 * the server makes its passes only while a test pumps messages, so the tests pump until a
 * condition holds or a time limit ends the wait. Clients talk to the server from the same thread
 * through ServerClient. The tests go from the first pass, after which IdleState is 1, to the quit
 * after the last client, when it is 2.
 */
#include "server/dalu_server.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>

#include "platform/forms/message_pump.h"
#include "server/main_window.h"
#include "tests/server/recording_device.h"
#include "tests/server/shifted_tick_source.h"
#include "tests/server/server_client.h"
#include "tests/support/test_env.h"

namespace dalu::server {
namespace {

using namespace devicelink;

// Joins server and window by callbacks that capture this, so a fixture must stay where it was
// built. The window is declared after the server but is complete before the constructor body
// attaches it.
struct ServerFixture {
  explicit ServerFixture(bool attachWindow = true) : server(std::make_unique<TDaluManager>()) {
    server.SetOnQuit([this] { quit = true; });
    if (attachWindow) {
      server.AttachView(&window);
      window.OnTraceOn = [this] { server.TraceOn(); };
      window.OnTraceOff = [this] { server.TraceOff(); };
      window.OnCloseRequest = [this] { server.HideServer(); };
    }
  }
  TDaluServer server;
  TMainWindow window;
  bool quit = false;
};

TEST(TDaluServer, FirstPassWritesTheBannerAndHidesTheWindow) {
  ServerFixture fixture;
  fixture.window.show();
  ASSERT_TRUE(forms::PumpFor([&] { return fixture.server.IdleState() == 1; }, 5000));
  EXPECT_FALSE(fixture.window.isVisible());
  ASSERT_GE(fixture.window.ListBoxDisplay()->count(), 1);
  EXPECT_EQ(fixture.window.ListBoxDisplay()->item(0)->text().toStdString(), "Dalu-Server, Version 2.2.1, 11.11.97");
}

TEST(TDaluServer, KeepsRunningWithoutClientsAndSleepsBetweenTicks) {
  ServerFixture fixture;
  // The condition is never true, so this pumps for the full 300 ms and gives the server time for
  // many passes.
  forms::PumpFor([] { return false; }, 300);
  EXPECT_EQ(fixture.server.IdleState(), 1);
  EXPECT_FALSE(fixture.quit);
  EXPECT_FALSE(fixture.server.FastTimer());
}

TEST(TDaluServer, EndsAfterItsLastClientHasGone) {
  ServerFixture fixture;
  {
    test::ServerClient client("CLIENTA");
    ASSERT_TRUE(client.Connect());
    client.Close();
  }
  ASSERT_TRUE(forms::PumpFor([&] { return fixture.quit; }, 10000));
  EXPECT_EQ(fixture.server.IdleState(), 2);
  // The manager is gone after the quit, so a test must take what it needs from Manager() before
  // then.
  EXPECT_EQ(fixture.server.Manager(), nullptr);
}

// Waiting for the client to open its private topic is no work for the fast
// timer: the open event ends the wait, and the slow tick meets the deadline.
TEST(TDaluServer, AClientThatNeverOpensItsTopicIsDroppedAfterTwentySeconds) {
  // The clock is installed before the server exists and outlives it, so the server reads all its
  // ticks from this one source.
  test::ShiftedTickSource clock;
  rtl::ScopedTickSource installed(clock);
  ServerFixture fixture;
  test::ServerClient client("CLIENTA");
  // Announce alone gets a topic name but doesn't open it, which keeps the handler in Connecting.
  ASSERT_TRUE(client.Announce());
  ASSERT_TRUE(forms::PumpFor([&] { return !client.PrivateTopic().empty(); }, 10000));
  forms::PumpFor([] { return false; }, 100);
  const TDaluHandler* handler = fixture.server.Manager()->FindHandler(1);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->CurrentState(), TDaluHandler::State::Connecting);
  EXPECT_FALSE(fixture.server.FastTimer());
  // One millisecond past the limit, without a real wait of twenty seconds. Dropping the only
  // client then leads to the quit.
  clock.Shift(TDaluHandler::kConnectTimeoutMs + 1);
  ASSERT_TRUE(forms::PumpFor([&] { return fixture.quit; }, 10000));
}

TEST(TDaluServer, ShowServerInTheStartupScriptDoesNothingButAClientsCommandShows) {
  // Must be written before the fixture, so that the script is there when the server looks for it.
  dalu::test::WriteFile("DALUSERV.CNF", "ShowServer\r\n");
  ServerFixture fixture;
  ASSERT_TRUE(forms::PumpFor([&] { return fixture.server.IdleState() == 1; }, 5000));
  EXPECT_FALSE(fixture.window.isVisible());
  test::ServerClient client("CLIENTA");
  ASSERT_TRUE(client.Connect());
  // The reply is the result 00, a comma and then the answer text, which is empty here.
  EXPECT_EQ(client.Command("ShowServer"), "00,");
  EXPECT_TRUE(fixture.window.isVisible());
  // The close box only hides; the server keeps its client.
  EXPECT_FALSE(fixture.window.close());
  EXPECT_FALSE(fixture.window.isVisible());
  EXPECT_EQ(client.Command("ShowServer"), "00,");
  EXPECT_TRUE(fixture.window.isVisible());
  EXPECT_EQ(client.Command("HideServer"), "00,");
  EXPECT_FALSE(fixture.window.isVisible());
  EXPECT_FALSE(fixture.quit);
}

TEST(TDaluServer, DebugMessagesInstallTheSinkInEveryDevice) {
  ServerFixture fixture;
  ASSERT_TRUE(forms::PumpFor([&] { return fixture.server.IdleState() == 1; }, 5000));
  test::RecordingDevice device;
  fixture.server.Manager()->DeviceTable().Install(5, 0, &device);
  EXPECT_FALSE(device.trace);  // tracing is off at start
  fixture.window.CheckBox1()->click();
  ASSERT_TRUE(device.trace);
  // Rows count from 0, so the old count is also the index of the next row added.
  const int before = fixture.window.ListBoxDisplay()->count();
  device.trace("Outgoing_RS_Event(0): 3A");
  ASSERT_EQ(fixture.window.ListBoxDisplay()->count(), before + 1);
  EXPECT_EQ(fixture.window.ListBoxDisplay()->item(before)->text().toStdString(), "Outgoing_RS_Event(0): 3A");
  fixture.window.CheckBox1()->click();
  EXPECT_FALSE(device.trace);
  // The device is destroyed before the fixture, so its slot is emptied first and the table keeps
  // no pointer to it.
  fixture.server.Manager()->DeviceTable().Install(5, 0, nullptr);
}

TEST(TDaluServer, UnreadableStartupScriptIsReportedAndTheServerRuns) {
  // A directory with the script's name is found but can't be read as a file, which differs from
  // having no script.
  std::filesystem::create_directory(dalu::test::ProgramDir() / "daluserv.cnf");
  ServerFixture fixture;
  ASSERT_TRUE(forms::PumpFor([&] { return fixture.server.IdleState() == 1; }, 5000));
  // Row 0 holds the banner, so the report is expected in row 1.
  ASSERT_GE(fixture.window.ListBoxDisplay()->count(), 2);
  EXPECT_NE(fixture.window.ListBoxDisplay()->item(1)->text().toStdString().find("Start-up script not read"),
            std::string::npos);
  test::ServerClient client("CLIENTA");
  EXPECT_TRUE(client.Connect());
}

}  // namespace
}  // namespace dalu::server
