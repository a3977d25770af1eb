#pragma once

#include <cstdint>
#include <string>

#include "shell/data_array.h"
#include "shell/graph_object.h"

namespace dalu::parameters {
class TDeviceServices;
}
namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::tools {

// The recorder words one channel reads.
struct TChannelAddresses {
  std::uint32_t statusWord = 0x0000FD80;
  std::uint32_t bufferLength = 0;
  std::uint32_t firstValue = 0;
  std::uint32_t mode = 0;
  std::uint32_t bufferStart = 0;
};

// One recorder channel: its raw samples, how they become values, and the
// chart source that draws them.
class TChannel {
public:
  static constexpr int kFileSamples = 256;

  TChannel();
  TChannel(const TChannel&) = delete;
  TChannel& operator=(const TChannel&) = delete;

  void SetAddresses(const TChannelAddresses& addresses) { addresses_ = addresses; }
  const TChannelAddresses& Addresses() const { return addresses_; }

  void Enable(parameters::TDeviceServices& services);
  void Disable(parameters::TDeviceServices& services);
  // Reads the ring buffer oldest sample first, one device read a sample.
  // Answers false, the samples as they were, when the controller is stopped
  // or the mode word is not 1. An odd byte length reads its whole samples.
  bool ReadSamples(parameters::TDeviceServices& services);

  int SampleCount() const { return samples_.ColCount(); }
  std::int32_t Sample(int index) const { return samples_.GetValue(index, 0); }
  void SetSampleCount(int count) { samples_.SetColCount(count); }
  void SetSample(int index, std::int32_t raw) { samples_.SetValue(index, 0, raw); }

  // The value of a raw sample by the channel's type and scale.
  double ValueOf(std::int32_t raw) const;
  // Raises the array's index error outside the samples.
  double ScaledValue(int index) const { return ValueOf(Sample(index)); }
  // The extremes of all values (1 and 0 for a bit channel); false, leaving
  // both as they were, when the channel holds no samples.
  bool MinMax(double& maximum, double& minimum) const;

  // The channel block of the oscilloscope files: scale, type, label, bit
  // mask, time step and offset (times `timeFactor`, which gives
  // milliseconds), then 256 raw samples. The caller makes sure there are 256.
  void SaveToText(rtl::TextFileWriter& file, double timeFactor) const;
  // Reads a channel block; the channel then holds exactly 256 samples.
  void LoadFromText(rtl::TextFileReader& file);

  // The chart's callbacks.
  void SetFirstHandler(double x);
  void GetValueHandler(double& x, double& y, bool& valid);

  shell::TGraphObject& GraphObject() { return source_; }
  bool Active() const { return source_.Active(); }
  void SetActive(bool active) { source_.SetActive(active); }
  void SetOnY2Axis(bool y2) { source_.SetY2Axis(y2); }
  std::uint32_t Colour() const { return source_.Color(); }
  void SetColour(std::uint32_t colour) { source_.SetColor(colour); }

  bool abort = false;
  double scale = 1.0;
  std::string type;
  std::string label;
  std::uint32_t bitMask = 0;
  double timeStep = 1.0;    // per sample, in the unit of the time axis
  double timeOffset = 0.0;  // time of sample 0
  std::uint32_t modeValue = 0;

private:
  bool IsBitType() const { return type == "BIT" || type == "TBIT"; }

  shell::TDataArray samples_;
  shell::TGraphObject source_;
  TChannelAddresses addresses_;
  int drawIndex_ = 0;
};

}  // namespace dalu::tools
