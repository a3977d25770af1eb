#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace dalu::sim {

// Time in the controller: ticks of 400 microseconds.
inline constexpr double kTickMs = 0.4;

// How a memory word moves over time, so that the recorder has something to
// record and to trigger on.
struct Signal {
  enum class Kind { Sine, Ramp, Bit };
  Kind kind = Kind::Sine;
  double amplitude = 0;     // sine: offset + amplitude x sin(2 pi t / period)
  double periodTicks = 1;   // sine and bit
  std::int32_t offset = 0;  // sine
  std::int32_t from = 0;    // ramp: from, from + step, ... up to `to`, then from again
  std::int32_t step = 1;
  std::int32_t to = 0;
  std::uint16_t mask = 0;   // bit: clear in the first half of each period, set in the second

  std::uint16_t ValueAt(std::int64_t tick) const;
};

// The controller's two-channel recorder at its built-in control words:
// armed through Osci_Trig_Enable, it waits for its trigger (level, bit,
// curve start with a condition, or the manual shot), waits out a start
// delay or keeps a pretrigger, and copies one memory word per channel into
// its ring buffer every sample period; multi-shot starts it again. It runs
// in simulated ticks up to the time it is asked about.
class Recorder {
public:
  static constexpr std::uint32_t kTrigMode = 0xE3B8;
  static constexpr std::uint32_t kTrigEdge = 0xE3BA;
  static constexpr std::uint32_t kTrigEnable = 0xE3BC;
  static constexpr std::uint32_t kTrigVar = 0xE3BE;
  static constexpr std::uint32_t kTrigLevel = 0xE3C0;
  static constexpr std::uint32_t kCondVar = 0xE3C2;
  static constexpr std::uint32_t kCondLevel = 0xE3C4;
  static constexpr std::uint32_t kBufferOld = 0xE3C6;
  static constexpr std::uint32_t kManualShot = 0xE3C8;
  static constexpr std::uint32_t kSamplePeriod = 0xE3CA;
  static constexpr std::uint32_t kStartDelay = 0xE3CC;
  static constexpr std::uint32_t kBufferLength = 0xE3CE;
  static constexpr std::uint32_t kRunState = 0xE3D2;
  static constexpr std::uint32_t kFirstValue = 0xE3D6;
  static constexpr std::uint32_t kMultiShot = 0xE3D8;
  // Channel A's words; channel B's lie 8 bytes further.
  static constexpr std::uint32_t kChannelMode = 0xE300;
  static constexpr std::uint32_t kChannelPointer = 0xE302;
  static constexpr std::uint32_t kChannelBuffer = 0xE304;
  static constexpr std::uint32_t kChannelSegment = 0xE306;
  static constexpr std::uint32_t kChannelStride = 8;
  // The two rings in RAM, each up to kMaxRingBytes long.
  static constexpr std::uint32_t kRingA = 0xC000;
  static constexpr std::uint32_t kRingB = 0xD000;
  static constexpr std::int32_t kMaxRingBytes = 0x1000;
  static constexpr std::int32_t kDefaultRingBytes = 512;

  // The memory the recorder works on: a word as it reads at a tick (signals
  // included), and a plain store.
  using Reader = std::function<std::uint16_t(std::uint32_t address, std::int64_t tick)>;
  using Writer = std::function<void(std::uint32_t address, std::uint16_t value)>;

  Recorder(Reader read, Writer write);

  // The ring length the recorder reports and fills (bytes; 0 and odd
  // lengths too), and where in the ring a recording starts writing.
  void SetRingLength(std::int32_t bytes);
  void SetStartOffset(std::int32_t bytes);

  // Runs the recorder through every tick up to `tick`.
  void AdvanceTo(std::int64_t tick);
  // The program wrote one of the recorder's words (the value is stored).
  void Written(std::uint32_t address, std::uint16_t value, std::int64_t tick);

  bool Armed() const { return armed_; }
  int RunState() const { return static_cast<int>(state_); }
  // Samples per channel and ring.
  int SampleCount() const { return length_ / 2; }
  std::int64_t TriggerTick() const { return triggerTick_; }

private:
  enum class State { Waiting = 0, Delaying = 1, Sampling = 2 };
  struct Channel {
    bool enabled = false;
    std::uint32_t address = 0;
    std::uint32_t ring = 0;
  };

  void Arm(std::int64_t tick);
  void Step(std::int64_t tick);
  bool Triggered(std::int64_t tick);
  void TakeSample(std::int64_t tick);
  void Finish(std::int64_t tick);
  void SetState(State state);
  std::uint16_t Word(std::uint32_t address) const { return read_(address, processed_); }
  void Store(std::uint32_t address, std::uint16_t value) { write_(address, value); }

  Reader read_;
  Writer write_;
  std::int32_t length_ = kDefaultRingBytes;
  std::int32_t startOffset_ = 0;
  std::int64_t processed_ = 0;

  bool armed_ = false;
  State state_ = State::Waiting;
  Channel channels_[2];
  int mode_ = 0;
  int edge_ = 0;
  std::uint32_t triggerAddress_ = 0;
  std::uint16_t level_ = 0;
  std::int64_t period_ = 1;
  std::int64_t delayTicks_ = 0;
  int pretrigger_ = 0;
  std::optional<std::uint16_t> lastTriggerWord_;
  std::int64_t nextSample_ = 0;
  std::int64_t delayEnd_ = 0;
  std::int64_t triggerTick_ = -1;
  int kept_ = 0;       // samples in the ring of this recording
  int remaining_ = 0;  // samples still to take after the trigger
  std::int32_t writePos_ = 0;
};

}  // namespace dalu::sim
