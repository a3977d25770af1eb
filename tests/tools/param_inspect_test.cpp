// The parameter inspector over the fixture controller 100KX04 with its
// application KM00 (product Z100-KM), at the service level: its lists, its
// navigation and its edit line.

#include "tools/param_inspect.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "parameters/configuration_exchange.h"
#include "parameters/configuration_file.h"
#include "parameters/parameter.h"
#include "parameters/parameter_tree.h"
#include "platform/rtl/float_format.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/tools/inspector_fixture.h"
#include "tools/tuning_form.h"

namespace dalu::tools {
namespace {

using forms::Button;
using test::InspectedController;
using test::OpenPath;

// What the model asks of its window, recorded.
class RecordingView : public TParamInspectView {
public:
  void ShowBusy(bool busy) override { busyChanges.push_back(busy); }
  void ShowState() override { ++shown; }
  void FocusList(int list) override { focus.push_back(list); }
  void FocusEdit() override { focus.push_back(kEdit); }

  // List indexes start at 0, so a negative number can share the focus vector with them and still
  // be told apart from a list.
  static constexpr int kEdit = -100;
  std::vector<bool> busyChanges;
  int shown = 0;
  std::vector<int> focus;
};

// The controller exists from construction, but the model is null until Open runs, so a test must
// call Open first. The model gets a pointer into controller and is declared last; members are
// destroyed in reverse order, so it goes before everything it was given.
class InspectorModelTest : public ::testing::Test {
protected:
  // Derived fixtures pass an edit that changes the fixture's text, which is how a test gets a
  // parameter with other rights or another place in the tree.
  explicit InspectorModelTest(const InspectedController::Edit& edit = {}) : controller(std::make_unique<InspectedController>("100KX04.mem", edit)) {}
  // Keeps the order InitInspector, then SetListCount. The services pointer is taken here and not
  // in the constructor, so a derived fixture may still replace controller before Open is called.
  void Open(int lists = 2) {
    model = std::make_unique<TParamInspectModel>(&controller->services, baseBusy, view);
    model->InitInspector("");
    model->SetListCount(lists);
  }
  std::uint32_t Memory(std::uint16_t id) const { return controller->Memory(id); }
  parameters::TParameter& Parameter(std::uint16_t id) const { return controller->Parameter(id); }

  std::unique_ptr<InspectedController> controller;
  forms::ScriptedPrompts prompts;
  RecordingView view;
  bool baseBusy = false;
  std::unique_ptr<TParamInspectModel> model;
};

TEST_F(InspectorModelTest, CaptionNamesTheProductAndThePort) {
  Open();
  EXPECT_EQ(model->Caption(), "Parameter-Inspector: " + Parameter(22).GetText() + " on COM1");
  // A second controller from the same fixture file, so parameter 22 of the first one still gives
  // the expected product text. The 5 in the caption corresponds to the 0x0005 passed here.
  InspectedController can("100KX04.mem", {}, 0x0005, 0x000A, 133);
  TParamInspectModel onCan(&can.services, baseBusy, view);
  onCan.InitInspector("");
  EXPECT_EQ(onCan.Caption(), "Parameter-Inspector: " + Parameter(22).GetText() + " on CAN-ID 5");
  // Constructing the model over null services is allowed; it is InitInspector that throws.
  TParamInspectModel without(nullptr, baseBusy, view);
  EXPECT_THROW(
      {
        try {
          without.InitInspector("");
        } catch (const rtl::Exception& e) {
          EXPECT_STREQ(e.what(), "Internal error: no device services available!");
          // Rethrown so that EXPECT_THROW sees the exception. Swallowing it after the text check
          // would make the statement end normally and the test fail.
          throw;
        }
      },
      rtl::Exception);
}

TEST_F(InspectorModelTest, ListsShowTheLevelsFromFirstLevelAndShiftLeftAndRight) {
  Open(2);
  EXPECT_EQ(model->Lines(0).front().name, "Identification");
  EXPECT_EQ(model->Lines(1).size(), 0u);
  OpenPath(*model, {"Drive A", "Limits", "Limit inputs"});
  // Four levels in two lists: the deepest two are shown.
  EXPECT_EQ(model->FirstLevel(), 2);
  EXPECT_TRUE(model->GoLeftEnabled());
  EXPECT_FALSE(model->GoRightEnabled());
  // A list shows the level FirstLevel plus its own index: list 1 with first level 2 is level 3,
  // the contents of "Limit inputs".
  EXPECT_EQ(model->Lines(1).front().name, "Positive switch");
  EXPECT_EQ(model->PathText(), "Path: " + model->ParameterTree().PathText());
  model->GoLeftClick();
  EXPECT_EQ(model->FirstLevel(), 1);
  model->GoLeftClick();
  EXPECT_EQ(model->FirstLevel(), 0);
  // Shifting left does not close the deeper levels. With levels 0 and 1 on show, levels 2 and 3
  // are still open to the right, so the way back stays enabled.
  EXPECT_TRUE(model->GoRightEnabled());
  EXPECT_FALSE(model->GoLeftEnabled());
  model->GoLeftClick();  // nothing further left: only the beep
  EXPECT_EQ(model->FirstLevel(), 0);
  // The comparison is with the full event list, so it also proves that the two successful shifts
  // before made no sound.
  EXPECT_EQ(prompts.Events(), std::vector<std::string>{"beep"});
  model->GoRightClick();
  EXPECT_EQ(model->FirstLevel(), 1);
}

TEST_F(InspectorModelTest, FocusStaysInsideTheListsWhateverTheirNumber) {
  Open(1);
  OpenPath(*model, {"Drive A", "Limits"});
  // Two path entries open three levels (root, "Drive A", "Limits"); with a single list the last of
  // them, level 2, is the one shown.
  EXPECT_EQ(model->FirstLevel(), 2);
  model->GoLeftClick();
  model->GoLeftClick();
  // Opening the path and shifting may have asked for focus too; clearing leaves just the request
  // of the call under test.
  view.focus.clear();
  model->FocusDeepestList();  // the deepest selection lies right of the one list
  EXPECT_EQ(view.focus, std::vector<int>{0});
  // With no lists there is no valid index to focus, so neither call below may ask the view for any
  // focus, not even for index 0.
  model->SetListCount(0);  // minimised
  view.focus.clear();
  model->FocusDeepestList();
  model->GoRightClick();
  EXPECT_TRUE(view.focus.empty());
}

// One model walks through the whole table, so the order of rows matters: a row that is not
// editable and follows an editable one, such as "Supply voltage" after "Controller name", also
// proves that the old name, value and unit are cleared.
TEST_F(InspectorModelTest, ValueFieldsOnlyForWhatTheLevelMayWrite) {
  Open(3);
  struct Case {
    std::vector<std::string> path;
    bool editable;
  };
  const Case cases[] = {
      {{"System"}, false},                           // a folder
      {{"System", "Cycle time"}, true},              // word
      {{"System", "Temperature offset"}, true},      // signed word
      {{"System", "Controller name"}, true},         // text
      {{"System", "Supply voltage"}, false},         // read-only at every level
      {{"System", "Uptime"}, false},                 // status word
      {{"Communication", "Baud rate"}, true},        // plain word (type 64), edited like a word
      {{"System", "Drive channels"}, false},         // a selection is chosen, not typed
  };
  for (const Case& c : cases) {
    std::vector<std::string> path = c.path;
    // The rows for "Communication" leave out their parent; the full path becomes "System",
    // "Communication", "Baud rate".
    if (path.front() == "Communication") path.insert(path.begin(), "System");
    OpenPath(*model, path);
    EXPECT_EQ(model->EditEnabled(), c.editable) << path.back();
    EXPECT_EQ(model->UpdateEnabled(), c.editable) << path.back();
    // CurrentParameter is non-null exactly when the edit line is enabled. Other tests here rely on
    // this and take a non-null result as proof that the selection can be edited.
    EXPECT_EQ(model->CurrentParameter() != nullptr, c.editable) << path.back();
    if (!c.editable) {
      EXPECT_EQ(model->VarField(), "");
      EXPECT_EQ(model->VarEdit(), "");
      EXPECT_EQ(model->UnitField(), "");
    }
  }
}

TEST_F(InspectorModelTest, LinesShowValuesUnitsAndPictures) {
  Open(3);
  OpenPath(*model, {"System"});
  // Looks a line up by its name in whichever list shows it. A missing name has a negative list,
  // which must not reach Lines, so the failure is recorded and an empty line returned. ASSERT
  // cannot be used here because the lambda returns a value.
  const auto line = [this](const std::string& name) {
    const test::ListItem item = test::FindInLists(*model, name);
    EXPECT_GE(item.list, 0) << name;
    return item.list < 0 ? TInspectorLine{} : model->Lines(item.list)[item.index];
  };
  EXPECT_EQ(line("Cycle time"), (TInspectorLine{TInspectorLine::Kind::Value, "Cycle time:",
                                                " " + std::to_string(Memory(0xC008)) + " ms", TLineGlyph::None, false}));
  // The raw word counts tenths of a volt: 245 in memory is shown as 24.5 V. The value text carries
  // a leading blank and its unit, and the name ends in a colon.
  EXPECT_EQ(line("Supply voltage"),
            (TInspectorLine{TInspectorLine::Kind::Value, "Supply voltage:",
                            " " + rtl::FloatToStr(Memory(0xC009) * 0.1) + " V", TLineGlyph::LiveDim, true}));
  EXPECT_EQ(line("Uptime").value, std::to_string(Memory(0xC00C))) << "a status word shows its number";
  EXPECT_EQ(line("Drive channels").kind, TInspectorLine::Kind::Folder);
  EXPECT_EQ(line("Drive channels").glyph, TLineGlyph::Dir);
  EXPECT_EQ(line("System options").value, "Type?");
  // "System" is still open, so the path may start at one of its entries instead of at the root.
  OpenPath(*model, {"Drive channels"});
  int on = 0;
  for (const char* choice : {"One drive", "Two drives", "Four drives"}) {
    const TInspectorLine entry = line(choice);
    EXPECT_EQ(entry.kind, TInspectorLine::Kind::Entry);
    // Adds 1 for a selected entry and 0 otherwise. The sum must be 1 whichever choice the fixture
    // holds, so the test does not depend on that value.
    on += entry.glyph == TLineGlyph::RadioOn;
  }
  EXPECT_EQ(on, 1) << "the chosen choice";
}

TEST_F(InspectorModelTest, TheEditLineShowsTheScaledValueWithItsUnit) {
  Open(3);
  OpenPath(*model, {"System", "Temperature offset"});
  EXPECT_EQ(model->VarField(), "Temperature offset");
  // Memory returns an unsigned number, so the word has to be cast before scaling: 0xFF00 must give
  // -256 and thus -2.56, where the unsigned reading would give 652.8.
  EXPECT_EQ(model->VarEdit(), rtl::FloatToStr(static_cast<std::int16_t>(Memory(0xC00B)) * 0.01));
  EXPECT_EQ(model->UnitField(), "deg C");
}

class InspectorUpdateTest : public InspectorModelTest {
protected:
  // Opens three lists, selects an editable parameter and then clears the link's log, so that
  // Writes() afterwards holds what the update did and not what opening caused. A failed ASSERT
  // leaves this helper but not the test that called it.
  void Select(const std::vector<std::string>& path) {
    Open(3);
    OpenPath(*model, path);
    ASSERT_NE(model->CurrentParameter(), nullptr);
    controller->link.ClearLog();
  }
};

TEST_F(InspectorUpdateTest, WritesTheRawWordRoundedHalvesToEven) {
  Select({"System", "Cycle time"});  // 1 to 100 ms
  // 50.5 tells the rounding rules apart: halves upward would give 51, halves to even give 50. 51.5
  // becoming 52 rules out plain truncation. 1 and 100 are the limits themselves and must be
  // accepted.
  const std::pair<const char*, std::uint32_t> cases[] = {{"42", 42}, {"50.5", 50}, {"51.5", 52}, {"1", 1}, {"100", 100}};
  for (const auto& [text, raw] : cases) {
    model->UpdateButtonClick(text);
    EXPECT_EQ(Memory(0xC008), raw) << text;
    // After a successful write the edit line shows the value as stored, so a typed "50.5" turns
    // into "50".
    EXPECT_EQ(model->VarEdit(), std::to_string(raw));
  }
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(prompts.Events().empty()) << prompts.Events().front();
  EXPECT_FALSE(model->Working());
  EXPECT_FALSE(baseBusy);
  EXPECT_FALSE(controller->services.StoreFlag());
}

// With a step of 0.01 the limits -2.56 and 2.56 are the raw values -256 and 256. The negative one
// is stored as the word 0xFF00, hence the mask and the signed cast when reading it back.
TEST_F(InspectorUpdateTest, SignedValuesTakeTheirShownLimits) {
  Select({"System", "Temperature offset"});  // -2.56 to 2.56 deg C
  model->UpdateButtonClick("-2.56");
  EXPECT_EQ(static_cast<std::int16_t>(Memory(0xC00B) & 0xFFFF), -256);
  model->UpdateButtonClick("2.56");
  EXPECT_EQ(static_cast<std::int16_t>(Memory(0xC00B) & 0xFFFF), 256);
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(InspectorUpdateTest, OutsideTheRangeTheEditShowsTheLimitAndNothingIsWritten) {
  Select({"System", "Cycle time"});
  const std::uint32_t before = Memory(0xC008);
  // "100.2" shows that the range is checked on the typed number before rounding: rounded first it
  // would be 100 and pass. The second column is the limit nearest to the input, which replaces the
  // typed text.
  const std::pair<const char*, const char*> cases[] = {{"0", "1"}, {"0.4", "1"}, {"100.2", "100"}, {"-5", "1"}};
  for (const auto& [text, shown] : cases) {
    // Each rejected value opens one message box, so one answer is queued per row.
    prompts.Answer(Button::Ok);
    view.focus.clear();
    model->UpdateButtonClick(text);
    EXPECT_EQ(prompts.Texts().back(), "Value must be between 1 and 100!") << text;
    EXPECT_EQ(model->VarEdit(), shown) << text;
    EXPECT_EQ(view.focus, std::vector<int>{RecordingView::kEdit});
  }
  EXPECT_EQ(Memory(0xC008), before);
  // An unchanged memory word alone would not reveal a write of the same value; the empty write
  // list does.
  EXPECT_TRUE(controller->link.Writes().empty());
  EXPECT_EQ(prompts.Beeps().size(), 4u);
  EXPECT_FALSE(model->Working());
}

TEST_F(InspectorUpdateTest, TextIsNoNumberAndAFailedWriteKeepTheValue) {
  Select({"System", "Cycle time"});
  const std::uint16_t before = Parameter(0xC008).GetWord();
  prompts.Answer(Button::Ok);
  model->UpdateButtonClick("fast");
  // Text that is no number stays in the edit line so the user can correct it, unlike a number out
  // of range, which is replaced by the limit.
  EXPECT_EQ(model->VarEdit(), "fast");
  // From here a write to this parameter's address fails. The parameter object must keep its old
  // word, so the program does not show a value the controller never took, while the typed "7"
  // stays in the edit line.
  controller->link.FailWritesAt(Parameter(0xC008).PrimaryAddress());
  prompts.Answer(Button::Ok);
  model->UpdateButtonClick("7");
  ASSERT_EQ(prompts.Texts().size(), 2u);
  EXPECT_EQ(prompts.Texts()[0], "'fast' is not a valid floating point value");
  EXPECT_EQ(Parameter(0xC008).GetWord(), before);
  EXPECT_EQ(model->VarEdit(), "7");
  // The busy state has to be released on the failure path as well, otherwise later updates would
  // be refused.
  EXPECT_FALSE(model->Working());
  EXPECT_FALSE(baseBusy);
}

// "Axis nine" has exactly 9 characters and is written; "Axis ten!!" has 10 and is rejected before
// anything goes to the link.
TEST_F(InspectorUpdateTest, TextsOfAtMostNineCharacters) {
  Select({"System", "Controller name"});
  model->UpdateButtonClick("Axis nine");
  EXPECT_EQ(Parameter(0xC00A).GetText(), "Axis nine");
  controller->link.ClearLog();
  prompts.Answer(Button::Ok);
  model->UpdateButtonClick("Axis ten!!");
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"String must not contain more than 9 characters!"});
  EXPECT_TRUE(controller->link.Writes().empty());
}

TEST_F(InspectorUpdateTest, ARunningControllerIsStoppedOnlyWhenTheUserAgrees) {
  Select({"System", "Cycle time"});
  const std::uint32_t before = Memory(0xC008);
  controller->link.SetProgramRunning(true);
  // Cancel gives up the whole update: nothing is written, and the edit line returns to the stored
  // value instead of keeping "33".
  prompts.Answer(Button::Cancel);
  model->UpdateButtonClick("33");
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{TParamInspectModel::kChangeWhileRunning});
  EXPECT_EQ(Memory(0xC008), before);
  EXPECT_EQ(model->VarEdit(), std::to_string(before)) << "the shown value comes back";
  prompts.Answer(Button::Ok);
  model->UpdateButtonClick("33");
  EXPECT_EQ(Memory(0xC008), 33u);
  const auto& log = controller->link.Log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const auto& a) { return a.kind == parameters::test::FakeDeviceLink::Access::Kind::Stop; }));
}

// A nested update (through a wait that pumps events) is refused and leaves
// the running operation's busy state as it was.
TEST_F(InspectorUpdateTest, ARefusedNestedUpdateKeepsTheOuterBusyState) {
  Select({"System", "Cycle time"});
  // BeginBusy and the flag set by hand stand for an outer operation in progress. The update below
  // must be turned away before it touches either: if it cleared them on its way out, the outer
  // operation would go on without protection.
  ASSERT_TRUE(model->BeginBusy());
  baseBusy = true;
  model->UpdateButtonClick("12");
  EXPECT_TRUE(model->Working());
  EXPECT_TRUE(baseBusy);
  // The refusal is a beep without a message box, so no answer is queued.
  EXPECT_EQ(prompts.Events(), std::vector<std::string>{"beep"});
  model->EndBusy();
}

class StoredTwiceTest : public InspectorUpdateTest {
protected:
  StoredTwiceTest() {
    // Replaces the controller built by the base class. This is possible because no model exists
    // yet; Open takes its pointer later, from this one. In the plain fixture "Supply voltage"
    // cannot be edited, so Select would fail without the changed row.
    controller = std::make_unique<InspectedController>(
        "100KX04.mem", [](std::string& text) { test::Replace(text, "$C009,-,$168,$4100,16,1,$515,0,0,0,0", "$C009,-,$168,$4100,16,1,$73F,0,0,0,$3E8"); });
  }
};

TEST_F(StoredTwiceTest, IsWrittenWhileTheControllerRunsToBothAddresses) {
  Select({"System", "Supply voltage"});
  EXPECT_NE(model->PathText().find(" ($4100, 0.1)"), std::string::npos) << model->PathText();
  // No answer is queued although the program runs: this parameter is written without the question
  // that "Cycle time" brings up in the same state.
  controller->link.SetProgramRunning(true);
  model->UpdateButtonClick("24.5");
  EXPECT_TRUE(prompts.Events().empty());
  // 24.5 V in steps of 0.1 V is the raw value 245.
  EXPECT_EQ(Memory(0xC009), 245u);
  EXPECT_FALSE(controller->services.StoreFlag());
  const auto writes = controller->link.Writes();
  // The mask compares the low 16 bits of the logged address and ignores whatever is set above
  // them.
  EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const auto& w) { return (w.first & 0xFFFF) == 0x4100 && w.second == 245; }))
      << "the second address";
}

class EntryTest : public InspectorModelTest {
protected:
  EntryTest()
      : InspectorModelTest([](std::string& text) {
          // Limit switch bits that the service level may switch.
          for (const char* bit : {"$83E0,-,0,0,48,0,$15", "$83E1,-,0,0,48,0,$15"}) {
            std::string to = bit;
            // Swaps the last three characters, "$15", for "$1F" and leaves the rest of the row
            // alone. The row of "Home switch" is not changed, so it still serves as the bit
            // without permission.
            to.replace(to.size() - 3, 3, "$1F");
            test::Replace(text, bit, to);
          }
        }) {}
};

TEST_F(EntryTest, ADoubleClickChoosesAChoiceAndSwitchesABit) {
  Open(3);
  OpenPath(*model, {"System", "Drive channels"});
  const test::ListItem two = test::FindInLists(*model, "Two drives");
  model->ListBoxDblClick(two.list, two.index);
  // The expected word is read from the choice's own parameter, 0xC0F2, and not written as a
  // constant.
  EXPECT_EQ(Memory(0xC002), Parameter(0xC0F2).GetWord());
  EXPECT_EQ(model->Lines(two.list)[two.index].glyph, TLineGlyph::RadioOn);

  OpenPath(*model, {"Drive A", "Limits", "Limit inputs"});
  const std::uint32_t before = Memory(0x807F);
  const test::ListItem negative = test::FindInLists(*model, "Negative switch");
  model->ListBoxDblClick(negative.list, negative.index);
  // "Negative switch" is bit 1 of the word, mask 2. The exclusive or demands that this bit flips
  // and its neighbours stay: 5 becomes 7, and the second double click brings back 5.
  EXPECT_EQ(Memory(0x807F), before ^ 2u);
  model->ListBoxDblClick(negative.list, negative.index);
  EXPECT_EQ(Memory(0x807F), before);
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(EntryTest, WithoutTheRightOnlyTheMessage) {
  Open(3);
  OpenPath(*model, {"Drive A", "Limits", "Limit inputs"});
  const std::uint32_t before = Memory(0x807F);
  const test::ListItem home = test::FindInLists(*model, "Home switch");
  prompts.Answer(Button::Ok);
  model->ListBoxDblClick(home.list, home.index);
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: You don't have permission to change this parameter! [OK]"}));
  EXPECT_EQ(Memory(0x807F), before);
  // "Home switch" is bit 2, mask 4. The glyph still follows the real state of the bit but in its
  // dimmed form, as the bit cannot be switched.
  EXPECT_EQ(model->Lines(home.list)[home.index].glyph,
            (before & 4) != 0 ? TLineGlyph::SwitchOnDim : TLineGlyph::SwitchOffDim);
}

// Holds no controller or model, because each table row needs its own controller built with its own
// edit.
class PageKeyTest : public ::testing::Test {
protected:
  forms::ScriptedPrompts prompts;
  RecordingView view;
  bool baseBusy = false;
};

TEST_F(PageKeyTest, MovesToTheSameParameterOfTheNeighbouringClassification) {
  struct Case {
    const char* what;
    InspectedController::Edit edit;
    std::vector<std::string> path;
    bool up;
    std::uint16_t shown;  // 0: only the error beep
  };
  // Changes one number in the row of drive C from 1 to 2. Drive B then has no next neighbour in
  // its group, and Page Down has nowhere to go.
  const auto otherGroup = [](std::string& text) { test::Replace(text, "Drive C,$FC00,$8800,1,1,1", "Drive C,$FC00,$8800,1,2,1"); };
  const auto noClassification = [](std::string& text) { test::Replace(text, "Identification,$FF00,$0000", "Identification,$FFFF,$0001"); };
  // The same parameter in neighbouring drives lies 0x400 apart: "Position gain" is 0x8034 in drive
  // A and 0x8434 in drive B.
  const Case cases[] = {
      {"next sibling", {}, {"Drive A", "Controller", "Position gain"}, false, 0x8434},
      {"previous sibling", {}, {"Drive B", "Controller", "Position gain"}, true, 0x8034},
      {"other import group", otherGroup, {"Drive B", "Controller", "Position gain"}, false, 0},
      {"first of its group", {}, {"Drive A", "Controller", "Position gain"}, true, 0},
      {"no classification", noClassification, {"Identification", "Software version"}, false, 0},
      {"no parent classification", {}, {"System", "Cycle time"}, false, 0},
  };
  for (const Case& c : cases) {
    InspectedController controller("100KX04.mem", c.edit);
    TParamInspectModel model(&controller.services, baseBusy, view);
    model.InitInspector("");
    model.SetListCount(3);
    OpenPath(model, c.path);
    const test::ListItem item = test::FindInLists(model, c.path.back());
    // The prompts are shared by all rows and keep counting, so the beeps are compared with the
    // number before the key.
    const std::size_t beeps = prompts.Beeps().size();
    const std::string path = model.PathText();
    model.PageKey(item.list, item.index, c.up);
    if (c.shown == 0) {
      EXPECT_EQ(prompts.Beeps().size(), beeps + 1) << c.what;
      EXPECT_EQ(prompts.Beeps().back(), forms::BeepKind::Error) << c.what;
      EXPECT_EQ(model.PathText(), path) << c.what;
    } else {
      EXPECT_EQ(prompts.Beeps().size(), beeps) << c.what;
      // An ASSERT, since the next line dereferences the pointer.
      ASSERT_NE(model.CurrentParameter(), nullptr) << c.what;
      EXPECT_EQ(model.CurrentParameter()->Id(), c.shown) << c.what;
    }
  }
}

// Exports a configuration from a controller that lives only during construction, then opens the
// file over a separate link. The tests therefore work on the file's values, and any access in the
// link's log would come from the inspector or the file services.
class OfflineTest : public ::testing::Test {
protected:
  OfflineTest() {
    InspectedController online;
    parameters::ExportConfiguration(online.services, dalu::test::ProgramDir() / "axis.cfg", 0, 0, 0);
    parameters::TConfigReader file = parameters::TConfigReader::FromFile(dalu::test::ProgramDir() / "axis.cfg");
    // The reader is moved on by one line before OpenFile takes it over; keep this order.
    file.NextLine();
    services.OpenFile("Service", file);
  }
  // Declared before services, which is initialised with it.
  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services{link};
  forms::ScriptedPrompts prompts;
  RecordingView view;
  bool baseBusy = false;
};

TEST_F(OfflineTest, ShowsNotAvailableForValuesTheFileLacksAndDoesNotEditThem) {
  TParamInspectModel model(&services, baseBusy, view);
  model.InitInspector((dalu::test::ProgramDir() / "axis.cfg").string());
  model.SetListCount(3);
  // InitInspector gets the full path, but the caption shows the bare file name, and no port.
  EXPECT_EQ(model.Caption(), "Parameter-Inspector: " + services.Factory()->FindParameter(22)->GetText() +
                                 services.ProductName() + " configuration from file \"axis.cfg\"");
  OpenPath(model, {"System", "Uptime"});
  const test::ListItem uptime = test::FindInLists(model, "Uptime");
  EXPECT_EQ(model.Lines(uptime.list)[uptime.index].value, "n.a.");
  EXPECT_FALSE(model.EditEnabled());
  OpenPath(model, {"Cycle time"});
  EXPECT_TRUE(model.EditEnabled()) << "a saved value is edited in the file";
  EXPECT_TRUE(link.Log().empty());
}

// The window.

class InspectorWindowTest : public ::testing::Test {
protected:
  TMdiParamInspect* Open() {
    window = host.Create<TMdiParamInspect>(controller.services);
    return window;
  }
  // The body runs before the members are destroyed, so the window closes while its controller,
  // prompts and host still exist. The QPointer turns null when the window is deleted, which covers
  // tests that closed it themselves.
  ~InspectorWindowTest() override {
    if (window) window->CloseWithoutQuery();
  }
  InspectedController controller;
  forms::ScriptedPrompts prompts;
  test::MdiHost host{{900, 600}};
  QPointer<TMdiParamInspect> window;
};

TEST_F(InspectorWindowTest, OneListPer205PixelsAndNeverNarrowerThanTheEditLine) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(window->size(), QSize(537, 348));
  const int widths[] = {537, 640, 845, 1050};
  for (const int width : widths) {
    window->resize(width, 348);
    // Integer division: 537 gives 512 / 205 = 2 lists, and 640 is the first width with three, as
    // 615 / 205 is exactly 3. 845 and 1050 are the same thresholds for four and five.
    EXPECT_EQ(static_cast<int>(window->ListBoxes().size()), (width - 25) / 205) << width;
    EXPECT_EQ(window->Model().ListCount(), (width - 25) / 205);
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width, hence
    // the + 1.
    const QRect last = window->ListBoxes().back()->geometry();
    EXPECT_EQ(last.right() + 1, window->ListBoxPanel().width()) << "the last list reaches the right edge";
  }
  window->resize(200, 348);
  // The button's right edge is mapped to window coordinates and compared with the width the window
  // really took, which need not be the 200 asked for.
  const int updateRight = window->UpdateButton().mapTo(window, QPoint(window->UpdateButton().width(), 0)).x();
  EXPECT_LE(updateRight + 10, window->width()) << "the Update button stays visible";
}

TEST_F(InspectorWindowTest, ClosingIsRefusedWhileAValueIsRead) {
  ASSERT_NE(Open(), nullptr);
  bool closed = true;
  // A close arriving while the window waits for the controller.
  auto& model = window->Model();
  ASSERT_TRUE(model.BeginBusy());
  prompts.Answer(Button::Ok);
  // While busy, CanClose shows a message and returns false. After EndBusy it returns true without
  // a further answer being queued.
  closed = window->CanClose();
  model.EndBusy();
  EXPECT_FALSE(closed);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Application is busy!"});
  EXPECT_TRUE(window->CanClose());
}

TEST_F(InspectorWindowTest, PaintingReadsNothingFromTheController) {
  ASSERT_NE(Open(), nullptr);
  OpenPath(window->Model(), {"Drive A", "Controller"});
  // Opening the folder may read from the controller; painting may not. The log is cleared between
  // the two, and grab() then paints the window at once, so any access recorded is due to painting.
  controller.link.ClearLog();
  const QImage picture = window->grab().toImage();
  EXPECT_FALSE(picture.isNull());
  EXPECT_TRUE(controller.link.Log().empty());
}

TEST_F(InspectorWindowTest, LendsItsControllerToTheTuningToolUntilItCloses) {
  TSetFFForm* tool = CreateTuningTool(&host.area);
  ASSERT_NE(Open(), nullptr);
  window->Button("BitBtn1").click();
  EXPECT_EQ(tool->DeviceServices(), &controller.services);
  EXPECT_TRUE(tool->isVisible());
  window->CloseWithoutQuery();
  // Qt carries out a deferred deletion only from the event loop, which does not run here, so it is
  // forced. Afterwards the tool must have dropped its pointer to the services.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(tool->DeviceServices(), nullptr);
  delete tool;
}

TEST_F(InspectorWindowTest, KeysInTheListsNavigateEditCopyAndPaste) {
  ASSERT_NE(Open(), nullptr);
  // (700 - 25) / 205 is 3, enough for the three levels of the paths below without shifting, so
  // list indexes equal levels.
  window->resize(700, 348);
  ASSERT_EQ(window->ListBoxes().size(), 3u);
  // Gives drive A's "Integral time" a recognisable value before the path is opened; the paste at
  // the end must bring it to drive C.
  controller.link.Put(controller.Parameter(0x8036).PrimaryAddress(), 555);
  OpenPath(window->Model(), {"Drive A", "Controller", "Integral time"});
  QListWidget& deepest = *window->ListBoxes()[2];
  // Page Down: the same parameter of drive B.
  QTest::keyClick(&deepest, Qt::Key_PageDown);
  ASSERT_NE(window->Model().CurrentParameter(), nullptr);
  EXPECT_EQ(window->Model().CurrentParameter()->Id(), 0x8436);
  // A digit typed into a list starts the edit line with it.
  QTest::keyClick(window->ListBoxes()[2], Qt::Key_7);
  EXPECT_EQ(window->VarEdit().text(), "7");
  EXPECT_TRUE(window->UpdateButton().isEnabled());
  QTest::keyClick(&window->VarEdit(), Qt::Key_Escape);
  // Escape drops the typed "7" and shows the controller's value again; nothing was written.
  EXPECT_EQ(window->VarEdit().text().toStdString(), std::to_string(controller.Memory(0x8436)));
  // Ctrl+C on drive A's controller folder, Ctrl+V on drive C's.
  OpenPath(window->Model(), {"Drive A", "Controller"});
  // List 1 is the one in which the "Controller" folder is selected, so the key acts on the folder
  // and not on a parameter inside it.
  QTest::keyClick(window->ListBoxes()[1], Qt::Key_C, Qt::ControlModifier);
  OpenPath(window->Model(), {"Drive C", "Controller"});
  QTest::keyClick(window->ListBoxes()[1], Qt::Key_V, Qt::ControlModifier);
  // 0x8836 is drive C's counterpart of 0x8036, so the 555 set above has been copied.
  EXPECT_EQ(controller.Memory(0x8836), 555u);
  EXPECT_TRUE(prompts.Events().empty()) << prompts.Events().front();
}

TEST_F(InspectorWindowTest, PrintsThroughThePrintDialog) {
  ASSERT_NE(Open(), nullptr);
  // Answers the print dialog without any settings. The click must still end with the busy state
  // released.
  prompts.AnswerPrint(std::nullopt);
  window->Button("PrintButton").click();
  EXPECT_EQ(prompts.PrintDialogs().size(), 1u);
  EXPECT_FALSE(window->Model().Working());
}

TEST_F(InspectorWindowTest, ShowsTheEditLineAndTheListsOfTheSelection) {
  window = host.Create<TMdiParamInspect>(controller.services);
  ASSERT_NE(window, nullptr);
  // The window sits inside an MDI frame, so the frame is resized. The cast gives null for another
  // kind of parent, and the size is then left as it is.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame->resize(700, 380);
  OpenPath(window->Model(), {"Drive A", "Controller", "Position gain"});
  EXPECT_EQ(window->VarField().text(), "Position gain");
  EXPECT_EQ(window->VarEdit().text().toStdString(), window->Model().VarEdit());
  EXPECT_TRUE(window->UpdateButton().isEnabled());
  EXPECT_EQ(window->PathPanel().text().toStdString(), window->Model().PathText());
  // The window must mirror the model list by list, in the number of rows and in the selected row.
  for (int i = 0; i < static_cast<int>(window->ListBoxes().size()); ++i) {
    EXPECT_EQ(window->ListBoxes()[i]->count(), static_cast<int>(window->Model().Lines(i).size()));
    EXPECT_EQ(window->ListBoxes()[i]->currentRow(), window->Model().Selection(i));
  }
  EXPECT_FALSE(window->Button("OlePrintButton").isVisible()) << "service level";
  dalu::test::SaveScreenshot(*window->parentWidget(), "TMdiParamInspect");
}

}  // namespace
}  // namespace dalu::tools
