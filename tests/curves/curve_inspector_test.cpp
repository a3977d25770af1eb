/*
 * Checks the curve inspector's logic without a window: the model is driven through clicks, keys
 * and selections, and a recording view, scripted prompts and fake editors stand in for the user. A
 * test fills the lists, selects lines through Inspector::Select, queues the answers to the
 * questions it expects, and then triggers the action. Results are read from the two lists, the
 * enabled state of the buttons, the memo lines and the texts of the prompts. Answers have to be
 * queued before the action, because the model asks while it is still handling the call.
 */
#include "curves/curve_inspector.h"

#include <gtest/gtest.h>

#include "curves/curve_dialogs.h"
#include "curves/curve_section.h"
#include "curves/curve_time.h"
#include "parameters/device_services.h"
#include "curves/drive_types.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/parameters/fake_device_link.h"
#include "tests/support/test_env.h"

namespace dalu::curves {
namespace {

using forms::Button;
using B = TInspectorButton;
using L = TInspectorList;

// Keeps the memo lines and ignores the other callbacks, so the tests read list and button state
// from the model itself.
class TRecordingView : public TCurveInspectorView {
public:
  std::vector<std::string> memo;
  void WriteToMemo(const std::string& line) override { memo.push_back(line); }
  void SetHourglass(bool) override {}
  void EnableForm(bool) override {}
  void FocusList(TInspectorList) override {}
  void ButtonsChanged() override {}
  void ListsChanged() override {}
};

// Editors that answer OK (or Cancel) and record what they were given.
class TFakeDialogs : public TCurveDialogs {
public:
  // Replaces the current dialogs and remembers those it displaced; the destructor puts them back,
  // so one test's fakes do not reach the next. The object has to live as long as the model may
  // open an editor.
  TFakeDialogs() : previous_(SetCurveDialogs(this)) {}
  ~TFakeDialogs() override { SetCurveDialogs(previous_); }
  bool EditCurve(TCurve& curve, parameters::TDeviceServices*) override {
    edited.push_back(curve.GetName());
    editedCounts.push_back(curve.GetCount());
    return ok;
  }
  bool EditTable(TMulti& table, parameters::TDeviceServices*) override {
    edited.push_back(table.GetName());
    return ok;
  }
  std::optional<int> AskNumber(int value, int maximum, int minimum, const std::string& caption,
                               const std::string& text, const std::string&) override {
    // Stored as value, maximum, minimum, the order of the parameters. The answer is the proposed
    // value itself, so a test that accepts goes on with the model's own proposal.
    asked.push_back({value, maximum, minimum});
    askedTexts.push_back(caption + " / " + text);
    if (!ok) return std::nullopt;
    return value;
  }

  // False makes each of the three dialogs answer as cancelled; the calls are still recorded.
  bool ok = true;
  std::vector<std::string> edited;
  std::vector<int> editedCounts;
  std::vector<std::array<int, 3>> asked;
  std::vector<std::string> askedTexts;

private:
  TCurveDialogs* previous_;
};

// The model is declared last and so is destroyed first, before the view, the services and the busy
// flag it was given.
struct Inspector {
  // The port is set before the model is built, so its first look at the services already shows the
  // wanted state.
  explicit Inspector(std::uint8_t port = 1) {
    services.SetPortOpen(port);
    model = std::make_unique<TCurveInspector>(view, &services, 0x86000, busy);
  }
  // All points get the value first except the last one, which gets last, so a test sets just the
  // two ends that matter for joining. With a single point, last wins.
  void AddCurve(const std::string& name, int points, double time, std::int32_t first = 0, std::int32_t last = 0,
                int motor = MotorCorvak) {
    auto curve = TCurves::NewCurve();
    curve->ClearPoints();
    for (int i = 0; i < points; ++i) curve->AppendPoint(i == points - 1 ? last : first);
    curve->SetTime(time);
    curve->SetName(name);
    curve->SetMotorType(motor);
    model->Curves().AddToCurveList(std::move(curve));
  }
  void AddTable(const std::string& name) {
    auto table = TCurves::NewTable();
    table->SetName(name);
    model->Curves().AddToCurveList(std::move(table));
  }
  // Replaces the whole selection: each line is cleared before the given ones are set. The focus
  // goes to the first line given, or to -1 when none is given. The mouse calls come at the end, so
  // the model handles them with the new selection in place.
  void Select(L list, std::initializer_list<int> lines) {
    for (int line = 0; line < model->Count(list); ++line) model->SetSelected(list, line, false);
    for (int line : lines) model->SetSelected(list, line, true);
    model->SetFocusedLine(list, lines.size() > 0 ? *lines.begin() : -1);
    model->ListMouseDown(list);
    model->ListMouseUp(list);
  }

  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services{link};
  TRecordingView view;
  bool busy = false;
  std::unique_ptr<TCurveInspector> model;
};

TEST(CurveInspector, OfflineNeverUploadsOrDownloads) {
  Inspector inspector(parameters::PortOffline);
  inspector.AddCurve("A", 3, 100);
  inspector.Select(L::Curves, {0});
  // The move works offline too, which gives the buttons below a filled download list to judge.
  inspector.model->Click(B::MoveRight);
  EXPECT_EQ(inspector.model->Curves().DownloadCount(), 1);
  EXPECT_FALSE(inspector.model->Enabled(B::Upload));
  EXPECT_FALSE(inspector.model->Enabled(B::Download));
  EXPECT_TRUE(inspector.model->Enabled(B::Save));
  Inspector online;
  online.AddCurve("A", 3, 100);
  online.Select(L::Curves, {0});
  online.model->Click(B::MoveRight);
  EXPECT_TRUE(online.model->Enabled(B::Upload));
  EXPECT_TRUE(online.model->Enabled(B::Download));
}

TEST(CurveInspector, TablesInTheSelectionAndTheDownloadList) {
  forms::ScriptedPrompts prompts;
  Inspector inspector;
  inspector.AddTable("T1");
  inspector.AddTable("T2");
  inspector.AddCurve("C", 3, 100);
  // Two tables at once would break the limit of one table in the download list, so the move is
  // disabled. One table with one curve may move, but a table in the selection rules out Join.
  inspector.Select(L::Curves, {0, 1});
  EXPECT_FALSE(inspector.model->Enabled(B::MoveRight));
  EXPECT_FALSE(inspector.model->Enabled(B::Join));
  inspector.Select(L::Curves, {0, 2});
  EXPECT_TRUE(inspector.model->Enabled(B::MoveRight));
  EXPECT_FALSE(inspector.model->Enabled(B::Join));
  inspector.model->Click(B::MoveRight);
  EXPECT_EQ(inspector.model->Curves().DownloadCount(), 2);
  EXPECT_EQ(inspector.model->Curves().DownloadList()[0]->GetName(), "T1");
  inspector.Select(L::Curves, {0});
  prompts.Answer(Button::Ok);
  inspector.model->Click(B::MoveRight);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Only one multitrigger table is allowed in the download window."}));
  EXPECT_EQ(inspector.model->Curves().DownloadCount(), 2);
}

TEST(CurveInspector, SaveTakesTheKindFromTheFileName) {
  forms::ScriptedPrompts prompts;
  Inspector inspector;
  inspector.AddCurve("A", 3, 100);
  inspector.Select(L::Curves, {0});
  inspector.model->Click(B::MoveRight);
  // The first answer is for the file dialog, the second closes the warning about the ".txt" name.
  prompts.AnswerFile((test::ProgramDir() / "curves.txt").string());
  prompts.Answer(Button::Ok);
  inspector.model->Click(B::Save);
  EXPECT_EQ(prompts.Events().back(), "Warning: Invalid filetype was selected. Job not processed. [OK]");
  EXPECT_FALSE(std::filesystem::exists(test::ProgramDir() / "curves.txt"));

  // The refused save left the download list filled, so the same click works once the name ends in
  // ".csv".
  prompts.AnswerFile((test::ProgramDir() / "curves.csv").string());
  inspector.model->Click(B::Save);
  EXPECT_TRUE(std::filesystem::exists(test::ProgramDir() / "curves.csv"));
  EXPECT_EQ(inspector.view.memo.back(), "File saved.");
}

TEST(CurveInspector, JoinProposesTheFinestStepAndAsksAboutGaps) {
  forms::ScriptedPrompts prompts;
  TFakeDialogs dialogs;
  Inspector inspector;
  // A has 100 intervals in 100 ms, a step of 1 ms; B has 100 intervals in 200 ms, a step of 2 ms.
  // The finer step over the joined 300 ms gives 300 intervals, so 301 points are proposed. A ends
  // at 500 and B starts at 600, which brings up the question about the gap.
  inspector.AddCurve("A", 101, 100, 0, 500);
  inspector.AddCurve("B", 101, 200, 600, 700);
  inspector.Select(L::Curves, {0, 1});
  ASSERT_TRUE(inspector.model->Enabled(B::Join));
  prompts.Answer(Button::Yes);
  inspector.model->Click(B::Join);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{
                                 "End point in curve 1 and start point in curve 2 are not the same. Proceed anyway?"}));
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0], (std::array<int, 3>{301, 4048, 3}));
  EXPECT_EQ(dialogs.askedTexts[0], "Asking for curve length / The proposed length for the curve is 301.");
  EXPECT_EQ(dialogs.editedCounts, (std::vector<int>{301}));
  // The join adds a third curve and leaves its two sources in the list.
  EXPECT_EQ(inspector.model->Curves().CurveCount(), 3);
}

TEST(CurveInspector, JoinOffersNoMorePointsThanTheJoinedTimeAllows) {
  TFakeDialogs dialogs;
  Inspector inspector;
  // Two curves of 10 ms make 20 ms, and the limit for that time replaces the 4048 of the longer
  // join. All points are 0, so the ends meet and no question about a gap needs an answer.
  inspector.AddCurve("A", 5, 10);
  inspector.AddCurve("B", 5, 10);
  inspector.Select(L::Curves, {0, 1});
  inspector.model->Click(B::Join);
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0][1], MaxPointCount(20));
  EXPECT_LE(dialogs.asked[0][0], MaxPointCount(20));
}

TEST(CurveInspector, DeletingAChangedCurve) {
  struct Case {
    Button answer;
    bool deleted;
  };
  // No drops the changes and deletes the curve; Cancel gives up the delete as well.
  for (const Case c : {Case{Button::No, true}, Case{Button::Cancel, false}}) {
    forms::ScriptedPrompts prompts;
    Inspector inspector;
    inspector.AddCurve("A", 3, 100);
    inspector.model->Curves().CurveList()[0]->SetChanged(true);
    inspector.Select(L::Curves, {0});
    // The first Yes confirms the delete, the second answer goes to the question about saving.
    prompts.Answer(Button::Yes);
    prompts.Answer(c.answer);
    inspector.model->ListKeyDown(L::Curves, {TInspectorKey::Delete});
    EXPECT_EQ(prompts.Texts()[1], "Curve 1 \"A\" has been changed. Save now?");
    EXPECT_EQ(inspector.model->Curves().CurveCount(), c.deleted ? 0 : 1);
  }
}

TEST(CurveInspector, ADeleteWhoseSaveFailsKeepsTheCurve) {
  forms::ScriptedPrompts prompts;
  Inspector inspector;
  inspector.AddCurve("A", 3, 100);
  // An invalid curve is not saved: the save answers false.
  auto& curve = static_cast<TCurve&>(*inspector.model->Curves().CurveList()[0]);
  curve.SetChanged(true);
  curve.SetValid(false);
  inspector.Select(L::Curves, {0});
  // One Yes for the delete, one for saving first, then the file name. The curve must survive,
  // because its changes reached no file.
  prompts.Answer(Button::Yes);
  prompts.Answer(Button::Yes);
  prompts.AnswerFile((test::ProgramDir() / "a.csv").string());
  inspector.model->DeleteCurve(L::Curves);
  EXPECT_EQ(inspector.model->Curves().CurveCount(), 1);
  EXPECT_EQ(inspector.view.memo.back(), "Could not save curves to file.");
}

TEST(CurveInspector, DeleteWithoutSelection) {
  forms::ScriptedPrompts prompts;
  Inspector inspector;
  // The list is still empty here, and that is reported ahead of the missing selection. The second
  // call has a curve but no selected line.
  prompts.Answer(Button::Ok);
  inspector.model->DeleteCurve(L::Curves);
  inspector.AddCurve("A", 3, 100);
  prompts.Answer(Button::Ok);
  inspector.model->DeleteCurve(L::Curves);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"No curves in the curve box.", "No curve selected."}));
}

TEST(CurveInspector, AFailedLoadNamesItsLogAndListsTheErrors) {
  forms::ScriptedPrompts prompts;
  Inspector inspector;
  const std::filesystem::path file = test::ProgramDir() / "CURVES.CSV";
  // The third line is not a keyword the loader knows. The curve begun before it is dropped with
  // the rest of the file, so the list stays empty.
  test::WriteFile(file, "$CURVE,1\n$NAME,Bad\n$NOTAKEYWORD\n");
  prompts.AnswerFile(file.string());
  prompts.Answer(Button::Ok);
  inspector.model->Click(B::Open);
  ASSERT_FALSE(prompts.Boxes().empty());
  // The log takes the name of the curve file with its ending replaced: CURVES.CSV gives
  // CURVES.log.
  EXPECT_EQ(prompts.Boxes().back().text, "Errors in curve file. Please refer to the file CURVES.log.");
  EXPECT_EQ(prompts.Events()[1], "beep");
  EXPECT_EQ(inspector.view.memo.back(), "File loaded failed.");
  EXPECT_GT(inspector.view.memo.size(), 2u);  // the log's lines
  EXPECT_EQ(inspector.model->Curves().CurveCount(), 0);
}

TEST(CurveInspector, CloseIsRefusedWhileATransferRuns) {
  forms::ScriptedPrompts prompts;
  Inspector inspector;
  inspector.busy = true;
  EXPECT_FALSE(inspector.model->FormCloseQuery());
  // The refusal is a beep alone, with no box to answer. The model follows the flag it was given at
  // construction, so clearing it allows the close at once.
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"beep"}));
  inspector.busy = false;
  EXPECT_TRUE(inspector.model->FormCloseQuery());
}

TEST(CurveInspector, PasteIntoAnEmptyListAppends) {
  Inspector inspector;
  inspector.AddCurve("A", 3, 100);
  inspector.Select(L::Curves, {0});
  // The move empties the curve list, so the one curve counted at the end can only come from the
  // paste.
  inspector.model->Click(B::MoveRight);
  inspector.Select(L::Download, {0});
  inspector.model->ListKeyDown(L::Download, {TInspectorKey::C, true});
  // With no focused line there is no place to insert at, and the paste has to append.
  inspector.model->SetFocusedLine(L::Curves, -1);
  inspector.model->ListKeyDown(L::Curves, {TInspectorKey::Insert, false, true});
  EXPECT_EQ(inspector.model->Curves().CurveCount(), 1);
  EXPECT_EQ(inspector.model->Curves().CurveList()[0]->GetName(), "A");
}

TEST(CurveInspector, ADownloadOfAnInvalidItemSaysItFailed) {
  forms::ScriptedPrompts prompts;
  Inspector inspector;
  inspector.AddCurve("A", 3, 100);
  inspector.model->Curves().CurveList()[0]->SetChanged(false);
  static_cast<TCurve&>(*inspector.model->Curves().CurveList()[0]).SetValid(false);
  inspector.Select(L::Curves, {0});
  // An invalid item may be moved to the download list; it is the download that refuses it, before
  // any write reaches the link.
  inspector.model->Click(B::MoveRight);
  prompts.Answer(Button::Yes);
  inspector.model->Click(B::Download);
  EXPECT_EQ(inspector.view.memo.back(), "Download failed.");
  EXPECT_TRUE(inspector.link.Writes().empty());
}

TEST(CurveInspector, RowsShowThePlayTimeWithItsDigits) {
  Inspector inspector;
  inspector.AddCurve("Ramp", 1251, 1000);  // an increment of exactly 1: plays in 1000 ms
  // The curve is set to 1000 ms but the row shows 999.992, because the column gives the time the
  // curve plays in rather than the time asked for.
  inspector.AddCurve("Long", 1000, 1000);
  inspector.AddTable("Table");
  const auto ramp = inspector.model->RowTexts(L::Curves, 0);
  EXPECT_EQ(ramp, (std::array<std::string, 5>{"1", "Ramp", GetMotTypStr(MotorCorvak), "1251", "1000"}));
  EXPECT_EQ(inspector.model->RowTexts(L::Curves, 1)[4], "999.992");
  // A table has no single motor type, length or time, so those three columns stay empty. A line
  // past the end gives five empty texts instead of an error.
  EXPECT_EQ(inspector.model->RowTexts(L::Curves, 2), (std::array<std::string, 5>{"3", "Table", "", "", ""}));
  EXPECT_EQ(inspector.model->RowTexts(L::Curves, 3), (std::array<std::string, 5>{}));
}

TEST(CurveInspector, ShortcutsClickEnabledButtonsOnly) {
  forms::ScriptedPrompts prompts;
  Inspector inspector;
  inspector.AddCurve("A", 3, 100);
  inspector.AddCurve("B", 3, 100);
  inspector.Select(L::Curves, {1});
  EXPECT_TRUE(inspector.model->FormKeyDown({TInspectorKey::Up, true}));
  EXPECT_EQ(inspector.model->Curves().CurveList()[0]->GetName(), "B");
  EXPECT_TRUE(inspector.model->IsSelected(L::Curves, 0));
  // B is now the first line and cannot go higher. The second key press is still reported as taken,
  // although it changes nothing.
  EXPECT_FALSE(inspector.model->Enabled(B::MoveUp));
  EXPECT_TRUE(inspector.model->FormKeyDown({TInspectorKey::Up, true}));
  EXPECT_EQ(inspector.model->Curves().CurveList()[0]->GetName(), "B");
  // "7" is Save: disabled while the download list is empty.
  EXPECT_TRUE(inspector.model->FormKeyDown({static_cast<TInspectorKey>(static_cast<int>(TInspectorKey::Digit1) + 6)}));
  // Had the disabled button been clicked, Save would have asked for a file name. A plain C,
  // without the modifier, is left to others and answers false.
  EXPECT_TRUE(prompts.FileDialogs().empty());
  EXPECT_FALSE(inspector.model->FormKeyDown({TInspectorKey::C}));
}

}  // namespace
}  // namespace dalu::curves
