// The error inspector over the fixture controller 100KX04 (product Z100-KX)
// with log entries, errors and I/O words of its own.

#include "tools/error_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/tools/mdi_host.h"

namespace dalu::tools {
namespace {

using forms::Button;
using View = TMdiErrorForm::View;

// The fixture's memory, and a hook that runs at each write.
class HookLink : public parameters::test::FakeDeviceLink {
public:
  // The base class takes the write before the hook runs, so a hook sees the form in the middle of
  // a longer job, after each single word. An empty hook is skipped.
  void WriteValue(std::uint8_t node, std::uint32_t address, std::uint32_t value) override {
    FakeDeviceLink::WriteValue(node, address, value);
    if (onWrite) onWrite();
  }
  std::function<void()> onWrite;
};

class ErrorFormTest : public ::testing::Test {
protected:
  // The memory image is loaded first and PutWords lays the test's own words over it; in the other
  // order the image could replace them. The device is opened before the form is created on its
  // services.
  ErrorFormTest() {
    parameters::test::CopyDescriptions({"100KX04.INI", "KM00.INI"});
    link.LoadMemoryImage(parameters::test::Fixture("descriptions/100KX04.mem"));
    PutWords();
    services.OpenDevice(1);
    form = host.Create<TMdiErrorForm>(services);
    form->setWindowTitle("Error Inspector: Z100-KX on COM1");
    // Drops the transfers made while opening, so that a test that counts writes or expects an
    // empty log sees its own transfers alone.
    link.ClearLog();
  }
  // A test that shows the log can leave it modified, and a plain close would then ask a question
  // with no answer scripted. The QPointer is null once the form has been deleted, so a form that
  // is already gone is skipped.
  ~ErrorFormTest() override {
    if (form) form->CloseWithoutQuery();
  }

  void PutWords() {
    // The pointer names the newest entry, at 0x200710; the older one lies 16 bytes below. In the
    // newest, 3 and 125 give 00003:02:05, since 125 seconds are 2 minutes 5. The word 0x0400 gives
    // Run, and the high byte 0x04 of the word after it gives the drive A following error. The
    // 0xFFFF words at 0x200704 and 0x20070E make the older one a watchdog entry.
    link.Put(0x20004C, 0x0710);
    const std::pair<std::uint32_t, std::uint16_t> words[] = {
        // Two log entries: Run with drive A following error; a watchdog.
        {0x200710, 3}, {0x200712, 125}, {0x200714, 0x0400}, {0x200716, 0x0400}, {0x20071E, 0},
        {0x200700, 2}, {0x200702, 4}, {0x200704, 0xFFFF}, {0x20070E, 0xFFFF},
        // Run; drive A present with a pending following error and warning.
        {0xE39A, 4}, {0xE000, 1}, {0xE050, 0x04}, {0xE04C, 0xFF}, {0xE052, 0x01}, {0xE04E, 0xFF},
        // I/O: layout 0, everything enabled, some inputs and outputs set.
        {0x200682, 0x0100}, {0x09FE42, 0x3331}, {0xE372, 0x0FFF}, {0xFFC4, 0x0021}, {0xFFA2, 0x0300},
        {0xFFD4, 0x0006}, {0xE02A, 512}, {0xE0EA, 1023}, {0xE1AA, 40}, {0xE26A, 777}};
    for (const auto& [address, word] : words) link.Put(address, word);
  }

  bool Enabled(int button) const { return form->Button(button).isEnabled(); }

  forms::ScriptedPrompts prompts;
  HookLink link;
  // Members are destroyed in reverse order, so host goes before the services its form works on,
  // and the services go before the link they were built from.
  parameters::TDeviceServices services{link};
  test::MdiHost host{{700, 600}};
  std::vector<std::string>& closed = host.closed;
  QPointer<TMdiErrorForm> form;
};

TEST_F(ErrorFormTest, EachViewNamesItsColumnsAndOnlyTheLogCanBeSaved) {
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->size(), QSize(550, 480));
  EXPECT_EQ(form->Extension(), ".err");
  struct Case {
    int button;
    View view;
    std::vector<std::string> sections;
    std::string firstLine;
  };
  // The log view comes last because the checks after the loop read its lines and its header.
  const Case cases[] = {
      {3, View::Errors, {"Errors"}, "CONTROLLER STATE: RUN"},
      {4, View::Warnings, {"Warnings"}, "CONTROLLER STATE: RUN"},
      {5, View::IoStatus, {"IO Status"}, "CONTROLLER STATE: RUN"},
      {0, View::ErrorLog, {"Time", "Errors"}, "00003:02:05     Run, Drive A following error  "},
  };
  for (const Case& c : cases) {
    form->Button(c.button).click();
    EXPECT_EQ(form->CurrentView(), c.view);
    EXPECT_EQ(form->HeaderSections(), c.sections);
    ASSERT_FALSE(form->Lines().empty());
    EXPECT_EQ(form->Lines()[0], c.firstLine);
    EXPECT_EQ(Enabled(2), c.view == View::ErrorLog) << c.button;
    for (int other : {0, 1, 3, 4, 5}) EXPECT_TRUE(Enabled(other));
    EXPECT_FALSE(form->Busy());
  }
  EXPECT_EQ(form->Lines(), (std::vector<std::string>{"00003:02:05     Run, Drive A following error  ",
                                                     "00002:00:04     Watch Dog  "}));
  // The time column must hold 16 characters: the 11 of "00003:02:05" and the 5 blanks that follow
  // it.
  const int timeWidth = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).horizontalAdvance("0000000000000000");
  EXPECT_GE(form->HeaderSectionWidth(0), timeWidth);
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(ErrorFormTest, TheIoStatusView) {
  form->Button(5).click();
  const auto lines = form->Lines();
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[2], "|=================|=================|========|========|=========|");
  EXPECT_EQ(lines[7], "| FREEZE          | ACTIVE / HIGH   | Sys 1  | Pin 3  | Pin 7   |");
  // The word 1023 put at 0xE0EA shows as 9.99V, which agrees with 1023 * 10 / 1024 = 9.990.
  EXPECT_EQ(lines[16], "| ANALOG B        | 9.99V           | Sys 2  | Pin 2  | Pin 5   |");
  form->parentWidget()->resize(620, 560);
  // Lets the events of the resize run, so that the picture shows the new layout.
  QApplication::processEvents();
  EXPECT_TRUE(std::filesystem::exists(dalu::test::SaveScreenshot(*form->parentWidget(), "error_inspector_io_status")));
}

TEST_F(ErrorFormTest, ClearAsksThenWritesTheWholeLogAsBusy) {
  form->Button(0).click();
  prompts.Answer(Button::No);
  form->Button(1).click();
  // After No nothing may reach the controller, and the two log lines stay in view.
  EXPECT_TRUE(link.Writes().empty());
  EXPECT_EQ(form->Lines().size(), 2u);

  int busyWrites = 0;
  // Runs inside each write, the one moment when the busy state can be seen from a test: the clear
  // has finished by the time click() returns.
  link.onWrite = [&] {
    busyWrites += form->Busy() ? 1 : 0;
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Enabled(i));
  };
  prompts.Answer(Button::Yes);
  form->Button(1).click();
  // One write for the log pointer and 128 for the ring: 16 entries of 16 bytes, written as 2-byte
  // words.
  EXPECT_EQ(link.Writes().size(), 129u);
  EXPECT_EQ(busyWrites, 129);
  EXPECT_TRUE(form->Lines().empty()) << "the log view is emptied";
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Clear error log on Z100-KX?", "Clear error log on Z100-KX?"}));
  EXPECT_EQ(prompts.Boxes()[0].buttons, (std::vector<Button>{Button::Yes, Button::No}));
  // Save is enabled again too, although the log is now empty, because the log view is still the
  // current one.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Enabled(i));
}

TEST_F(ErrorFormTest, WhileBusyCommandsKeysAndClosingAreRefused) {
  {
    // The form is busy while this guard lives. The inner block ends it before the checks.
    const auto busy = form->BusyGuard();
    for (int i = 0; i < 6; ++i) form->Button(i).click();
    QTest::keyClick(form.data(), Qt::Key_4);
    EXPECT_FALSE(form->parentWidget()->close());
  }
  EXPECT_TRUE(link.Log().empty());
  // Eight actions were refused (six clicks, one key and one close), but they give seven beeps.
  EXPECT_EQ(prompts.Beeps().size(), 7u);
  EXPECT_TRUE(prompts.FileDialogs().empty());
  EXPECT_TRUE(closed.empty());
}

TEST_F(ErrorFormTest, KeysClickTheirButtonsButNotADisabledOne) {
  // The digit is one more than the button's index: key 4 clicks button 3, the errors, and key 1
  // clicks button 0, the log.
  QTest::keyClick(form.data(), Qt::Key_4);
  EXPECT_EQ(form->CurrentView(), View::Errors);
  QTest::keyClick(form.data(), Qt::Key_3);  // Save is off outside the log view
  EXPECT_TRUE(prompts.FileDialogs().empty());
  EXPECT_EQ(prompts.Beeps(), std::vector<forms::BeepKind>{forms::BeepKind::Default});
  QTest::keyClick(form.data(), Qt::Key_6);
  EXPECT_EQ(form->CurrentView(), View::IoStatus);
  QTest::keyClick(form.data(), Qt::Key_5);
  EXPECT_EQ(form->CurrentView(), View::Warnings);
  QTest::keyClick(form.data(), Qt::Key_1);
  EXPECT_EQ(form->CurrentView(), View::ErrorLog);
}

TEST_F(ErrorFormTest, SaveWritesTheDateAndTheLogAndAsksBeforeOverwriting) {
  form->Button(0).click();
  // Showing the log is enough to make the form modified; saving it resets that below.
  EXPECT_TRUE(form->Modified());
  const std::string path = (dalu::test::ProgramDir() / "log.err").string();
  prompts.AnswerFile(path);
  form->Button(2).click();
  ASSERT_EQ(prompts.FileDialogs().size(), 1u);
  EXPECT_EQ(prompts.FileDialogs()[0].title, "Save error log");
  EXPECT_EQ(prompts.FileDialogs()[0].filter, "Error log file(*.err)|*.err");
  const std::string text = dalu::test::ReadFile(path);
  EXPECT_EQ(text.substr(0, 6), "Date  ");
  // The searched text starts with a line break, so the entries must follow a heading line, and
  // each line must end in CR LF.
  EXPECT_NE(text.find("\r\n00003:02:05     Run, Drive A following error  \r\n00002:00:04     Watch Dog  \r\n"),
            std::string::npos);
  EXPECT_FALSE(form->Modified());

  // Other content makes an overwrite visible: after No the file must still hold it.
  dalu::test::WriteFile(path, "kept");
  prompts.AnswerFile(path);
  prompts.Answer(Button::No);
  form->Button(2).click();
  // One question in total, so the first save, to a new file, asked nothing.
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"File already exists. Do you want to overwrite it?"});
  EXPECT_EQ(dalu::test::ReadFile(path), "kept");
}

TEST_F(ErrorFormTest, ClosingAfterAnUnsavedLogAsks) {
  form->Button(3).click();
  form->Button(0).click();
  // Yes, then the save dialog cancelled: the log is not lost.
  prompts.Answer(Button::Yes);
  // No file name stands for a cancelled dialog. The close is then refused, and the next attempt
  // asks again.
  prompts.AnswerFile(std::nullopt);
  EXPECT_FALSE(form->parentWidget()->close());
  EXPECT_EQ(prompts.Texts(),
            std::vector<std::string>{"File Error Inspector: Z100-KX on COM1 has been modified. Save file?"});
  EXPECT_EQ(prompts.Boxes()[0].buttons, (std::vector<Button>{Button::Yes, Button::No, Button::Cancel}));
  prompts.Answer(Button::Cancel);
  EXPECT_FALSE(form->parentWidget()->close());
  prompts.Answer(Button::Yes);
  prompts.AnswerFile((dalu::test::ProgramDir() / "closing.err").string());
  EXPECT_TRUE(form->parentWidget()->close());
  EXPECT_TRUE(std::filesystem::exists(dalu::test::ProgramDir() / "closing.err"));
  // One entry after three attempts: the two refused closes did not report the form as closed.
  EXPECT_EQ(closed, std::vector<std::string>{"TMdiErrorForm"});
}

TEST_F(ErrorFormTest, ClosingAnotherViewOrAnAnsweredNoDoesNotSave) {
  form->Button(0).click();
  // No gives up the log: the window closes and no file dialog opens.
  prompts.Answer(Button::No);
  EXPECT_TRUE(form->parentWidget()->close());
  EXPECT_TRUE(prompts.FileDialogs().empty());
}

}  // namespace
}  // namespace dalu::tools
