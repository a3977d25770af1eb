/*
 * Drives the main window through its widgets and callbacks: the trace list with the button that
 * empties it, the tracing check box, and the request to close. Each test builds its own window, so
 * no state passes between them.
 */
#include "server/main_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace dalu::server {
namespace {

TEST(TMainWindow, KeepsAtMost401LinesAndClearEmptiesTheList) {
  TMainWindow window;
  EXPECT_EQ(window.windowTitle().toStdString(), "Dalu-Server, Version 2.2.1, 11.11.97");
  for (int i = 0; i < 405; ++i) window.AddTraceLine("line " + std::to_string(i));
  QListWidget* list = window.ListBoxDisplay();
  ASSERT_EQ(list->count(), 401);
  EXPECT_EQ(list->item(0)->text().toStdString(), "line 4");
  EXPECT_EQ(list->currentRow(), 400);
  EXPECT_EQ(list->currentItem()->text().toStdString(), "line 404");
  window.Button1()->click();
  EXPECT_EQ(list->count(), 0);
}

TEST(TMainWindow, CheckBoxTurnsTracingOnAndOff) {
  TMainWindow window;
  std::vector<std::string> events;
  window.OnTraceOn = [&] { events.push_back("on"); };
  window.OnTraceOff = [&] { events.push_back("off"); };
  EXPECT_EQ(window.CheckBox1()->text().toStdString(), "Debug Messages");
  EXPECT_FALSE(window.CheckBox1()->isChecked());
  window.CheckBox1()->click();
  window.CheckBox1()->click();
  EXPECT_EQ(events, (std::vector<std::string>{"on", "off"}));
}

TEST(TMainWindow, CloseBoxOnlyAsksToHide) {
  TMainWindow window;
  int requests = 0;
  window.OnCloseRequest = [&] {
    ++requests;
    window.hide();
  };
  window.show();
  // A false result means the close event was refused; the window vanishes because the callback
  // hides it.
  EXPECT_FALSE(window.close());
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace dalu::server
