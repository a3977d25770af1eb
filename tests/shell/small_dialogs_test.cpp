// The device box, the Load View window and the About box.

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "devicelink/device_list.h"
#include "shell/about_box.h"
#include "shell/device_box.h"
#include "shell/load_view_box.h"
#include "tests/support/screenshot.h"

namespace dalu::shell {
namespace {

// Takes the rows from top to bottom, so a comparison checks their order as well as their text.
std::vector<std::string> Lines(const QListWidget& list) {
  std::vector<std::string> lines;
  for (int row = 0; row < list.count(); ++row) lines.push_back(list.item(row)->text().toStdString());
  return lines;
}

// The device list of a server that named three controllers.
void FillDevices(TDeviceBox& box) {
  // The devices go in unsorted, with 0x85 first, and their names are added twice, so the box has
  // to do both the sorting and the dropping of duplicates. Number and name make one line: 0x85
  // becomes "85: Z100-KX left".
  devicelink::TDeviceList devices;
  devices.Append(0x85, "Z100-KX left");
  devices.Append(0x01, "Z100-KX");
  devices.Append(0x02, "Z200-KX");
  devices.AddNamesTo(box.DeviceItems());
  devices.AddNamesTo(box.DeviceItems());
}

TEST(DeviceBox, ListsTheDevicesSortedOnceEach) {
  TDeviceBox box;
  EXPECT_EQ(box.windowTitle().toStdString(), "DeviceBox");
  EXPECT_EQ(box.DeviceCopy().Count(), 0) << "the list was empty when the box was made";
  FillDevices(box);
  EXPECT_EQ(Lines(box.DeviceList()), (std::vector<std::string>{"01: Z100-KX", "02: Z200-KX", "85: Z100-KX left"}));
  // The lookup ignores case but needs the whole line to match, so a known name under another
  // number gives -1.
  EXPECT_EQ(box.DeviceItems().IndexOf("02: z200-kx"), 1);
  EXPECT_EQ(box.DeviceItems().IndexOf("03: Z200-KX"), -1);
  EXPECT_TRUE(box.OkButton().isDefault());
  // The selection only sets the scene for the screenshot; no check depends on it.
  box.DeviceList().item(0)->setSelected(true);
  box.DeviceList().item(2)->setSelected(true);
  box.show();
  EXPECT_TRUE(std::filesystem::exists(test::SaveScreenshot(box, "device_box")));
}

TEST(DeviceBox, OkAndCancelSetTheResult) {
  const struct {
    // A pointer to the member function that returns the button, so one loop body can press either
    // of them.
    QPushButton& (TDeviceBox::*button)() const;
    int result;
  } cases[] = {{&TDeviceBox::OkButton, QDialog::Accepted}, {&TDeviceBox::CancelButton, QDialog::Rejected}};
  for (const auto& c : cases) {
    TDeviceBox box;
    // open() returns at once, unlike exec(), so the click below can follow in the same function.
    box.open();
    (box.*c.button)().click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), c.result);
  }
}

// A double click as the platform delivers it: press and release, then the
// double click.
void DoubleClick(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

TEST(DeviceBox, ADoubleClickAcceptsOnlyWithASelection) {
  TDeviceBox box;
  FillDevices(box);
  box.resize(260, 300);
  box.open();
  // The list's lines are drawn in its viewport, which takes the mouse events and whose coordinates
  // visualItemRect uses.
  QWidget* area = box.DeviceList().viewport();
  // Three lines do not fill a box 300 pixels high, so a point ten pixels above the lower edge hits
  // none of them.
  const QPoint belowTheLines(20, area->height() - 10);
  DoubleClick(area, belowTheLines);
  EXPECT_TRUE(box.isVisible()) << "nothing selected";

  const QPoint secondLine = box.DeviceList().visualItemRect(box.DeviceList().item(1)).center();
  DoubleClick(area, secondLine);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
  // An assertion that stops the test, because the next line takes the first element.
  ASSERT_EQ(box.DeviceList().selectedItems().size(), 1);
  EXPECT_EQ(box.DeviceList().selectedItems()[0]->text().toStdString(), "02: Z200-KX");
}

TEST(LoadViewBox, StaysLiveWhileTheMainWindowIsDisabledAndEnablesItOnClose) {
  QWidget mainWindow;
  mainWindow.show();
  TLoadViewBox box(&mainWindow);
  EXPECT_EQ(box.windowTitle().toStdString(), "Load View");
  EXPECT_TRUE(box.Memo1().isReadOnly());
  // The test disables the main window itself, before the box is shown. The box must stay usable
  // all the same, though it was given that window.
  mainWindow.setEnabled(false);
  box.Memo1().appendPlainText("Scanning PROG.H86");
  box.ShowCentred();
  EXPECT_TRUE(box.isEnabled());
  EXPECT_TRUE(box.Memo1().isEnabled());
  EXPECT_TRUE(std::filesystem::exists(test::SaveScreenshot(box, "load_view_box")));
  box.close();
  EXPECT_TRUE(mainWindow.isEnabled());

  // The second round uses the same box again, so it also shows that a closed box can be reopened.
  mainWindow.setEnabled(false);
  box.ShowCentred();
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled()) << "Escape closes like the system menu";
}

TEST(AboutBox, ShowsTheProductAndCloses) {
  TAboutBox box;
  std::vector<std::string> texts;
  // The labels come in the order of the object tree, so the comparison fixes their sequence along
  // with their texts.
  for (const QLabel* label : box.findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"Corvak-Dalu", "Version:", "1.3.12", "Date:", "10.09.2003", "Uses:",
                                             "Kimadalu Server, Version 2.2.1"}));
  EXPECT_EQ(box.windowTitle().toStdString(), "About");
  // The ampersand belongs to the button's text; Qt shows it as the underlined shortcut letter.
  EXPECT_EQ(box.OkButton().text().toStdString(), "&Ok");
  box.open();
  EXPECT_TRUE(std::filesystem::exists(test::SaveScreenshot(box, "about_box")));
  box.OkButton().click();
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace dalu::shell
