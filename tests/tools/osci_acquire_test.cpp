/*
 * Runs acquisitions of the oscilloscope model against a recorder simulated behind the controller's
 * link. StartAbortClicked returns only when the acquisition has ended, so a test that has to act
 * in between does so from the simulator's hook, which receives the address being accessed. The
 * outcome is read from dataValid, the channels and the control states, while messages go to the
 * scripted prompts. The model, the simulator and a possible second model share one controller.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/forms/scripted_prompts.h"
#include "tests/tools/osci_fixture.h"

namespace dalu::tools::test {
namespace {

constexpr std::uint32_t kSine = 0x1000, kRamp = 0x1002;
constexpr std::uint32_t kTrigEnable = 0xE3BC, kRunState = 0xE3D2, kMultiShot = 0xE3D8,
                        kLength = 0xE3CE;

// Puts a sine on channel A and a ramp on channel B, with the ramp also as the level variable at
// 500. The cast to RecorderLink holds because the base is built first and is given exactly that
// type.
struct AcquireRig : OsciRig {
  AcquireRig()
      : OsciRig(
            {MemoryWord("Sine", kSine, 1.0, "V", "SI"), MemoryWord("Ramp", kRamp, 1.0, "mm", "UI")},
            0x0005, 0x000A, std::make_unique<RecorderLink>()),
        sim(static_cast<RecorderLink&>(controller.link)) {
    sim.controller.SetSignal(kSine, Sine());
    sim.controller.SetSignal(kRamp, Ramp());
    model.SelectVariable(TOsciModel::kSelChanA, 0);
    model.SelectVariable(TOsciModel::kSelChanB, 1);
    model.SelectVariable(TOsciModel::kSelLevel, 1);
    model.setup.levelText = "500";
    model.SetAcqMode(TAcqMode::Pretriggered);
  }
  RecorderLink& sim;
};

// The ramp's value is its tick, so B's samples tell when A was sampled. The level 500 is crossed
// between samples 25 and 26, and sample 0 is therefore tick 500 - 26 = 474.
TEST(OsciAcquire, PretriggeredLevelTriggerOnTheRamp) {
  AcquireRig rig;
  forms::ScriptedPrompts prompts;
  rig.model.StartAbortClicked();
  EXPECT_TRUE(prompts.Texts().empty());
  ASSERT_TRUE(rig.model.dataValid);
  TChannel& a = rig.model.ChannelA();
  TChannel& b = rig.model.ChannelB();
  ASSERT_EQ(a.SampleCount(), 256);
  ASSERT_EQ(b.SampleCount(), 256);
  EXPECT_TRUE(a.Active());
  EXPECT_TRUE(b.Active());
  EXPECT_EQ(b.Sample(25), 499);
  EXPECT_EQ(b.Sample(26), 500);
  for (int i = 0; i < 256; ++i) {
    const std::int64_t tick = b.Sample(i);
    EXPECT_EQ(tick, 474 + i);
    // A must hold the sine at the same tick as B, which shows that both channels were recorded
    // together and unrolled from the same place in their rings.
    EXPECT_EQ(a.ScaledValue(i), static_cast<std::int16_t>(Sine().ValueAt(tick))) << i;
  }
  // Time zero is the trigger: 26 samples of 0.4 lie before it, so the first one is at -10.4.
  EXPECT_DOUBLE_EQ(a.timeOffset, -26 * 0.4);
  EXPECT_FALSE(rig.model.controls.abortCaption);
  EXPECT_TRUE(rig.model.controls.startEnabled);
  EXPECT_TRUE(rig.model.controls.exportEnabled);
}

TEST(OsciAcquire, AbortWhileWaitingWritesTheStopWordsOnceAndReadsNothing) {
  AcquireRig rig;
  rig.model.setup.levelText = "70000";  // never reached
  rig.model.SetAcqMode(TAcqMode::Normal);
  forms::ScriptedPrompts prompts;
  int polls = 0;
  rig.sim.hook = [&](std::uint32_t address) {
    // Acts on the third poll only, when the acquisition is surely waiting. The first click then
    // means abort, since the same button starts and aborts.
    if (address == kTrigEnable && ++polls == 3) {
      rig.model.StartAbortClicked();
      // A second click while the aborted acquisition ends starts nothing.
      rig.model.StartAbortClicked();
      EXPECT_FALSE(rig.model.controls.startEnabled);
      EXPECT_FALSE(rig.model.controls.pagesEnabled);
    }
  };
  // The log is emptied here so that the counts below cover this acquisition and not the setup
  // before it.
  rig.controller.link.ClearLog();
  rig.model.StartAbortClicked();
  const auto writes = rig.controller.link.Writes();
  const auto count = [&](std::pair<std::uint32_t, std::uint32_t> write) {
    return std::count(writes.begin(), writes.end(), write);
  };
  // A count of exactly 1 also rules out that the second click wrote the stop words again.
  EXPECT_EQ(count({kTrigEnable, 0}), 1);
  EXPECT_EQ(count({kRunState, 0}), 1);
  EXPECT_EQ(count({kMultiShot, 0}), 1);
  // The rings lie at $C000 (A) and $D000 (B).
  for (std::uint32_t address : rig.controller.link.ReadAddresses())
    EXPECT_FALSE(address >= 0xC000 && address < 0xE000);
  EXPECT_FALSE(rig.model.dataValid);
  EXPECT_FALSE(rig.model.ChannelA().Active());
  EXPECT_TRUE(rig.model.controls.startEnabled);
  EXPECT_TRUE(rig.model.controls.pagesEnabled);
}

// Each refusal gets its own block and rig, so that no state or pending prompt carries over to the
// next.
TEST(OsciAcquire, RefusalsBeforeTheRecorder) {
  {
    AcquireRig rig;
    forms::ScriptedPrompts prompts;
    // The rig has variables 0 and 1, so entry 2 lies past them and leaves the channel without a
    // variable.
    rig.model.SelectVariable(TOsciModel::kSelChanA, 2);
    rig.model.SelectVariable(TOsciModel::kSelChanB, 2);
    prompts.Answer(forms::Button::Ok);
    rig.model.StartAbortClicked();
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Invalid or no variable selected"}));
    EXPECT_FALSE(rig.model.controls.exportEnabled);
  }
  {
    AcquireRig rig;
    rig.sim.controller.Stop();
    forms::ScriptedPrompts prompts;
    prompts.Answer(forms::Button::Ok);
    rig.controller.link.ClearLog();
    rig.model.StartAbortClicked();
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_NE(prompts.Texts()[0].find(" is stopped! Osciloscope functions are not available."),
              std::string::npos);
    // With the controller program stopped, the refusal comes before a single word is written to
    // the recorder.
    EXPECT_TRUE(rig.controller.link.Writes().empty());
  }
  {
    AcquireRig rig;
    rig.model.setup.levelText.clear();
    forms::ScriptedPrompts prompts;
    prompts.Answer(forms::Button::Ok);
    rig.model.StartAbortClicked();
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"No level variable selected in 'Trigger on level' mode"}));
    EXPECT_FALSE(rig.model.dataValid);
    EXPECT_FALSE(rig.model.controls.abortCaption);
    EXPECT_TRUE(rig.model.controls.startEnabled);
  }
}

// The second model has a valid variable and a manual trigger, so only the recorder already in use
// can make it refuse. The first acquisition must complete undisturbed.
TEST(OsciAcquire, OneRecorderPerController) {
  AcquireRig rig;
  TOsciModel second(rig.controller.services, rig.variables, {});
  second.RefreshVariableBoxes(0);
  second.SelectVariable(TOsciModel::kSelChanA, 0);
  second.SetTrigMode(TTrigMode::Manual);
  forms::ScriptedPrompts prompts;
  prompts.Answer(forms::Button::Ok);
  bool tried = false;
  rig.sim.hook = [&](std::uint32_t address) {
    if (address != kTrigEnable || tried) return;
    tried = true;
    second.StartAbortClicked();
  };
  rig.model.StartAbortClicked();
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Application is busy!"}));
  EXPECT_TRUE(rig.model.dataValid);
}

// The ring length is in bytes and a sample takes two, so 7 bytes give 3 samples and 0 bytes give
// none. Neither is an error to the user.
TEST(OsciAcquire, OddAndEmptyRings) {
  for (std::int32_t length : {0, 7}) {
    AcquireRig rig;
    rig.sim.controller.RecorderUnit().SetRingLength(length);
    rig.model.SetAcqMode(TAcqMode::Normal);
    rig.model.setup.trigMode = TTrigMode::Manual;
    forms::ScriptedPrompts prompts;
    rig.model.StartAbortClicked();
    EXPECT_TRUE(prompts.Texts().empty()) << length;
    EXPECT_EQ(rig.model.ChannelA().SampleCount(), length / 2);
    EXPECT_EQ(rig.model.sampleCount, length / 2);
    // FitView must report false for the empty ring; for length 7 either result passes.
    EXPECT_FALSE(rig.model.FitView() && length == 0);
  }
}

}  // namespace
}  // namespace dalu::tools::test
