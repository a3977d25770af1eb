/*
 * Drives the COM setup dialog from the settings file on disk to the widgets and back. The tests
 * write a settings file, show the form, click through the form driver, and then compare the
 * visible ticks, the recorded prompts and the exact bytes of the file. Others check the geometry
 * and whether the texts fit. The file has to be written before the form is made wherever a test
 * relies on its starting ticks.
 */
#include "portsetup/main_form.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/forms/scripted_prompts.h"
#include "tests/portsetup/form_driver.h"
#include "tests/portsetup/read_only_dir.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::portsetup {
namespace {

using test::ClickTicks;
using test::ProgramDir;
using test::ReadFile;
using test::ShownTicks;
using test::WriteFile;

// Ports 2 and 5 start ticked. The mixed LF and CRLF line ends make a byte comparison notice any
// line outside the section that was rewritten.
const char* const kBefore =
    "; settings\n[Defaults]\r\nid=User\r\n[Devices]\r\nDevice2=COM2\r\nDevice5=COM5\r\n[paths]\nx=y\n";

struct Control {
  const char* name;
  QWidget* widget;
  QRect rect;  // in its parent
};

TEST(TForm1, ShowsTheControlsWhereTheyBelong) {
  WriteFile("Cordalu.ini", kBefore);
  TForm1 form(TPortSetup::DefaultSettingsFile());
  form.show();
  EXPECT_EQ(form.windowTitle(), "COM Setup for Corvak Dalu / V1.1");
  EXPECT_EQ(form.size(), QSize(362, 186));
  // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

  const Control controls[] = {
      {"GroupBox1", form.GroupBox1(), {0, 0, 362, 186}},
      {"CheckListBox1", form.CheckListBox1(), {5, 22, 111, 132}},
      {"Panel1", form.Panel1(), {116, 22, 240, 132}},
      {"Memo1", form.Memo1(), {8, 35, 225, 57}},
      {"OK", form.OK(), {94, 161, 89, 19}},
      {"Button2", form.Button2(), {189, 161, 89, 19}},
  };
  for (const Control& c : controls) EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
  EXPECT_EQ(form.CheckListBox1()->parentWidget(), form.GroupBox1());
  EXPECT_EQ(form.Memo1()->parentWidget(), form.Panel1());

  EXPECT_EQ(form.GroupBox1()->title(), "Choose COM interfaces");
  EXPECT_EQ(form.OK()->text(), "OK");
  EXPECT_EQ(form.Button2()->text(), "Cancel");
  QListWidget& list = *form.CheckListBox1();
  ASSERT_EQ(list.count(), 8);
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(list.item(row)->text().toStdString(), "COM" + std::to_string(row + 1));
    EXPECT_EQ(list.visualItemRect(list.item(row)).height(), 16);
  }
  // All eight items show without scrolling.
  EXPECT_LE(list.visualItemRect(list.item(7)).bottom(), list.viewport()->height());

  // The blanks before the line breaks are part of the expected text.
  EXPECT_EQ(form.Memo1()->toPlainText(),
            "Warning: All selected COM ports \nwill be allocated by Corvak Dalu on \nprogram start!");
  EXPECT_FALSE(form.Memo1()->isEnabled());
  test::SaveScreenshot(form, "port_setup");
}

// The dialog font stands in for one of another platform: every text must
// still fit its control, each warning line on a line of its own.
TEST(TForm1, EveryTextFitsItsControl) {
  TForm1 form(TPortSetup::DefaultSettingsFile());
  form.show();
  const QFontMetrics metrics(form.font());
  // Leaves 8 pixels of the button's width for its frame: with a width of 89 the text must be
  // narrower than 81.
  for (const QPushButton* button : {form.OK(), form.Button2()})
    EXPECT_LT(metrics.horizontalAdvance(button->text()), button->width() - 8) << button->text().toStdString();
  // The panel spans 240 pixels from x = 116, so its right edge is 355 and the title must be
  // narrower than that.
  EXPECT_LT(metrics.horizontalAdvance(form.GroupBox1()->title()), form.Panel1()->geometry().right());
  // A list row is 16 pixels high, so a taller font would be cut off there.
  EXPECT_LE(metrics.height(), 16);

  const QTextDocument& memo = *form.Memo1()->document();
  ASSERT_EQ(memo.blockCount(), 3);
  int textHeight = 0;
  // Each of the three paragraphs must be laid out as a single line, since a wrapped one would add
  // height. The sum is then held against the visible part of the memo.
  for (QTextBlock block = memo.begin(); block.isValid(); block = block.next()) {
    EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    textHeight += static_cast<int>(block.layout()->boundingRect().height());
  }
  EXPECT_LE(textHeight, form.Memo1()->viewport()->height());
}

enum class Closing { OK, Cancel, CloseBox };

// One way of leaving the dialog: the ports clicked in order, how it is closed, and the whole file
// expected afterwards.
struct CloseCase {
  const char* what;
  std::vector<int> clicks;
  Closing closing;
  const char* after;
};

// The file after clicking 5, 1 and 8 on kBefore: 5 was ticked and goes, 1 and 8 are added, 2
// stays. The keys come out in port order, not in click order.
const char* const kChanged =
    "; settings\n[Defaults]\r\nid=User\r\n[Devices]\r\nDevice1=COM1\r\nDevice2=COM2\r\nDevice8=COM8\r\n"
    "[paths]\nx=y\n";

// The three rows with the same clicks differ only in how the dialog closes, so a changed file can
// only come from OK. Unticking both ports removes the section header as well.
const CloseCase kCloses[] = {
    {"OK without changes", {}, Closing::OK, kBefore},
    {"OK after ticking", {5, 1, 8}, Closing::OK, kChanged},
    {"OK after unticking all", {2, 5}, Closing::OK, "; settings\n[Defaults]\r\nid=User\r\n[paths]\nx=y\n"},
    {"Cancel after ticking", {5, 1, 8}, Closing::Cancel, kBefore},
    {"the close box after ticking", {5, 1, 8}, Closing::CloseBox, kBefore},
};

TEST(TForm1, OKWritesTheTicksCancelAndTheCloseBoxWriteNothing) {
  for (const CloseCase& c : kCloses) {
    // Restores the file for each case, since an earlier OK may have changed it.
    WriteFile("Cordalu.ini", kBefore);
    // Made before the form, so it is in place for any message the form raises and outlives it.
    forms::ScriptedPrompts prompts;
    TForm1 form(TPortSetup::DefaultSettingsFile());
    form.show();
    EXPECT_EQ(ShownTicks(form), (std::vector<int>{2, 5})) << c.what;
    ClickTicks(form, c.clicks);
    switch (c.closing) {
      case Closing::OK: test::ClickOK(form); break;
      case Closing::Cancel: test::ClickCancel(form); break;
      case Closing::CloseBox: form.close(); break;
    }
    EXPECT_FALSE(form.isVisible()) << c.what;
    EXPECT_EQ(ReadFile("Cordalu.ini"), c.after) << c.what;
    // No answer was prepared, and a successful close must not ask for one.
    EXPECT_TRUE(prompts.Events().empty()) << c.what;
  }
}

TEST(TForm1, TicksFollowTheClicks) {
  WriteFile("Cordalu.ini", kBefore);
  TForm1 form(TPortSetup::DefaultSettingsFile());
  form.show();
  // Port 3 is clicked twice and ends unticked, while 5 loses the tick it had from the file.
  ClickTicks(form, {5, 1, 8, 3, 3});
  EXPECT_EQ(ShownTicks(form), (std::vector<int>{1, 2, 8}));
  // The setup object must agree with the list right after the clicks, before OK is pressed.
  for (int port = 1; port <= 8; ++port)
    EXPECT_EQ(form.Setup().Ticked(port), port == 1 || port == 2 || port == 8) << port;
}

// A write that fails says so, names the file and keeps the dialog open;
// once the folder can be written, OK again saves the ticks and closes.
TEST(TForm1, AFailedWriteIsShownAndTheDialogStays) {
  WriteFile("Cordalu.ini", kBefore);
  forms::ScriptedPrompts prompts;
  TForm1 form(TPortSetup::DefaultSettingsFile());
  form.show();
  ClickTicks(form, {5, 1, 8});
  {
    // The folder is read-only until this block ends. Holds is asserted first, because in a folder
    // that could still be written the failure expected below would not occur.
    const test::ReadOnlyDirectory readOnly(ProgramDir());
    ASSERT_TRUE(readOnly.Holds());
    // The answer is queued before the click, because the message appears while the click is still
    // being handled.
    prompts.Answer(forms::Button::Ok);
    test::ClickOK(form);
  }
  EXPECT_EQ(prompts.Events(),
            (std::vector<std::string>{"error beep",
                                      "Error: Can't write " + (ProgramDir() / "Cordalu.ini").string() + " [OK]"}));
  EXPECT_TRUE(form.isVisible());
  // The failed attempt must not lose the user's choice, as the next OK saves these same ticks.
  EXPECT_EQ(ShownTicks(form), (std::vector<int>{1, 2, 8}));
  EXPECT_EQ(ReadFile("Cordalu.ini"), kBefore);

  test::ClickOK(form);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ReadFile("Cordalu.ini"), kChanged);
  // Still the beep and the message of the first attempt, so the second OK raised nothing new.
  EXPECT_EQ(prompts.Events().size(), 2u);
}

}  // namespace
}  // namespace dalu::portsetup
