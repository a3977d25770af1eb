/*
 * Drives the recorder through its control words in a ControllerModel and checks when it triggers,
 * which run state it reports and what lands in its rings. Time is a plain tick count that the
 * model asks for through a callback, so a test moves the clock and then reads a word to see the
 * effect. The ramp signal doubles as a time stamp: its value is the tick modulo 1000, so a
 * recorded ramp sample tells when it was taken. Settings such as mode and delay are written before
 * the enable word that arms the recorder.
 */
#include "tests/sim/controller/recorder.h"

#include <gtest/gtest.h>

#include "tests/sim/controller/controller_model.h"

namespace dalu::sim {
namespace {

using R = Recorder;

constexpr std::uint32_t kSine = 0x3000;
constexpr std::uint32_t kRamp = 0x3002;
constexpr std::uint32_t kBit = 0x3004;

// A model on a clock the test steps, with a sine, a ramp and a bit signal.
struct Bench {
  // The clock callback holds this object's address, so a Bench must stay where it was built. The
  // signals are filled in field order: a sine of amplitude 1000 and period 100, a ramp from 0 to
  // 999 in steps of 1, and a bit 0x0010 of period 40.
  Bench() {
    model.SetClock([this] { return tick; });
    model.SetSignal(kSine, {Signal::Kind::Sine, 1000, 100});
    model.SetSignal(kRamp, {Signal::Kind::Ramp, 0, 1, 0, 0, 1, 999});
    model.SetSignal(kBit, {Signal::Kind::Bit, 0, 40, 0, 0, 1, 0, 0x0010});
  }
  // A failed assertion leaves only this helper; the test itself is marked as failed but runs on.
  void Write(std::uint32_t address, std::uint16_t value) { ASSERT_TRUE(model.WriteWord(address, value)); }
  // Channel A on the sine, B on the ramp, sampling every `period` ticks.
  void Channels(std::uint16_t period = 1) {
    Write(R::kChannelMode, 1);
    Write(R::kChannelPointer, kSine);
    Write(R::kChannelMode + R::kChannelStride, 1);
    Write(R::kChannelPointer + R::kChannelStride, kRamp);
    Write(R::kSamplePeriod, period);
  }
  // Moving the clock alone runs nothing, so the read at the end makes the model catch up with the
  // new time.
  void Run(std::int64_t ticks) {
    tick += ticks;
    model.ReadWord(R::kRunState);
  }
  bool Armed() { return model.ReadWord(R::kTrigEnable) & 1; }
  // Sample i of a ring, oldest first.
  std::uint16_t Sample(int channel, int i) {
    // The first-value word is a byte offset and a sample takes two bytes. With length 512 and
    // first 100, sample 206 lies at (100 + 412) % 512 = 0, the start of the ring. An odd length
    // loses its last byte, and a length below 2 must not get here, because it would be a division
    // by zero.
    const std::uint32_t ring = model.ReadWord(R::kChannelBuffer + channel * R::kChannelStride);
    const std::uint32_t length = model.ReadWord(R::kBufferLength) & ~1u;
    const std::uint32_t first = model.ReadWord(R::kFirstValue);
    return model.ReadWord(ring + (first + 2 * i) % length);
  }

  ControllerModel model;
  // 1000 is a multiple of the periods 100, 40 and 1000, so all three signals start at the
  // beginning of a period.
  std::int64_t tick = 1000;
};

// The ramp is 0 at tick 1000 and first reads 500 at tick 1500. With 26 samples kept from before,
// sample i belongs to tick 1474 + i, so sample 26 is the crossing itself.
TEST(Recorder, ALevelTriggerWithPretriggerKeepsTheSamplesBeforeTheCrossing) {
  Bench bench;
  bench.Channels();
  bench.Write(R::kTrigMode, 32);
  bench.Write(R::kTrigEdge, 1);
  bench.Write(R::kTrigVar, kRamp);
  bench.Write(R::kTrigLevel, 500);
  // A negative delay asks for a pretrigger; as an unsigned word, -26 is stored as 0xFFE6.
  bench.Write(R::kStartDelay, static_cast<std::uint16_t>(-26));
  bench.Write(R::kTrigEnable, 1);
  EXPECT_TRUE(bench.Armed());
  bench.Run(10);
  EXPECT_EQ(bench.model.ReadWord(R::kRunState), 0);
  bench.Run(2000);
  EXPECT_FALSE(bench.Armed());
  const std::int64_t trigger = bench.model.RecorderUnit().TriggerTick();
  ASSERT_GT(trigger, 0);
  EXPECT_EQ(Signal({Signal::Kind::Ramp, 0, 1, 0, 0, 1, 999}).ValueAt(trigger), 500);
  EXPECT_LT(bench.Sample(1, 25), 500);
  EXPECT_EQ(bench.Sample(1, 26), 500);
  const Signal sine{Signal::Kind::Sine, 1000, 100};
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(bench.Sample(0, i), sine.ValueAt(trigger - 26 + i)) << i;
    ASSERT_EQ(bench.Sample(1, i), (trigger - 26 + i) % 1000) << i;
  }
}

TEST(Recorder, ManualShotNormalModeSamplesEveryPeriodFromTheShot) {
  Bench bench;
  bench.Channels(5);
  bench.Write(R::kManualShot, 0);
  bench.Write(R::kTrigMode, 48);
  bench.Write(R::kStartDelay, 0);
  bench.Write(R::kTrigEnable, 1);
  bench.Run(50);
  EXPECT_TRUE(bench.Armed());
  const std::int64_t shot = bench.tick;
  // The shot is written at tick 1050, which the recorder has already been through, so it triggers
  // at 1051. Sample 255 then falls on 1051 + 5 * 255 = 2326: the first run below stops one tick
  // short, still sampling, and the next tick completes the ring.
  bench.Write(R::kManualShot, 1);
  bench.Run(5 * 255);
  EXPECT_EQ(bench.model.ReadWord(R::kRunState), 2);
  bench.Run(1);
  EXPECT_FALSE(bench.Armed());
  EXPECT_EQ(bench.model.RecorderUnit().TriggerTick(), shot + 1);
  EXPECT_EQ(bench.Sample(1, 0), (shot + 1) % 1000);
  EXPECT_EQ(bench.Sample(1, 255), (shot + 1 + 5 * 255) % 1000);
}

TEST(Recorder, BitEdgesConditionAndDelay) {
  struct Case {
    const char* name;
    std::uint16_t mode, edge;
    std::uint16_t condition;  // the word at the condition variable
    std::uint16_t delay;
    bool fires;
  };
  const Case cases[] = {
      {"bit up", 16, 1, 0, 0, true},
      {"bit down", 16, 2, 0, 0, true},
      {"condition met", 17, 1, 7, 0, true},
      {"condition not met", 17, 1, 6, 0, false},
      {"delayed", 16, 1, 0, 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    bench.Channels();
    bench.Write(R::kTrigMode, c.mode);
    bench.Write(R::kTrigEdge, c.edge);
    bench.Write(R::kTrigVar, kBit);
    // For a bit trigger the level word holds the mask of the bit to watch.
    bench.Write(R::kTrigLevel, 0x0010);
    bench.Write(R::kCondVar, 0x3100);
    bench.Write(0x3100, c.condition);
    bench.Write(R::kCondLevel, 7);
    bench.Write(R::kStartDelay, c.delay);
    bench.Write(R::kTrigEnable, 1);
    bench.Run(1);
    // The bit rises at ticks 20, 60, ... (period 40) and falls at 40, 80, ...
    bench.tick = 1000 + 40 - 1;
    // This ends at tick 1041, past both the rise at 1020 and the fall at 1040, so either edge has
    // had its chance.
    bench.Run(2);
    const std::int64_t trigger = bench.model.RecorderUnit().TriggerTick();
    if (!c.fires) {
      EXPECT_EQ(trigger, -1);
      continue;
    }
    EXPECT_EQ(trigger % 40, c.edge == 1 ? 20 : 0);
    if (c.delay > 0) {
      // The trigger at 1020 puts the end of the delay at 1050. Tick 1030 lies before it and 1055
      // after it, hence states 1 and 2.
      bench.tick = trigger + 10;
      EXPECT_EQ(bench.model.ReadWord(R::kRunState), 1);
      bench.tick = trigger + 30 + 5;
      EXPECT_EQ(bench.model.ReadWord(R::kRunState), 2);
      bench.Run(300);
      EXPECT_EQ(bench.Sample(1, 0), (trigger + 30) % 1000);
    }
  }
}

TEST(Recorder, MultiShotRepeatsUntilItIsSwitchedOffAndAbortStops) {
  Bench bench;
  bench.Channels();
  // Twenty bytes are ten samples, so 100 ticks cover several recordings, and being armed after
  // them means that it started again.
  bench.model.RecorderUnit().SetRingLength(20);
  bench.Write(R::kTrigMode, 48);
  bench.Write(R::kManualShot, 1);
  bench.Write(R::kMultiShot, 1);
  bench.Write(R::kTrigEnable, 1);
  bench.Run(100);
  EXPECT_TRUE(bench.Armed());
  bench.Write(R::kMultiShot, 0);
  bench.Run(20);
  EXPECT_FALSE(bench.Armed());

  // With the manual shot cleared the recorder arms and waits, so the abort hits it before any
  // trigger. The shot written afterwards must start nothing.
  bench.Write(R::kManualShot, 0);
  bench.Write(R::kTrigEnable, 1);
  bench.Run(5);
  bench.Write(R::kTrigEnable, 0);
  bench.Write(R::kManualShot, 1);
  bench.Run(100);
  EXPECT_FALSE(bench.Armed());
  EXPECT_EQ(bench.model.ReadWord(R::kRunState), 0);
}

TEST(Recorder, RingLengthsAndTheStartOffset) {
  struct Case {
    std::int32_t length;
    std::int32_t startOffset;
    int samples;
    std::uint16_t first;
  };
  // A length of 0 ends at once with no samples, and 7 is reported as 7 but holds three. A full
  // ring of 256 samples wraps round to where it began, so the oldest sample sits at the start
  // offset.
  for (const Case c : {Case{0, 0, 0, 0}, Case{7, 0, 3, 0}, Case{512, 100, 256, 100}, Case{512, 0, 256, 0}}) {
    SCOPED_TRACE(c.length);
    Bench bench;
    bench.Channels();
    bench.model.RecorderUnit().SetRingLength(c.length);
    bench.model.RecorderUnit().SetStartOffset(c.startOffset);
    bench.Write(R::kTrigMode, 48);
    bench.Write(R::kManualShot, 1);
    bench.Write(R::kTrigEnable, 1);
    bench.Run(300);
    EXPECT_FALSE(bench.Armed());
    EXPECT_EQ(bench.model.ReadWord(R::kBufferLength), c.length);
    EXPECT_EQ(bench.model.RecorderUnit().SampleCount(), c.samples);
    EXPECT_EQ(bench.model.ReadWord(R::kFirstValue), c.first);
    if (c.samples > 1) {
      // Adding 1000 first keeps the difference positive when the ramp wraps: 0 + 1000 - 999 is 1.
      EXPECT_EQ((bench.Sample(1, 1) + 1000 - bench.Sample(1, 0)) % 1000, 1);
    }
  }
}

TEST(Recorder, SignalsReadAtTheCurrentTime) {
  Bench bench;
  // Tick 25 is a quarter of the sine's period, its peak, and lies in the second half of the bit's
  // period, where the bit is set.
  bench.tick = 25;
  EXPECT_EQ(bench.model.ReadWord(kSine), 1000);
  EXPECT_EQ(bench.model.ReadWord(kRamp), 25);
  EXPECT_EQ(bench.model.ReadWord(kBit), 0x0010);
  bench.model.ClearSignal(kRamp);
  EXPECT_EQ(bench.model.ReadWord(kRamp), 0);
}

}  // namespace
}  // namespace dalu::sim
