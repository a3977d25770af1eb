// The print through the word processor: what the chosen level sees goes
// into the document, indented with tabs and with folders bold, while the
// masks of the controller stay those of its login.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/automation/ole_controller.h"
#include "tests/automation/odt_text.h"
#include "tests/automation/recording_opener.h"
#include "tests/tools/print_fixture.h"
#include "tools/ole_printer.h"
#include "tests/support/error_of.h"

namespace dalu::tools::test {
namespace {

using dalu::test::ErrorOf;

using automation::test::OdtParagraph;
using automation::test::OdtParagraphs;

// Positions that AnswerOk takes, what to print first and then the permission level; PrintItem and
// PermissionItem report them back.
constexpr int kAll = 0;
constexpr int kSelection = 1;
constexpr int kUser = 0;
constexpr int kService = 1;
constexpr int kDeveloper = 2;

struct WordFixture {
  WordFixture() : host(controller.services) {}

  // The paragraphs of the one document the print opened.
  std::vector<OdtParagraph> Document() {
    EXPECT_EQ(desktop.opener.opened.size(), 1u);
    // The check above doesn't stop the test, so without this return back() would be called on an
    // empty vector.
    if (desktop.opener.opened.empty()) return {};
    auto paragraphs = OdtParagraphs(desktop.opener.opened.back());
    // The last paragraph end leaves an empty paragraph behind it.
    if (!paragraphs.empty() && paragraphs.back().Text().empty()) paragraphs.pop_back();
    return paragraphs;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const OdtParagraph& paragraph : Document()) texts.push_back(paragraph.Text());
    return texts;
  }
  // Compares with the developer masks because the fixture is logged in at that level, whatever
  // level a test chooses in the dialog.
  void ExpectMasksOfTheLogin() {
    EXPECT_EQ(controller.services.ReadMask(), parameters::kDeveloperRead);
    EXPECT_EQ(controller.services.WriteMask(), parameters::kDeveloperWrite);
  }

  PrintedController controller;  // logged in at the developer level
  TestHost host;
  automation::test::WordBasicRuntime desktop;
  ScriptedWordDialog dialog;
};

// Compares the whole print, so a missing, extra or reordered line fails. Each tab is one step of
// depth: System and Drive A have none, Sensor lies inside Motor inside Drive A and has two.
TEST(WordPrint, AllAtTheDeveloperLevelWritesTheTreeWithTabsAndBoldFolders) {
  WordFixture f;
  f.dialog.AnswerOk(kAll, kDeveloper);
  OlePrintButtoClick(f.host);
  const auto paragraphs = f.Document();
  std::vector<std::string> texts;
  for (const auto& paragraph : paragraphs) texts.push_back(paragraph.Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"Product: Z100-KX/04",
                                             "System",
                                             "\tSpeed: 3.5 mm",
                                             "\tOffset: -1.5 mm",
                                             "\tName: Pump 1",
                                             "\tRate: 4.5 mm",
                                             "\tUptime: Type?",
                                             "\tMode: Automatic",
                                             "\tOptions:",
                                             "\t\tBrake: On",
                                             "\t\tFan: Off",
                                             "\tLabel: Hello",
                                             "\tStatus word: 65535",
                                             "\tDeveloper only: 4 ",
                                             "Drive A",
                                             "\tMotor",
                                             "\t\tSensor",
                                             "\t\t\tTemperature: 41 ",
                                             "\t\tCurrent: 3 ",
                                             "\tTuning",
                                             "\t\tGain: 12 "}));
  for (const auto& paragraph : paragraphs) {
    const std::string text = paragraph.Text();
    const bool folder = text == "System" || text == "\tOptions:" || text == "Drive A" ||
                        text == "\tMotor" || text == "\t\tSensor" || text == "\tTuning";
    // Both checks are needed: a folder line that is only partly bold fails AllBold, and a plain
    // line with one bold run fails AnyBold.
    EXPECT_EQ(paragraph.AllBold(), folder) << text;
    EXPECT_EQ(paragraph.AnyBold(), folder) << text;
  }
  EXPECT_EQ(f.host.begun, 1);
  EXPECT_EQ(f.host.ended, 1);
  EXPECT_FALSE(f.host.working || f.host.baseBusy);
  EXPECT_EQ(f.desktop.registry.Initializations(), 0) << "the controller is freed after the print";
}

// Checks the masks during the reads as well as afterwards. A print that lowered them for its own
// use and restored them at the end would pass the last check but fail in the hook.
TEST(WordPrint, ServiceWhileDeveloperLeavesTheDeveloperLinesOutAndTheMasksAlone) {
  WordFixture f;
  f.controller.link.onRead = [&] {
    EXPECT_TRUE(f.host.working && f.host.baseBusy);
    f.ExpectMasksOfTheLogin();
  };
  f.dialog.AnswerOk(kAll, kService);
  OlePrintButtoClick(f.host);
  // The hook expects a working, busy host, so a read made after the print would fail its check if
  // it stayed in place.
  f.controller.link.onRead = nullptr;
  const auto texts = f.Texts();
  // This line doesn't occur in the developer print above. The service print is therefore not just
  // the developer print with some lines removed.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "\tService only: 6 "), texts.end());
  for (const std::string hidden : {"\tDeveloper only: 4 ", "\tTuning", "\t\tGain: 12 "}) {
    EXPECT_EQ(std::find(texts.begin(), texts.end(), hidden), texts.end()) << hidden;
  }
  f.ExpectMasksOfTheLogin();
  // 0xC00A is the "Developer only" parameter. It is left out of the service print but stays
  // visible to the login, whose level hasn't changed.
  EXPECT_TRUE(f.controller.Parameter(0xC00A).IsVisible()) << "the window still shows it";
}

TEST(WordPrint, UserLevelSeesWhatTheUserSees) {
  WordFixture f;
  f.dialog.AnswerOk(kAll, kUser);
  OlePrintButtoClick(f.host);
  const auto texts = f.Texts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "\tService only: 6 "), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "\t\t\tTemperature: 41 "), texts.end());
}

// The connect fails after the host has been told of the print, so the end call and both busy flags
// must be dealt with on the error path too; otherwise the host would stay blocked.
TEST(WordPrint, AFailedConnectLeavesTheMasksTheWindowAndNoDocument) {
  WordFixture f;
  f.desktop.opener.hasWordProcessor = false;
  f.dialog.AnswerOk(kAll, kService);
  EXPECT_EQ(ErrorOf([&] { OlePrintButtoClick(f.host); }), "Object Not Registered");
  f.ExpectMasksOfTheLogin();
  EXPECT_EQ(f.host.ended, 1);
  EXPECT_FALSE(f.host.working || f.host.baseBusy);
  EXPECT_TRUE(f.desktop.opener.opened.empty());
  EXPECT_EQ(f.desktop.registry.Initializations(), 0);
}

// The read of 0x8003 fails in the middle of the print. Nothing has been opened by then, so a
// half-filled document never reaches the word processor. The wording of the error is left open,
// only that there is one.
TEST(WordPrint, AFailedReadEndsThePrintWithoutADocument) {
  WordFixture f;
  f.controller.link.FailAt(f.controller.AddressOf(0x8003));
  f.dialog.AnswerOk(kAll, kDeveloper);
  EXPECT_NE(ErrorOf([&] { OlePrintButtoClick(f.host); }), "");
  EXPECT_TRUE(f.desktop.opener.opened.empty());
  EXPECT_EQ(f.desktop.registry.Initializations(), 0);
  EXPECT_FALSE(f.host.working || f.host.baseBusy);
  f.ExpectMasksOfTheLogin();
}

// Depth counts from the selected folder and not from the root. Motor has one tab in the full print
// and none here, and Temperature goes from three tabs to two.
TEST(WordPrint, SelectionOfAFolderPrintsItAndItsContentsOneTabIn) {
  WordFixture f;
  f.host.tree.ShowParameter(f.controller.Parameter(0x8001));  // Motor
  f.dialog.AnswerOk(kSelection, kDeveloper);
  OlePrintButtoClick(f.host);
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"Motor", "\tSensor", "\t\tTemperature: 41 ",
                                                 "\tCurrent: 3 "}));
}

// The login could see this parameter, but the level chosen in the dialog decides. With nothing
// left to print, no document is opened.
TEST(WordPrint, ASelectionTheChosenLevelCannotSeePrintsNothing) {
  WordFixture f;
  f.host.tree.ShowParameter(f.controller.Parameter(0xC00A));  // Developer only
  f.dialog.AnswerOk(kSelection, kService);
  OlePrintButtoClick(f.host);
  EXPECT_TRUE(f.desktop.opener.opened.empty());
}

// The second click shows the dialog again, hence two shows, but cancelling it leaves begun at 1.
// The items chosen for the first print are still set afterwards.
TEST(WordPrint, CancelPrintsNothingAndTheChoicesAreKept) {
  WordFixture f;
  f.dialog.AnswerOk(kAll, kService);
  OlePrintButtoClick(f.host);
  f.dialog.AnswerCancel();
  OlePrintButtoClick(f.host);
  EXPECT_EQ(f.dialog.shows, 2);
  EXPECT_EQ(f.host.begun, 1);
  EXPECT_EQ(f.desktop.opener.opened.size(), 1u);
  EXPECT_EQ(f.dialog.PrintItem(), kAll);
  EXPECT_EQ(f.dialog.PermissionItem(), kService);
}

// Clicks again from inside a read, while the first print is still running, and expects the second
// click to have no effect.
TEST(WordPrint, AClickDuringThePrintIsRefused) {
  WordFixture f;
  bool clicked = false;
  f.controller.link.onRead = [&] {
    if (clicked) return;
    // Set before the inner click, so that reads made by a second print couldn't enter this branch
    // again.
    clicked = true;
    // An OK answer lies ready for the inner click, so begun staying at 1 comes from the refusal
    // and not from an unanswered dialog.
    f.dialog.AnswerOk(kAll, kDeveloper);
    OlePrintButtoClick(f.host);
  };
  f.dialog.AnswerOk(kAll, kDeveloper);
  OlePrintButtoClick(f.host);
  f.controller.link.onRead = nullptr;
  EXPECT_TRUE(clicked);
  EXPECT_EQ(f.host.begun, 1);
  EXPECT_EQ(f.desktop.opener.askedTypes.size(), 1u) << "one word controller";
  EXPECT_EQ(f.desktop.opener.opened.size(), 1u);
}

}  // namespace
}  // namespace dalu::tools::test
