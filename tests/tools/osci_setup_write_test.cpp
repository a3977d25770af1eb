/*
 * Checks which words a recording set-up puts into the controller's memory, with what values and in
 * what order. A test gives an OsciRig its list of variables, changes the model's set-up, runs one
 * write method and compares the address and value pairs the link has recorded. Variables are
 * chosen by their index in that list, and a drive is chosen after its variable.
 * DecideActiveChannels has to follow the channel choices and come before WriteAcquisitionSetup,
 * which covers channels, trigger and sampling; the trigger methods called on their own do without
 * it. Refusals are compared by their text, which ErrorOf returns.
 */
#include <gtest/gtest.h>

#include "platform/forms/scripted_prompts.h"
#include "tests/parameters/description_fixture.h"
#include "tests/tools/osci_fixture.h"
#include "tools/osci/osci_errors.h"

namespace dalu::tools::test {
namespace {

using parameters::test::ErrorOf;
using Writes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The words of channel B lie 8 above those of channel A: the read pointer moves from 0xE302 to
// 0xE30A, the segment from 0xE306 to 0xE30E. The trigger and condition words are shared by the
// trigger modes, so a mode may use a word that another one fills differently.
constexpr std::uint32_t kTrigMode = 0xE3B8, kTrigEdge = 0xE3BA, kTrigEnable = 0xE3BC,
                        kTrigVar = 0xE3BE, kTrigLevel = 0xE3C0, kCondVar = 0xE3C2,
                        kCondLevel = 0xE3C4, kBufferOld = 0xE3C6, kManBuff = 0xE3C8,
                        kPeriod = 0xE3CA, kDelay = 0xE3CC, kLength = 0xE3CE, kMultiShot = 0xE3D8,
                        kModeA = 0xE300, kReadPtrA = 0xE302, kSegA = 0xE306, kModeB = 0xE308,
                        kReadPtrB = 0xE30A, kSegB = 0xE30E;

// Channel A on variable 0, channel B off, manual trigger, 400 us.
void RecordFirstOnA(OsciRig& rig) {
  rig.model.SelectVariable(TOsciModel::kSelChanA, 0);
  rig.model.setup.trigMode = TTrigMode::Manual;
  // Has to come after the channel selection and before WriteAcquisitionSetup. Later changes to
  // trigger or sampling fields do not need it again, which is why the tests set those after
  // calling this helper.
  rig.model.DecideActiveChannels();
}

// The address 0x00012340 is split into the low word 0x2340 for the read pointer and 1 for the
// segment. Channel B is off, so it gets its mode word 0 and neither pointer nor segment. The
// period counts steps of 400 us: 1200 / 400 = 3, which makes a time step of 1.2 ms. A manual
// trigger adds no trigger words here; arming is left to ArmManualTrigger.
TEST(OsciSetupWrite, ChannelsTriggerSamplingInOrder) {
  OsciRig rig({MemoryWord("Pos", 0x00012340, 0.25, "mm", "UI")});
  RecordFirstOnA(rig);
  rig.model.setup.sampleRateText = "1200";
  rig.model.setup.multiShot = true;
  EXPECT_EQ(rig.WritesOf([&] { rig.model.WriteAcquisitionSetup(); }), (Writes{{kModeA, 1},
                                                                              {kReadPtrA, 0x2340},
                                                                              {kSegA, 1},
                                                                              {kModeB, 0},
                                                                              {kPeriod, 3},
                                                                              {kDelay, 0},
                                                                              {kMultiShot, 1}}));
  EXPECT_EQ(rig.model.ChannelA().type, "UI");
  EXPECT_EQ(rig.model.ChannelA().scale, 0.25);
  EXPECT_EQ(rig.model.ChannelA().bitMask, 1u);
  EXPECT_EQ(rig.model.ChannelA().timeStep, 1.2);
  EXPECT_EQ(rig.model.Selector(TOsciModel::kSelChanA).unit, "mm");
}

// The mode word goes out before the address is checked, so a refused channel A still leaves kModeA
// at 1 and nothing after it. The refusal also keeps WritesOf from returning its list, hence the
// comparison with the link's own record.
TEST(OsciSetupWrite, OddChannelAddressStopsAfterTheModeWord) {
  OsciRig rig({MemoryWord("Odd", 0x1001)});
  RecordFirstOnA(rig);
  Writes writes;
  const std::string error =
      ErrorOf([&] { writes = rig.WritesOf([&] { rig.model.WriteAcquisitionSetup(); }); });
  EXPECT_EQ(error, "Invalid variable address for channel A");
  EXPECT_EQ(rig.controller.link.Writes(), (Writes{{kModeA, 1}}));
}

// A word given without type and scale is recorded as "SI" with scale 1, while the first test shows
// a given "UI" and 0.25 passed on unchanged.
TEST(OsciSetupWrite, UntypedMemoryChannelIsSigned) {
  OsciRig rig({MemoryWord("Raw", 0x1000)});
  RecordFirstOnA(rig);
  rig.model.WriteAcquisitionSetup();
  EXPECT_EQ(rig.model.ChannelA().type, "SI");
  EXPECT_EQ(rig.model.ChannelA().scale, 1.0);
}

// The delay is negative and comes from half the buffer length: 512 / 2 = 256, of which 50 % are
// 128 samples and 99 % are 253.44, cut to 253. A length of 0 still gives one sample before the
// trigger, not none.
TEST(OsciSetupWrite, PretriggerInSamplesFromTheBufferLength) {
  struct Case {
    std::uint32_t length;
    std::string percent;
    std::uint32_t delay;
  };
  for (const Case& c : {Case{512, "50", static_cast<std::uint32_t>(-128)},
                        Case{0, "10", static_cast<std::uint32_t>(-1)},
                        Case{512, "99", static_cast<std::uint32_t>(-253)}}) {
    OsciRig rig({MemoryWord("Pos", 0x1000)});
    RecordFirstOnA(rig);
    // The length has to be in the controller's memory before the set-up is written, because the
    // delay is worked out from the value found there.
    rig.controller.link.Put(kLength, c.length);
    rig.model.setup.acqMode = TAcqMode::Pretriggered;
    rig.model.setup.delPretText = c.percent;
    rig.model.WriteAcquisitionSetup();
    EXPECT_EQ(rig.controller.link.At(kDelay), c.delay) << c.length << " " << c.percent;
    // The cast back to a signed number matters: -128 * 0.4 gives -51.2 ms, whereas the unsigned
    // word would give a huge positive offset. Channel B gets the same offset although it is off.
    EXPECT_EQ(rig.model.ChannelA().timeOffset, static_cast<std::int32_t>(c.delay) * 0.4);
    EXPECT_EQ(rig.model.ChannelB().timeOffset, static_cast<std::int32_t>(c.delay) * 0.4);
  }
}

// A delay is entered in microseconds and written as a positive count of sampling steps: 2000 / 400
// = 5, and 5 * 0.4 ms gives the offset of 2 ms.
TEST(OsciSetupWrite, DelayInSteps) {
  OsciRig rig({MemoryWord("Pos", 0x1000)});
  RecordFirstOnA(rig);
  rig.model.setup.acqMode = TAcqMode::Delayed;
  rig.model.setup.delPretText = "2000";
  rig.model.WriteAcquisitionSetup();
  EXPECT_EQ(rig.controller.link.At(kDelay), 5u);
  EXPECT_EQ(rig.model.ChannelA().timeOffset, 2.0);
}

// The drive index counts from 0, so 2 is drive C. The curve number is written unscaled to
// kCondLevel, and kCondVar gets an address as well: a curve trigger therefore takes up the same
// two words that WriteTriggerCondition writes.
TEST(OsciSetupWrite, CurveTriggerOnDriveC) {
  OsciRig rig({MemoryWord("Pos", 0x1000)});
  RecordFirstOnA(rig);
  rig.model.setup.trigMode = TTrigMode::Curve;
  rig.model.setup.curveDrive = 2;
  rig.model.setup.curveText = "5";
  EXPECT_EQ(rig.WritesOf([&] { rig.model.WriteCurveTrigger(); }), (Writes{{kTrigMode, 17},
                                                                          {kTrigEdge, 1},
                                                                          {kTrigLevel, 4096},
                                                                          {kCondLevel, 5},
                                                                          {kTrigVar, 0xE186},
                                                                          {kCondVar, 0xE1EE}}));
}

// The edge index plus one goes into the low byte of kTrigEdge and the segment of the variable into
// the high byte. Edge 0 on 0x00012340 thus gives 0x0101, with 0x2340 in kTrigVar, while edge 2 in
// segment 0 gives plain 3.
TEST(OsciSetupWrite, LevelTriggerOnMemoryVariables) {
  struct Case {
    TVariableField variable;
    std::string level;
    int edge;
    Writes writes;
  };
  const Case cases[] = {
      // The level in raw units: -2.5 / 0.5; a scale of 0 counts as 1.
      {MemoryWord("Half", 0x2000, 0.5),
       "-2.5",
       1,
       {{kTrigMode, 32},
        {kTrigVar, 0x2000},
        {kTrigEdge, 2},
        {kTrigLevel, static_cast<std::uint32_t>(-5)}}},
      {MemoryWord("Zero", 0x2000, 0.0),
       "7",
       2,
       {{kTrigMode, 32}, {kTrigVar, 0x2000}, {kTrigEdge, 3}, {kTrigLevel, 7}}},
      {MemoryWord("High", 0x00012340),
       "1",
       0,
       {{kTrigMode, 32}, {kTrigVar, 0x2340}, {kTrigEdge, 0x0101}, {kTrigLevel, 1}}},
  };
  for (const Case& c : cases) {
    OsciRig rig({c.variable});
    rig.model.SelectVariable(TOsciModel::kSelLevel, 0);
    rig.model.setup.levelText = c.level;
    rig.model.setup.levelEdge = c.edge;
    EXPECT_EQ(rig.WritesOf([&] { rig.model.WriteLevelTrigger(); }), c.writes) << c.variable.name;
  }
}

// The level is entered in the unit of the parameter and divided by its scale: 10 mm/s / 0.5 = 20.
// The scale comes from the parameter and can afterwards be read from the variable list too.
// Choosing drive 1 makes the address that of drive B.
TEST(OsciSetupWrite, LevelTriggerOnAParameterOfTheChosenDrive) {
  OsciRig rig({ParameterVariable("Speed", 0xC002)});
  rig.model.SelectVariable(TOsciModel::kSelLevel, 0);
  ASSERT_TRUE(rig.model.setup.levelDrive.enabled);
  EXPECT_EQ(rig.model.setup.levelDrive.items, (std::vector<std::string>{"Drive A", "Drive B"}));
  rig.model.SelectDrive(TOsciModel::kSelLevel, 1);
  rig.model.setup.levelText = "10";
  EXPECT_EQ(rig.WritesOf([&] { rig.model.WriteLevelTrigger(); }),
            (Writes{{kTrigMode, 32}, {kTrigVar, 0x2100}, {kTrigEdge, 1}, {kTrigLevel, 20}}));
  EXPECT_EQ(rig.model.Selector(TOsciModel::kSelLevel).unit, "mm/s");
  EXPECT_EQ(rig.variables.Scale(0), 0.5);
}

TEST(OsciSetupWrite, ParameterWithoutDrivesUsesItsOwnId) {
  // Outside the drives the drive box stays disabled and its list empty:
  // channel, level and bit trigger all use the variable's own parameter.
  OsciRig rig({ParameterVariable("Limit", 0x8001), MemoryWord("Pos", 0x1000)});
  // Going through the memory variable first lets the checks see what a change of selection leaves
  // in the drive box, not just its initial state.
  rig.model.SelectVariable(TOsciModel::kSelLevel, 1);
  rig.model.SelectVariable(TOsciModel::kSelLevel, 0);
  EXPECT_FALSE(rig.model.setup.levelDrive.enabled);
  EXPECT_TRUE(rig.model.Selector(TOsciModel::kSelLevel).driveList.empty());
  rig.model.SelectVariable(TOsciModel::kSelChanA, 0);
  rig.model.DecideActiveChannels();
  rig.model.setup.levelText = "3";
  // No trigger mode is set in this test. The initial mode is the level trigger, so the call writes
  // kTrigVar along with the channel, and both must hold the address 0x3002 and not the id 0x8001.
  rig.model.WriteAcquisitionSetup();
  EXPECT_EQ(rig.controller.link.At(kReadPtrA), 0x3002u);
  EXPECT_EQ(rig.controller.link.At(kTrigVar), 0x3002u);
  EXPECT_EQ(rig.model.ChannelA().type, "UI");
}

// A bit parameter is recorded as the whole word at its address, and the bit mask 0x10 picks its
// bit 4 out of the samples. A plain word has the mask 1, as the first test shows.
TEST(OsciSetupWrite, ParameterChannelOnDriveB) {
  OsciRig rig({ParameterVariable("Status", 0xC004)});
  rig.model.SelectVariable(TOsciModel::kSelChanA, 0);
  rig.model.SelectDrive(TOsciModel::kSelChanA, 1);
  rig.model.DecideActiveChannels();
  rig.model.setup.trigMode = TTrigMode::Manual;
  const Writes writes = rig.WritesOf([&] { rig.model.WriteAcquisitionSetup(); });
  EXPECT_EQ(Writes(writes.begin(), writes.begin() + 3),
            (Writes{{kModeA, 1}, {kReadPtrA, 0x2104}, {kSegA, 0}}));
  EXPECT_EQ(rig.model.ChannelA().type, "TBIT");
  EXPECT_EQ(rig.model.ChannelA().bitMask, 0x10u);
}

// The failed drive choice is not taken back. Drive A does have the parameter, so the second
// "Unknown token" can only come from a selection that still stands on drive B.
TEST(OsciSetupWrite, ComposedIdTheDescriptionLacksIsAnUnknownToken) {
  // #C006 exists for drive A only.
  OsciRig rig({ParameterVariable("Lonely", 0xC006)});
  forms::ScriptedPrompts prompts;
  rig.model.SelectVariable(TOsciModel::kSelChanA, 0);
  EXPECT_EQ(ErrorOf([&] { rig.model.SelectDrive(TOsciModel::kSelChanA, 1); }), "Unknown token");
  rig.model.DecideActiveChannels();
  rig.model.setup.trigMode = TTrigMode::Manual;
  EXPECT_EQ(ErrorOf([&] { rig.model.WriteAcquisitionSetup(); }), "Unknown token");
}

TEST(OsciSetupWrite, MissingParameterTurnsTheBoxBackToNone) {
  OsciRig rig({ParameterVariable("Ghost", 0xC03E)});
  EXPECT_EQ(ErrorOf([&] { rig.model.SelectVariable(TOsciModel::kSelChanA, 0); }), "Unknown token");
  EXPECT_EQ(rig.model.setup.chanA.Text(), "None");
}

// The level word holds the mask of the bit: bit 3 gives 1 << 3 = 8. Edge index 1 is written as 2
// before the address is known to need a segment; for 0x00010FD0 the edge word is then written
// again as 0x0102, with segment 1 in the high byte. In segment 0 that second write does not
// happen.
TEST(OsciSetupWrite, BitTriggers) {
  struct Case {
    TVariableField variable;
    int drive;  // -1: the drive box as chosen
    Writes writes;
  };
  const Case cases[] = {
      {MemoryBit("Ready", 0x00010FD0, 3),
       -1,
       {{kTrigMode, 16}, {kTrigEdge, 2}, {kTrigVar, 0x0FD0}, {kTrigEdge, 0x0102}, {kTrigLevel, 8}}},
      {ParameterVariable("Status", 0xC004),
       1,
       {{kTrigMode, 16}, {kTrigEdge, 2}, {kTrigVar, 0x2104}, {kTrigLevel, 0x10}}},
  };
  for (const Case& c : cases) {
    OsciRig rig({c.variable});
    rig.model.SelectVariable(TOsciModel::kSelBit, 0);
    if (c.drive >= 0) rig.model.SelectDrive(TOsciModel::kSelBit, c.drive);
    rig.model.setup.bitEdge = 1;
    EXPECT_EQ(rig.WritesOf([&] { rig.model.WriteBitTrigger(); }), c.writes) << c.variable.name;
  }
}

// The condition has no place for a segment, so only even addresses from 0 to 0xFFFE pass: 0x10000
// is just too high and 0x80000000 is negative as a signed number. The id 0x8001 is odd, so a
// parameter condition that used its id as the address would be refused here.
TEST(OsciSetupWrite, ConditionAddress) {
  struct Case {
    TVariableField variable;
    std::string error;
    std::uint32_t written;
  };
  const Case cases[] = {
      {MemoryWord("Cond", 0x1234), "", 0x1234},
      {MemoryWord("Seg", 0x00010000), "Invalid trigger condition variable", 0},
      {MemoryWord("Top", static_cast<std::int32_t>(0x80000000)),
       "Invalid trigger condition variable", 0},
      {MemoryWord("Odd", 0x1235), "Invalid trigger condition variable", 0},
      {MemoryWord("Edge", 0xFFFE), "", 0xFFFE},
      // A parameter condition takes the parameter's address, not its id.
      {ParameterVariable("Limit", 0x8001), "", 0x3002},
  };
  for (const Case& c : cases) {
    OsciRig rig({c.variable});
    rig.model.SelectConditionVariable(0);
    rig.model.setup.condOn = true;
    rig.model.setup.condLevelText = "2.5";
    EXPECT_EQ(ErrorOf([&] { rig.model.WriteTriggerCondition(); }), c.error) << c.variable.name;
    // A refused address must leave the word at 0, so the check has to come before the write. For
    // accepted ones the level text "2.5" ends up as the whole number 2.
    EXPECT_EQ(rig.controller.link.At(kCondVar), c.written) << c.variable.name;
    if (c.error.empty()) {
      EXPECT_EQ(rig.controller.link.At(kCondLevel), 2u);
    }
  }
}

// Both buffer words are cleared and the mode and edge set before kTrigEnable is written. In normal
// mode kManBuff is then set at once and the call returns true; when pretriggered the call ends
// with the trigger enabled and returns false, with kManBuff still 0.
TEST(OsciSetupWrite, ManualTriggerArming) {
  for (TAcqMode mode : {TAcqMode::Normal, TAcqMode::Pretriggered}) {
    OsciRig rig({});
    rig.model.setup.acqMode = mode;
    Writes expected{
        {kManBuff, 0}, {kBufferOld, 0}, {kTrigMode, 48}, {kTrigEdge, 1}, {kTrigEnable, 1}};
    if (mode == TAcqMode::Normal) expected.push_back({kManBuff, 1});
    bool shotTaken = false;
    EXPECT_EQ(rig.WritesOf([&] { shotTaken = rig.model.ArmManualTrigger(); }), expected);
    EXPECT_EQ(shotTaken, mode == TAcqMode::Normal);
  }
}

// Every refusal with its text, from a set-up that is complete but for one
// control.
TEST(OsciSetupWrite, Refusals) {
  struct Case {
    const char* what;
    // Gets the model besides the set-up because a variable has to be chosen through SelectVariable
    // or SelectConditionVariable, while texts and modes are plain fields.
    std::function<void(TOsciSetup&, TOsciModel&)> change;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"odd B", [](TOsciSetup&, TOsciModel& m) { m.SelectVariable(TOsciModel::kSelChanB, 4); },
       "Invalid variable address for channel B"},
      {"no level", [](TOsciSetup&, TOsciModel& m) { m.SelectVariable(TOsciModel::kSelLevel, 6); },
       "No or invalid variable selected in 'Trigger on level' mode"},
      {"odd level", [](TOsciSetup&, TOsciModel& m) { m.SelectVariable(TOsciModel::kSelLevel, 4); },
       "Invalid variable selected in 'Trigger on level' mode"},
      {"no level text", [](TOsciSetup& s, TOsciModel&) { s.levelText.clear(); },
       "No level variable selected in 'Trigger on level' mode"},
      {"no curve",
       [](TOsciSetup& s, TOsciModel&) {
         s.trigMode = TTrigMode::Curve;
         s.curveText.clear();
       },
       "No curve selected in 'Trigger on curve' mode"},
      {"no bit", [](TOsciSetup& s, TOsciModel&) { s.trigMode = TTrigMode::Bit; },
       "No or invalid variable selected in 'Trigger on bit' mode"},
      {"odd bit",
       [](TOsciSetup& s, TOsciModel& m) {
         s.trigMode = TTrigMode::Bit;
         // Index 3 is a genuine bit, but at the odd address 0x1003, so the address alone is the
         // reason for the refusal.
         m.SelectVariable(TOsciModel::kSelBit, 3);
       },
       "Invalid variable selected in 'Trigger on bit' mode"},
      {"word as bit",
       [](TOsciSetup& s, TOsciModel& m) {
         s.trigMode = TTrigMode::Bit;
         // Index 0 has an even address and is refused because it is a word without a bit number.
         // The parameter at index 5 fails the same way, its type being "UI".
         m.SelectVariable(TOsciModel::kSelBit, 0);
       },
       "Invalid variable in 'Trigger on bit' mode"},
      {"word parameter as bit",
       [](TOsciSetup& s, TOsciModel& m) {
         s.trigMode = TTrigMode::Bit;
         m.SelectVariable(TOsciModel::kSelBit, 5);
       },
       "Invalid variable in 'Trigger on bit' mode"},
      {"no condition",
       [](TOsciSetup& s, TOsciModel& m) {
         s.condOn = true;
         m.SelectConditionVariable(6);
       },
       "Invalid or no variable selected for trigger condition"},
      {"odd condition",
       [](TOsciSetup& s, TOsciModel& m) {
         s.condOn = true;
         m.SelectConditionVariable(4);
       },
       "Invalid trigger condition variable"},
      {"no condition level",
       [](TOsciSetup& s, TOsciModel& m) {
         // The condition level is not filled in for any case, so a valid condition variable is
         // enough to reach this refusal.
         s.condOn = true;
         m.SelectConditionVariable(0);
       },
       "Invalid trigger condition level"},
      {"no rate", [](TOsciSetup& s, TOsciModel&) { s.sampleRateText.clear(); },
       "Sampling period not selected"},
      {"no pretrigger",
       [](TOsciSetup& s, TOsciModel&) {
         s.acqMode = TAcqMode::Pretriggered;
         s.delPretText.clear();
       },
       "No pretrigger value selected"},
      {"no delay",
       [](TOsciSetup& s, TOsciModel&) {
         s.acqMode = TAcqMode::Delayed;
         s.delPretText.clear();
       },
       "No delay value selected"},
      {"rate not a number", [](TOsciSetup& s, TOsciModel&) { s.sampleRateText = "4x"; },
       "'4x' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    // The cases refer to these variables by index: 4 is the word at an odd address, 5 the
    // parameter, and 6 lies past the end and so selects nothing.
    OsciRig rig({MemoryWord("A", 0x1000), MemoryWord("B", 0x1002), MemoryWord("Level", 0x1004),
                 MemoryBit("Bit", 0x1003, 2), MemoryWord("Odd", 0x1005),
                 ParameterVariable("Limit", 0x8001)});
    TOsciModel& m = rig.model;
    m.SelectVariable(TOsciModel::kSelChanA, 0);
    m.SelectVariable(TOsciModel::kSelChanB, 1);
    m.SelectVariable(TOsciModel::kSelLevel, 2);
    m.setup.levelText = "1";
    c.change(m.setup, m);
    // Runs after the change, since a case may alter a channel selection, as "odd B" does.
    m.DecideActiveChannels();
    EXPECT_EQ(ErrorOf([&] { m.WriteAcquisitionSetup(); }), c.error) << c.what;
  }
}

}  // namespace
}  // namespace dalu::tools::test
