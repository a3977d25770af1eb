/*
 * Simulates a two-channel recorder that samples memory words into two rings, controlled by words
 * in the controller's memory, together with the signals that can feed it. A write to the enable
 * word arms it; Arm takes over most settings, and AdvanceTo then runs Step once for each elapsed
 * tick. Step goes from waiting for a trigger, through an optional delay, to sampling, and Finish
 * publishes where the oldest sample lies. Ticks must be worked off in order, because trigger edges
 * and sample times depend on the tick before.
 */
#include "tests/sim/controller/recorder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace dalu::sim {

namespace {

constexpr int kModeBit = 16;
constexpr int kModeBitCondition = 17;
constexpr int kModeLevel = 32;
constexpr int kModeLevelCondition = 33;
constexpr int kModeManual = 48;

constexpr int kEdgeUp = 1;
constexpr int kEdgeDown = 2;

bool Rises(bool before, bool now) { return !before && now; }

}  // namespace

std::uint16_t Signal::ValueAt(std::int64_t tick) const {
  switch (kind) {
    case Kind::Sine: {
      // A negative result is rounded and kept as 16-bit two's complement, so -1 becomes 0xFFFF.
      const double value = offset + amplitude * std::sin(2 * std::numbers::pi * tick / periodTicks);
      return static_cast<std::uint16_t>(static_cast<std::int32_t>(std::lround(value)));
    }
    case Kind::Ramp: {
      // Counts the values in one sweep: from 0 to 10 in steps of 5 gives 10 / 5 + 1 = 3, so the
      // ticks yield 0, 5, 10, 0. Both max calls keep the divisors at 1 or more.
      const std::int64_t span = std::max<std::int64_t>(1, (std::int64_t{to} - from) / std::max(1, step) + 1);
      return static_cast<std::uint16_t>(from + (tick % span) * step);
    }
    case Kind::Bit: {
      const double phase = std::fmod(static_cast<double>(tick), periodTicks);
      // Low for the first half of the period: with 10 ticks, 0 to 4 give 0 and 5 to 9 give the
      // mask.
      return phase * 2 >= periodTicks ? mask : 0;
    }
  }
  return 0;
}

Recorder::Recorder(Reader read, Writer write) : read_(std::move(read)), write_(std::move(write)) {
  Store(kBufferLength, static_cast<std::uint16_t>(length_));
  Store(kChannelBuffer, kRingA);
  Store(kChannelBuffer + kChannelStride, kRingB);
}

void Recorder::SetRingLength(std::int32_t bytes) {
  length_ = std::clamp(bytes, 0, kMaxRingBytes);
  Store(kBufferLength, static_cast<std::uint16_t>(length_));
}

// Clearing the lowest bit keeps samples on word boundaries (7 becomes 6). The offset takes effect
// at the next arming.
void Recorder::SetStartOffset(std::int32_t bytes) { startOffset_ = std::max(0, bytes) & ~1; }

void Recorder::Written(std::uint32_t address, std::uint16_t value, std::int64_t tick) {
  // Catches up first, so ticks before this write still run in the old state.
  AdvanceTo(tick);
  if (address != kTrigEnable) return;
  if (value & 1) {
    Arm(tick);
  } else {
    armed_ = false;
    SetState(State::Waiting);
  }
}

void Recorder::AdvanceTo(std::int64_t tick) {
  if (!armed_) {
    // Idle time is skipped, so arming later does not replay it.
    processed_ = std::max(processed_, tick);
    return;
  }
  while (armed_ && processed_ < tick) Step(++processed_);
  processed_ = std::max(processed_, tick);
}

void Recorder::Arm(std::int64_t tick) {
  processed_ = tick;
  armed_ = true;
  for (int c = 0; c < 2; ++c) {
    const std::uint32_t base = c * kChannelStride;
    channels_[c].enabled = Word(kChannelMode + base) == 1;
    // Segment 0x0020 and pointer 0x0680 give 0x200680.
    channels_[c].address = std::uint32_t{Word(kChannelSegment + base)} << 16 | Word(kChannelPointer + base);
    channels_[c].ring = c == 0 ? kRingA : kRingB;
  }
  mode_ = Word(kTrigMode);
  const std::uint16_t edge = Word(kTrigEdge);
  edge_ = edge & 0xFF;
  // The edge word carries two things: with 0x2001, the low byte 1 selects the rising edge and the
  // high byte 0x20 is the upper part of the trigger address.
  triggerAddress_ = static_cast<std::uint32_t>(edge >> 8) << 16 | Word(kTrigVar);
  level_ = Word(kTrigLevel);
  period_ = std::max<std::int64_t>(1, Word(kSamplePeriod));
  const auto delay = static_cast<std::int16_t>(Word(kStartDelay));
  delayTicks_ = delay > 0 ? delay : 0;
  // A negative delay is a number of samples to keep from before the trigger. It is capped one
  // below the ring size, leaving room for at least one sample from the trigger on: -20 with 16
  // samples becomes 15.
  pretrigger_ = delay < 0 ? std::min(-delay, std::max(0, SampleCount() - 1)) : 0;
  lastTriggerWord_.reset();
  triggerTick_ = -1;
  kept_ = 0;
  writePos_ = SampleCount() > 0 ? startOffset_ % (2 * SampleCount()) : 0;
  nextSample_ = tick;
  SetState(State::Waiting);
  // The tick of arming is the first the recorder works in.
  Step(tick);
}

void Recorder::Step(std::int64_t tick) {
  switch (state_) {
    case State::Waiting: {
      // The trigger variable is watched from the start; a trigger counts
      // only once the pretrigger is full.
      const bool fired = Triggered(tick);
      // A trigger that comes too early is dropped, not remembered; the edge modes then need a
      // fresh edge.
      if (!fired || kept_ < pretrigger_) {
        if (pretrigger_ > 0 && tick >= nextSample_) TakeSample(tick);
        return;
      }
      triggerTick_ = tick;
      // Pretrigger samples count towards the full ring: 16 samples with 4 kept leave 12 to take.
      remaining_ = SampleCount() - kept_;
      if (delayTicks_ > 0) {
        delayEnd_ = tick + delayTicks_;
        return SetState(State::Delaying);
      }
      // Makes the trigger tick itself the first sample, as control goes on to the sampling code
      // below the switch.
      nextSample_ = tick;
      SetState(State::Sampling);
      break;
    }
    case State::Delaying:
      if (tick < delayEnd_) return;
      nextSample_ = tick;
      SetState(State::Sampling);
      break;
    case State::Sampling: break;
  }
  if (tick < nextSample_) return;
  // Reached with nothing remaining when the ring holds no samples at all.
  if (remaining_ <= 0) return Finish(tick);
  TakeSample(tick);
  if (--remaining_ == 0) Finish(tick);
}

bool Recorder::Triggered(std::int64_t tick) {
  if (mode_ == kModeManual) return Word(kManualShot) == 1;
  const bool conditioned = mode_ == kModeBitCondition || mode_ == kModeLevelCondition;
  if (conditioned && read_(Word(kCondVar), tick) != Word(kCondLevel)) {
    // Keeps following the variable while the condition is false; otherwise a change made in that
    // time would look like an edge once the condition holds.
    lastTriggerWord_ = read_(triggerAddress_, tick);
    return false;
  }
  const std::uint16_t now = read_(triggerAddress_, tick);
  const std::optional<std::uint16_t> before = std::exchange(lastTriggerWord_, now);
  // The first reading after arming has nothing to compare with, so a variable already beyond the
  // level does not trigger.
  if (!before) return false;
  bool up = false;
  bool down = false;
  if (mode_ == kModeBit || mode_ == kModeBitCondition) {
    // In the bit modes the level word is a mask, and the signal counts as high when one or more of
    // its bits are set.
    const bool was = (*before & level_) != 0;
    const bool is = (now & level_) != 0;
    up = Rises(was, is);
    down = Rises(is, was);
  } else if (mode_ == kModeLevel || mode_ == kModeLevelCondition) {
    const auto level = static_cast<std::int16_t>(level_);
    const auto was = static_cast<std::int16_t>(*before);
    const auto is = static_cast<std::int16_t>(now);
    // Reaching the level counts as crossing it: with level 100, 99 to 100 is a rise and 101 to 100
    // a fall, but 100 to 101 is neither. The comparison is signed.
    up = was < level && is >= level;
    down = was > level && is <= level;
  }
  return ((edge_ & kEdgeUp) && up) || ((edge_ & kEdgeDown) && down);
}

void Recorder::TakeSample(std::int64_t tick) {
  if (SampleCount() == 0) return;
  for (const Channel& channel : channels_) {
    if (channel.enabled) Store(channel.ring + writePos_, read_(channel.address, tick));
  }
  // Positions are in bytes, two per sample: with 16 samples, 30 is followed by 0. Both channels
  // share the position, so their samples stay aligned.
  writePos_ = (writePos_ + 2) % (2 * SampleCount());
  kept_ = std::min(kept_ + 1, SampleCount());
  // While waiting, the ring keeps turning but just the latest `pretrigger_` samples count as kept.
  if (state_ == State::Waiting) kept_ = std::min(kept_, pretrigger_);
  nextSample_ = tick + period_;
}

void Recorder::Finish(std::int64_t tick) {
  // The ring is full: its oldest sample is the next one to be written.
  Store(kFirstValue, static_cast<std::uint16_t>(writePos_));
  // Multi-shot arms again at once, rereading the settings and leaving the enable word set. A
  // single shot clears that word, which tells a finished recorder from a waiting one, since both
  // show the same run state.
  if (Word(kMultiShot) == 1) {
    Arm(tick);
    return;
  }
  armed_ = false;
  Store(kTrigEnable, 0);
  SetState(State::Waiting);
}

void Recorder::SetState(State state) {
  state_ = state;
  Store(kRunState, static_cast<std::uint16_t>(state));
}

}  // namespace dalu::sim
