/*
 * Drives the curve editor as a user would, without a window: text is typed into fields, grid cells
 * are committed, buttons are pressed, and the curve, the controls and the recorded prompts are
 * compared. A test usually prepares the curve, calls Open, queues the answers and only then
 * triggers the action, because prompts and value dialogs are answered during the call. The tests
 * share the fixture's one curve, which the editor changes in place. Positions in the curve are
 * whole steps, while fields and cells show scaled lengths.
 */
#include "curves/curve_editor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "curves/curve_time.h"
#include "curves/drive_types.h"
#include "parameters/device_services.h"
#include "platform/rtl/numbers.h"
#include "tests/curves/curve_editor_fixture.h"
#include "tests/parameters/fake_device_link.h"

namespace dalu::curves {
namespace {

using forms::Button;
using test::CurveEditorTest;
using Strings = std::vector<std::string>;

// A Corvak move whose speed and accelerations lie inside the type's range.
void MakeMove(TCurve& curve, const std::string& wizard) {
  curve.SetWizardType(wizard);
  curve.SetStartPosition(0);
  curve.SetStopPosition(10000);
  curve.SetSpeed(1);
  curve.SetStartAcc(20);
  curve.SetStopAcc(20);
}

// n & (n - 1) clears the lowest set bit, so a power of two leaves 0, while 100 & 99 leaves 96. The
// test n > 0 keeps out 0, which would pass the bit test.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

TEST_F(CurveEditorTest, LaysOutTheControlsOfTheWizard) {
  MakeMove(curve, "Limited Jerk");
  Open();
  EXPECT_EQ(editor.Field(TEditControl::StartPoint).caption, "Start Point [mm]");
  EXPECT_EQ(editor.Field(TEditControl::Speed).caption, "max Speed [m/s]");
  EXPECT_EQ(editor.Field(TEditControl::StopAcc).caption, "max Stop Acc [m/s^2]");
  EXPECT_TRUE(editor.Field(TEditControl::Speed).visible);
  EXPECT_FALSE(editor.Field(TEditControl::Time).enabled);  // the move computes its time
  EXPECT_FALSE(editor.GridVisible());
  EXPECT_TRUE(editor.Button(TEditButton::Calculate).visible);
  EXPECT_EQ(editor.Field(TEditControl::EndPoint).text, "195.3");
  EXPECT_EQ(editor.Field(TEditControl::StartAcc).text, "20");
  EXPECT_EQ(editor.WizardCombo().Text(), "Limited Jerk");
  EXPECT_EQ(editor.DriveTypeCombo().items, (Strings{"Corvak", "Stepper", "Magnet"}));
  EXPECT_EQ(editor.DriveTypeCombo().Text(), "Corvak");
  EXPECT_EQ(editor.UnitLabel(), "[ms]");
  EXPECT_EQ(editor.Field(TEditControl::Time).text, "1008.231");  // as played

  editor.ToggleTimeMode();
  EXPECT_EQ(editor.TimeButtonCaption(), "Frequency");
  EXPECT_EQ(editor.UnitLabel(), "[Hz]");
  // The frequency follows from the played time: 1000 / 1008.231 = 0.992.
  EXPECT_EQ(editor.Field(TEditControl::Time).text, "0.992");

  curve.SetWizardType("Manual");
  // The curve was changed behind the editor's back, so it has to be opened again before the
  // controls follow the new wizard.
  Open();
  EXPECT_TRUE(editor.GridVisible());
  EXPECT_FALSE(editor.Field(TEditControl::StartPoint).visible);
  EXPECT_FALSE(editor.Button(TEditButton::Calculate).visible);
  // Row 0 holds the headings and column 0 the numbers, so point i of the curve stands in row i +
  // 1.
  EXPECT_EQ(editor.GridText(0, 0), " Nbr");
  EXPECT_EQ(editor.GridText(0, 1), "Position [mm]");
  EXPECT_EQ(editor.GridText(2, 0), " 2");
  EXPECT_EQ(editor.GridText(2, 1), " 0");
  EXPECT_EQ(editor.TakeFocus()->control, TEditControl::Grid);
}

TEST_F(CurveEditorTest, LeavingFieldsWithoutTypingKeepsEveryStartPoint) {
  // The display step (0.02 mm) is coarser than a Corvak step (0.01953 mm):
  // what a field shows is not always the stored value, so an untouched
  // field must not be committed.
  MakeMove(curve, "Sine");
  Open();
  const TLengthDisplay display(MotorCorvak);
  int differing = 0;
  for (std::int32_t steps = -32256; steps <= 32256; ++steps) {
    curve.SetStartPosition(steps);
    // Reloads the text from the curve, as the position was set directly and not through the
    // editor.
    editor.RevertField(TEditControl::StartPoint);
    const double shown = rtl::StrToFloat(editor.Field(TEditControl::StartPoint).text);
    // Does what a commit of the shown text would do. 21 steps show as 0.42, and 0.42 / 0.01953 =
    // 21.5 rounds to 22, so 21 counts as differing.
    if (rtl::Round(display.WholeSteps(shown) / display.Scale()) != steps) ++differing;
    ASSERT_TRUE(editor.ExitField(TEditControl::StartPoint));
    ASSERT_EQ(curve.StartPosition(), steps);
  }
  // Keeps the test meaningful: if texts converted back exactly, the loop would pass even with
  // untouched fields being committed.
  EXPECT_GT(differing, 1000);  // the shown text alone would have moved these
  EXPECT_TRUE(curve.IsValid());
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(CurveEditorTest, MovingThroughTheGridWithoutTypingKeepsEveryPoint) {
  // Every Corvak value whose shown text reads back as another value.
  const TLengthDisplay display(MotorCorvak);
  std::vector<std::int32_t> moved;
  // The cap of 4000 keeps the list within the 4048 points a curve can hold.
  for (std::int32_t steps = -32256; steps <= 32256 && moved.size() < 4000; ++steps) {
    const double shown = rtl::StrToFloat(display.Text(steps));
    if (rtl::Round(display.WholeSteps(shown) / display.Scale()) != steps) moved.push_back(steps);
  }
  ASSERT_GT(moved.size(), 1000u);
  SetPoints(moved);
  Open();
  // Editing starts in row 1, so size - 1 moves down end in the last row. The move up and the mouse
  // click after it leave a cell in two further ways, and neither may store the rounded text.
  for (std::size_t i = 1; i < moved.size(); ++i) ASSERT_TRUE(editor.CommitGridCell(TGridMove::Down));
  EXPECT_EQ(editor.EditRow(), static_cast<int>(moved.size()));
  ASSERT_TRUE(editor.CommitGridCell(TGridMove::Up));
  EXPECT_TRUE(editor.GridMouseDown(1));
  EXPECT_EQ(Points(), moved);
  EXPECT_FALSE(curve.IsChanged());
}

TEST_F(CurveEditorTest, TypedValuesAreStoredInWholeSteps) {
  MakeMove(curve, "Point To Point");
  Open();
  ASSERT_TRUE(Type(TEditControl::StartPoint, "0.42"));
  EXPECT_EQ(curve.StartPosition(), 22);  // 0.42 / 0.01953 = 21.5
  // 22 steps are 0.42966 mm, which shows as 0.42 again, so the text stays as typed although 21
  // steps would show the same.
  EXPECT_EQ(editor.Field(TEditControl::StartPoint).text, "0.42");
  // New move values no longer match the calculated points, so the curve is invalid and OK stays
  // disabled until a calculation.
  EXPECT_FALSE(curve.IsValid());
  EXPECT_FALSE(editor.Button(TEditButton::Ok).enabled);
  EXPECT_TRUE(editor.Button(TEditButton::Undo).enabled);
  ASSERT_TRUE(Type(TEditControl::Speed, "2.5"));
  EXPECT_DOUBLE_EQ(curve.Speed(), 2.5);
  // 22 characters are accepted; the refusal test below uses a name of 23.
  ASSERT_TRUE(Type(TEditControl::Name, "Exactly twenty-two ch."));
  EXPECT_EQ(curve.GetName(), "Exactly twenty-two ch.");
  EXPECT_TRUE(prompts.Events().empty());
}

TEST_F(CurveEditorTest, RefusedInputsNameTheirLimits) {
  const struct {
    int motor;
    TEditControl field;
    const char* text;
    const char* message;
    // A number out of range is replaced in the field by the nearer limit, while unreadable text
    // and a name that is too long stay for the user to correct. In both cases the curve keeps its
    // old value.
    const char* fieldAfter;
  } cases[] = {
      {MotorCorvak, TEditControl::StartPoint, "700",
       "Warning: Input value out of range. It must be between -629.96 and 629.96 [OK]", "629.96"},
      {MotorCorvak, TEditControl::EndPoint, "-629.97",
       "Warning: Input value out of range. It must be between -629.96 and 629.96 [OK]", "-629.96"},
      {MotorStepper, TEditControl::EndPoint, "4033",
       "Warning: Input value out of range. It must be between -4032 and 4032 [OK]", "4032"},
      {MotorCorvak, TEditControl::Speed, "100", "Warning: Input value out of range. It must be between 0.002 and 73.6 [OK]",
       "73.6"},
      {MotorCorvak, TEditControl::StartAcc, "0.1",
       "Warning: Input value out of range. It must be between 0.239 and 5859.2 [OK]", "0.239"},
      {MotorMagnet, TEditControl::StopAcc, "0", "Warning: Input value out of range. It must be between 1 and 10000000000 [OK]",
       "1"},
      {MotorCorvak, TEditControl::Speed, "fast", "Error: Value is not of type floating point. [OK]", "fast"},
      {MotorCorvak, TEditControl::Name, "A name of twenty-three!", "Warning: Curve name is too long. [OK]",
       "A name of twenty-three!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    curve = TCurve();
    // The type is set before the editor opens because the limits depend on it: 32256 steps are
    // 629.96 mm for Corvak but 32256 x 0.125 = 4032 for Stepper.
    curve.SetMotorType(c.motor);
    MakeMove(curve, "Point To Point");
    const TCurve before = curve;
    Open();
    // Takes a focus request that opening may have left, so the one checked below stems from the
    // refusal.
    editor.TakeFocus();
    prompts.Answer(Button::Ok);
    EXPECT_FALSE(Type(c.field, c.text));
    EXPECT_EQ(prompts.Events().back(), c.message);
    // The beep comes directly before the message, hence the last entry but one.
    EXPECT_EQ(prompts.Events().end()[-2], "beep");
    EXPECT_EQ(editor.Field(c.field).text, c.fieldAfter);
    const auto focus = editor.TakeFocus();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->control, c.field);
    EXPECT_TRUE(focus->selectAll);
    EXPECT_EQ(curve.StartPosition(), before.StartPosition());
    EXPECT_EQ(curve.StopPosition(), before.StopPosition());
    EXPECT_EQ(curve.Speed(), before.Speed());
    EXPECT_EQ(curve.StartAcc(), before.StartAcc());
    EXPECT_EQ(curve.StopAcc(), before.StopAcc());
    EXPECT_EQ(curve.GetName(), before.GetName());
    EXPECT_TRUE(curve.IsValid());
  }
}

TEST_F(CurveEditorTest, TimeAndFrequencyRefusals) {
  const struct {
    // Frequency is the reciprocal of time, so the limits swap sides: 2000 Hz is 0.5 ms, too high
    // as a frequency and too small as a time. Zero and negative frequencies are refused as too
    // small.
    bool timeMode;
    const char* text;
    const char* message;
  } cases[] = {
      {true, "0.5", "Warning: Value for \"Time\" is too small. [OK]"},
      {true, "abc", "Error: Invalid input data format. [OK]"},
      {true, "1E12", "Warning: Value for time is too large. [OK]"},
      {false, "2000", "Warning: Value for \"Frequency\" is too high. [OK]"},
      {false, "-5", "Warning: Value for \"Frequency\" is too small [OK]"},
      {false, "0", "Warning: Value for \"Frequency\" is too small [OK]"},
      {false, "1E-12", "Warning: Value for \"Frequency\" is too small [OK]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    curve = TCurve();
    curve.SetWizardType("Sine");
    Open();
    // One toggle per case is enough because opening starts in time mode again; otherwise
    // successive frequency cases would switch back and forth.
    if (!c.timeMode) editor.ToggleTimeMode();
    prompts.Answer(Button::Ok);
    EXPECT_FALSE(Type(TEditControl::Time, c.text));
    EXPECT_EQ(prompts.Events().back(), c.message);
    EXPECT_EQ(curve.Time(), 1000);
    EXPECT_TRUE(editor.TakeFocus()->selectAll);
  }
}

TEST_F(CurveEditorTest, TimeChangeOfAWizardCurveAsksForACalculation) {
  curve.SetWizardType("Sine");
  Open();
  ASSERT_TRUE(Type(TEditControl::Time, "250"));
  EXPECT_EQ(curve.Time(), 250);
  EXPECT_FALSE(editor.Button(TEditButton::Ok).enabled);
  editor.ToggleTimeMode();
  ASSERT_TRUE(Type(TEditControl::Time, "8"));
  // The entry is stored as 1000 / 8 = 125 ms, but the field then shows the frequency that is
  // really played, which is slightly lower.
  EXPECT_EQ(curve.Time(), 125);
  EXPECT_EQ(editor.Field(TEditControl::Time).text, "7.992");  // as played
}

TEST_F(CurveEditorTest, ManualTimeWithTooManyPoints) {
  // 1000 points need at least 53.3 ms (MaxPointCount 1000 at 53.28 ms).
  SetPoints(std::vector<std::int32_t>(1000, 7));
  Open();
  prompts.Answer(Button::No);
  // Answering No drops the whole entry: time, points and undo state stay as they were, and the
  // focus returns to the time field.
  EXPECT_FALSE(Type(TEditControl::Time, "10"));
  EXPECT_EQ(prompts.Events().back(), "Information: Curve has too many points. Do you want to convert it? [Yes, No]");
  EXPECT_EQ(curve.Time(), 1000);
  EXPECT_EQ(curve.GetCount(), 1000);
  EXPECT_EQ(editor.Field(TEditControl::Time).text, "999.992");
  EXPECT_EQ(editor.TakeFocus()->control, TEditControl::Time);
  EXPECT_FALSE(editor.Button(TEditButton::Undo).enabled);

  prompts.Answer(Button::Yes);
  EXPECT_TRUE(Type(TEditControl::Time, "10"));
  EXPECT_EQ(curve.Time(), 10);
  // Answering Yes reduces the points to the largest count that 10 ms allows. The grid then has one
  // row more than the curve has points, for its heading.
  EXPECT_EQ(curve.GetCount(), MaxPointCount(10));
  EXPECT_EQ(editor.GridRowCount(), curve.GetCount() + 1);
  EXPECT_EQ(editor.TakeFocus()->control, TEditControl::Grid);
  EXPECT_TRUE(editor.Button(TEditButton::Undo).enabled);
  // The points and their time span have changed, so the editor asks for the chart to be fitted
  // again.
  EXPECT_TRUE(editor.TakeFitRequest());
}

TEST_F(CurveEditorTest, GridCellsOutsideTheRangeAreReplacedByTheLimit) {
  curve.SetMotorType(MotorStepper);
  SetPoints({0, 8, 16});
  Open();
  editor.GridMouseDown(3);
  editor.SetCellText(3, "-5000");
  prompts.Answer(Button::Ok);
  EXPECT_FALSE(editor.CommitGridCell(TGridMove::Down));
  EXPECT_EQ(prompts.Texts().back(), "Value in line 3 is out of range. Must be between -4032 and 4032");
  // The limit is only put into the cell; the curve still holds 16 there until the cell is
  // committed, and the edit row does not move.
  EXPECT_EQ(editor.GridText(3, 1), " -4032");
  EXPECT_EQ(Points(), (std::vector<std::int32_t>{0, 8, 16}));
  EXPECT_EQ(editor.EditRow(), 3);

  // The limit left in the cell is a value the user may take.
  EXPECT_TRUE(editor.CommitGridCell(TGridMove::Up));
  // -4032 / 0.125 = -32256 steps, committed before the edit row moves up to 2.
  EXPECT_EQ(Points(), (std::vector<std::int32_t>{0, 8, -32256}));
  EXPECT_EQ(editor.EditRow(), 2);
  editor.SetCellText(2, "x");
  prompts.Answer(Button::Ok);
  // A click on another row commits the current cell first, so unreadable text holds the user in
  // row 2.
  EXPECT_FALSE(editor.GridMouseDown(1));
  EXPECT_EQ(prompts.Texts().back(), "Value is not of type floating point.");
  EXPECT_EQ(editor.EditRow(), 2);
}

TEST_F(CurveEditorTest, AddInsertRemoveAndPaste) {
  SetPoints({1, 2, 3});
  Open();
  AnswerValue(2);
  editor.AddPoints();
  EXPECT_EQ(requests.back().caption, "Input number of values");
  EXPECT_EQ(requests.back().text, "How many points do you wish to add?");
  EXPECT_EQ(requests.back().min, 0);
  EXPECT_EQ(requests.back().max, 4048 - 3);
  // Added points repeat the last value, so the curve continues level from its end.
  EXPECT_EQ(Points(), (std::vector<std::int32_t>{1, 2, 3, 3, 3}));

  editor.GridMouseDown(2);
  AnswerValue(1);
  editor.InsertPoints();
  EXPECT_EQ(requests.back().text, "How many points do you wish to insert?");
  EXPECT_EQ(requests.back().max, 4048 - 5);
  // An inserted point repeats the value of the edited row, here the 2 in row 2.
  EXPECT_EQ(Points(), (std::vector<std::int32_t>{1, 2, 2, 3, 3, 3}));
  AnswerValue(std::nullopt);
  editor.InsertPoints();
  EXPECT_EQ(curve.GetCount(), 6);

  editor.GridMouseDown(1);
  editor.CopyPoint();
  editor.GridMouseDown(4);
  editor.ExtendSelection(1);
  editor.ExtendSelection(1);
  EXPECT_EQ(editor.SelectionTop(), 4);
  EXPECT_EQ(editor.SelectionBottom(), 6);
  editor.PastePoint();
  // The single copied value fills each row of the selection, rows 4 to 6.
  EXPECT_EQ(Points(), (std::vector<std::int32_t>{1, 2, 2, 1, 1, 1}));

  editor.GridMouseDown(2);
  editor.GridMouseMove(6);
  editor.RemovePoints();
  // Five of six rows are selected, which would leave one point, so just four are removed.
  EXPECT_EQ(Points(), (std::vector<std::int32_t>{1, 2}));  // never below two points
  EXPECT_EQ(editor.EditRow(), 2);
  EXPECT_FALSE(editor.Button(TEditButton::Remove).enabled);
  // Pasting the copied 1 into row 2 would give {1, 1}. Instead the editor beeps and leaves the
  // points alone.
  editor.PastePoint();
  EXPECT_EQ(prompts.Events().back(), "beep");
  EXPECT_EQ(Points(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(CurveEditorTest, AddOffersOnlyTheRoomLeft) {
  SetPoints(std::vector<std::int32_t>(4047, 0));
  Open();
  EXPECT_TRUE(editor.Button(TEditButton::Add).enabled);
  AnswerValue(1);
  editor.AddPoints();
  // The dialog's upper bound is the room left, 4048 - 4047 = 1. Once it is used up, both Add and
  // Insert are disabled.
  EXPECT_EQ(requests.back().max, 1);
  EXPECT_EQ(curve.GetCount(), 4048);
  EXPECT_FALSE(editor.Button(TEditButton::Add).enabled);
  EXPECT_FALSE(editor.Button(TEditButton::Insert).enabled);
}

TEST_F(CurveEditorTest, ANewTwoPointCurveProposesSixteen) {
  curve.SetWizardType("Sine");
  Open();
  AnswerValue(16);
  editor.Calculate();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].caption, "Asking for curve length");
  EXPECT_EQ(requests[0].text, "The proposed length for the curve is 16.");
  EXPECT_EQ(requests[0].secondText, "It is strongly recommended to use this value!");
  // The search ended with 2 points, and the proposal is raised to its lower bound of 16.
  EXPECT_EQ(requests[0].value, 16);
  EXPECT_EQ(requests[0].min, 2);
  EXPECT_EQ(requests[0].max, 4048);
  // The curve already holds the searched points while the dialog is open, so the count recorded
  // then tells where the search stopped.
  EXPECT_EQ(countsAsked[0], 2);  // the first step, 1, was good enough
  EXPECT_EQ(curve.GetCount(), 16);
  EXPECT_TRUE(curve.IsValid());
  EXPECT_TRUE(editor.Button(TEditButton::Ok).enabled);
}

TEST_F(CurveEditorTest, SearchRefinesUntilTheRatingIsGoodEnough) {
  const struct {
    const char* wizard;
    // Zero leaves the time alone, for the two wizards that compute it from speed and acceleration.
    double time;
  } cases[] = {{"Sine", 1000}, {"Minimal Jerk", 300}, {"Point To Point", 0}, {"Limited Jerk", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wizard);
    curve = TCurve();
    MakeMove(curve, c.wizard);
    if (c.time > 0) curve.SetTime(c.time);
    Open();
    AnswerValue(100);
    editor.Calculate();
    ASSERT_EQ(countsAsked.size(), 1u);
    // The steps tried are 1 / (2^k - 1): 2^k points.
    const int searched = countsAsked[0];
    EXPECT_TRUE(IsPowerOfTwo(searched)) << searched;
    EXPECT_GT(searched, 2);
    // Read after the calculation, because a move replaces the time by its own and the proposal is
    // based on that.
    const double ms = curve.Time();
    // The searched count is capped by what the time allows and by one point per 5 ms, then raised
    // to at least 16. At 300 ms the second cap is 300 / 5 + 1 = 61.
    EXPECT_EQ(requests[0].value, std::max(16, std::min({searched, MaxPointCount(ms), rtl::Round(ms / 5 + 1)})));
    EXPECT_EQ(requests[0].max, MaxPointCount(ms));
    EXPECT_EQ(curve.GetCount(), 100);
    // Whatever count the user picks, the last point lands exactly on the stop position.
    EXPECT_EQ(curve.GetPoint(99), 10000);
    EXPECT_TRUE(curve.IsValid());
    // Both lists are emptied so that index 0 means this wizard's request in the next round.
    requests.clear();
    countsAsked.clear();
  }
}

TEST_F(CurveEditorTest, PointToPointProposalComesFromTheMove) {
  // Stepper, v = 1000 and a = 10000 steps: T = 1.1 s; the proposal is at
  // most nearest(1100 / 5 + 1) = 221.
  curve.SetMotorType(MotorStepper);
  curve.SetWizardType("Point To Point");
  curve.SetStopPosition(1000);
  // Positions are set in steps but speed and acceleration in display units, hence the factor
  // 0.125. The duration is distance / v + v / a = 1000 / 1000 + 1000 / 10000 = 1.1 s.
  curve.SetSpeed(1000 * 0.125);
  curve.SetStartAcc(10000 * 0.125);
  curve.SetStopAcc(10000 * 0.125);
  Open();
  AnswerValue(221);
  editor.Calculate();
  EXPECT_EQ(requests[0].value, std::max(16, std::min(countsAsked[0], 221)));
  EXPECT_EQ(curve.GetCount(), 221);
  EXPECT_NEAR(curve.Time(), 1100, 1e-9);
}

TEST_F(CurveEditorTest, CancelOrAFailedSearchRestoresTheCurve) {
  MakeMove(curve, "Limited Jerk");
  Open();
  const std::vector<std::int32_t> points = Points();
  AnswerValue(std::nullopt);
  editor.Calculate();
  // The search has already written trial points and a computed time into the curve, so Cancel has
  // to put both back and leave nothing to undo.
  EXPECT_EQ(Points(), points);
  EXPECT_EQ(curve.Time(), 1000);
  EXPECT_FALSE(editor.Button(TEditButton::Undo).enabled);

  // 10^8 ms: no point count up to 1024 plays within 1 % of the time.
  requests.clear();
  curve = TCurve();
  MakeMove(curve, "Sine");
  SetPoints(std::vector<std::int32_t>(1024, 0));
  curve.SetTime(1e8);
  Open();
  prompts.Answer(Button::Ok);
  editor.Calculate();
  EXPECT_EQ(prompts.Texts(), Strings{"Value for Time is too large."});
  EXPECT_EQ(Points(), std::vector<std::int32_t>(1024, 0));
  EXPECT_TRUE(requests.empty());
  editor.ToggleTimeMode();
  prompts.Answer(Button::Ok);
  editor.Calculate();
  // The same failure is worded for the unit on display: a time too large is a frequency too small.
  EXPECT_EQ(prompts.Texts().back(), "Value for Frequency is too small.");
  EXPECT_EQ(curve.GetCount(), 1024);
  EXPECT_EQ(curve.Time(), 1e8);
}

TEST_F(CurveEditorTest, ManualTimeTooLongForItsPoints) {
  // Two points over 10^6 ms would need an increment below the smallest one.
  Open();
  prompts.Answer(Button::Ok);
  EXPECT_FALSE(Type(TEditControl::Time, "1000000"));
  EXPECT_EQ(prompts.Texts().back(), "Value for time is too large.");
  EXPECT_EQ(curve.Time(), 1000);
  // A wizard curve takes it: its calculation brings the points.
  curve.SetWizardType("Sine");
  Open();
  EXPECT_TRUE(Type(TEditControl::Time, "1000000"));
  EXPECT_EQ(editor.Field(TEditControl::Time).text, "1000000");
}

TEST_F(CurveEditorTest, EqualStartAndEndPoints) {
  curve.SetWizardType("Point To Point");
  Open();
  prompts.Answer(Button::Ok);
  editor.Calculate();
  // Start and stop are both 0 in a new curve. Point To Point derives its time from the distance
  // and cannot work with none, while Minimal Jerk below uses the given time and yields a level
  // curve.
  EXPECT_EQ(prompts.Events(), (Strings{"beep", "Warning: Start and end point are the same. [OK]"}));
  EXPECT_FALSE(editor.Button(TEditButton::Ok).enabled);
  EXPECT_TRUE(requests.empty());

  curve.SetWizardType("Minimal Jerk");
  Open();
  AnswerValue(16);
  editor.Calculate();
  EXPECT_EQ(curve.GetCount(), 16);
}

TEST_F(CurveEditorTest, CalculationIsAnUndoStep) {
  MakeMove(curve, "Limited Jerk");
  Open();
  AnswerValue(50);
  editor.Calculate();
  ASSERT_EQ(curve.GetCount(), 50);
  EXPECT_TRUE(curve.IsChanged());
  editor.Undo();
  EXPECT_EQ(curve.GetCount(), 2);
  // Undo also brings back the unchanged state, not just the two old points.
  EXPECT_FALSE(curve.IsChanged());
  EXPECT_TRUE(editor.Button(TEditButton::Redo).enabled);
  editor.Redo();
  EXPECT_EQ(curve.GetCount(), 50);
  EXPECT_TRUE(editor.Button(TEditButton::Ok).enabled);
}

TEST_F(CurveEditorTest, DriveTypeChangeInvalidatesBothMoves) {
  for (const char* wizard : {"Point To Point", "Limited Jerk", "Sine"}) {
    SCOPED_TRACE(wizard);
    curve = TCurve();
    MakeMove(curve, wizard);
    Open();
    editor.ChooseDriveType("Stepper");
    EXPECT_EQ(curve.GetMotorType(), MotorStepper);
    EXPECT_EQ(editor.Field(TEditControl::StartPoint).caption, "Start Point [Steps]");
    // The two moves depend on speed and acceleration and need a new calculation for the other
    // type. Sine has its own time, so its points stay valid and OK stays enabled.
    EXPECT_EQ(curve.IsValid(), std::string(wizard) == "Sine");
    EXPECT_EQ(editor.Button(TEditButton::Ok).enabled, std::string(wizard) == "Sine");
  }
}

TEST_F(CurveEditorTest, GeneralIsRefused) {
  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services(link);
  // With these masks General is offered in the list. Open passes no services, so this test calls
  // Init itself.
  services.SetAccessMasks(16, 32);
  editor.Init(curve, &services);
  editor.UpdateControls();
  EXPECT_EQ(editor.DriveTypeCombo().items, (Strings{"Corvak", "Stepper", "Magnet", "General"}));
  prompts.Answer(Button::Ok);
  editor.ChooseDriveType("General");
  // General has no length unit, so choosing it fails after the selection, and both the curve and
  // the combo box return to Corvak.
  EXPECT_EQ(prompts.Events(), (Strings{"error beep", "Error: GetLengthUnit: Unknown drive type. [OK]"}));
  EXPECT_EQ(curve.GetMotorType(), MotorCorvak);
  EXPECT_EQ(editor.DriveTypeCombo().Text(), "Corvak");
  EXPECT_FALSE(curve.IsChanged());
}

TEST_F(CurveEditorTest, WizardChange) {
  Open();
  editor.ChooseWizard("Minimal Jerk");
  EXPECT_EQ(curve.WizardType(), "Minimal Jerk");
  EXPECT_FALSE(curve.IsValid());
  EXPECT_FALSE(editor.GridVisible());
  EXPECT_TRUE(editor.Field(TEditControl::EndPoint).visible);
  editor.ChooseWizard("Manual");
  // Manual takes the points as they are, so no calculation is needed. Undo then goes back one
  // choice, to Minimal Jerk and not to the start.
  EXPECT_TRUE(curve.IsValid());
  EXPECT_TRUE(editor.Button(TEditButton::Ok).enabled);
  editor.Undo();
  EXPECT_EQ(curve.WizardType(), "Minimal Jerk");
  EXPECT_EQ(editor.WizardCombo().Text(), "Minimal Jerk");
}

TEST_F(CurveEditorTest, ChartReadsThePointsOverTime) {
  curve.SetMotorType(MotorStepper);
  SetPoints({0, 8, 65535, 16});  // 65535 is the word -1
  curve.SetTime(30);
  Open();
  // Four points over 30 ms lie 30 / 3 = 10 ms apart, and 12 / 10 = 1.2 rounds to index 1. Each
  // read then returns one point and moves on, until valid turns false after the last.
  editor.ChartSetFirst(12);  // 10 ms a point: index nearest(1.2)
  bool valid = false;
  double x = 0;
  double y = 0;
  editor.ChartGetValue(valid, x, y);
  EXPECT_TRUE(valid);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 1);
  editor.ChartGetValue(valid, x, y);
  // The stored word is read as signed 16 bits: -1 x 0.125 = -0.125.
  EXPECT_EQ(y, -0.125);
  editor.ChartGetValue(valid, x, y);
  EXPECT_EQ(x, 30);
  editor.ChartGetValue(valid, x, y);
  EXPECT_FALSE(valid);
  editor.ChartSetFirst(-5);
  editor.ChartGetValue(valid, x, y);
  EXPECT_EQ(x, 0);
  editor.ChartSetFirst(1e9);
  editor.ChartGetValue(valid, x, y);
  EXPECT_EQ(x, 30);  // at most the last point

  curve.SetTime(20000);  // long curves in seconds
  editor.ChartSetFirst(0);
  editor.ChartGetValue(valid, x, y);
  editor.ChartGetValue(valid, x, y);
  // Three intervals over 20 s put the second point at 20 / 3 s.
  EXPECT_NEAR(x, 20.0 / 3, 1e-12);
}

TEST_F(CurveEditorTest, ClosingAsksOnlyForChanges) {
  Open();
  bool accepted = false;
  EXPECT_TRUE(editor.CloseQuery(accepted));
  EXPECT_TRUE(prompts.Events().empty());
  ASSERT_TRUE(Type(TEditControl::Name, "Changed"));
  const struct {
    Button answer;
    bool closes, accepted;
  } cases[] = {{Button::Cancel, false, false}, {Button::No, true, false}, {Button::Yes, true, true}};
  for (const auto& c : cases) {
    prompts.Answer(c.answer);
    // Preset to the opposite of the expected result, so the check fails if CloseQuery does not
    // write it. After Cancel the value is not checked, since the editor stays open.
    accepted = !c.accepted;
    EXPECT_EQ(editor.CloseQuery(accepted), c.closes);
    if (c.closes) {
      EXPECT_EQ(accepted, c.accepted);
    }
    EXPECT_EQ(prompts.Events().back(), "Warning: Do you want to save changes? [Yes, No, Cancel]");
  }
  editor.SetAskOnClose(false);  // OK closes without asking
  EXPECT_TRUE(editor.CloseQuery(accepted));
}

}  // namespace
}  // namespace dalu::curves
