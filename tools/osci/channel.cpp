/*
 * Keeps one channel's raw samples, fills them from the controller's ring buffer or a text block,
 * and scales them on reading. Since only raw integers are stored, a new scale, type or bit mask
 * also applies to samples already held. The chart pulls points through two callbacks that share
 * drawIndex_: one positions it, the other delivers a point and advances it.
 */
#include "tools/osci/channel.h"

#include "parameters/device_services.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text_file.h"

namespace dalu::tools {

namespace {

std::string ReadLine(rtl::TextFileReader& file) {
  std::string line;
  if (!file.ReadLine(line)) throw rtl::EInOutError("Read beyond end of file");
  return line;
}

}  // namespace

TChannel::TChannel() {
  samples_.SetRowCount(1);
  samples_.SetColCount(kFileSamples);
  // The callbacks capture this, so the channel must keep its address; the header deletes copying.
  source_.OnSetFirst = [this](double x) { SetFirstHandler(x); };
  source_.OnGetValue = [this](double& x, double& y, bool& valid) { GetValueHandler(x, y, valid); };
}

void TChannel::Enable(parameters::TDeviceServices& services) {
  services.WriteValue(addresses_.mode, 1);
}

void TChannel::Disable(parameters::TDeviceServices& services) {
  services.WriteValue(addresses_.mode, 0);
}

bool TChannel::ReadSamples(parameters::TDeviceServices& services) {
  if ((services.ReadValue(addresses_.statusWord) & 1) != 0) return false;
  modeValue = services.ReadValue(addresses_.mode);
  if (modeValue != 1) return false;
  const std::uint32_t length = services.ReadValue(addresses_.bufferLength);
  const std::uint32_t start = services.ReadValue(addresses_.bufferStart);
  const std::uint32_t first = services.ReadValue(addresses_.firstValue);
  const int count = static_cast<int>(length / 2);
  if (SampleCount() != count) samples_.SetColCount(count);
  // An abort ends the loop early but the result is still true, so the caller must check abort as
  // well.
  for (int i = 0; i < count && !abort; ++i) {
    // With length 512 and first 510, sample 0 is at offset 510 and sample 1 wraps to 0. The 64-bit
    // sum cannot overflow, and a length of 0 gives no samples, so the modulo is not reached.
    const std::uint32_t offset =
        static_cast<std::uint32_t>((std::uint64_t{first} + 2u * i) % length);
    samples_.SetValue(i, 0, static_cast<std::int32_t>(services.ReadValue(offset + start)));
  }
  return true;
}

double TChannel::ValueOf(std::int32_t raw) const {
  if (IsBitType()) return (static_cast<std::uint32_t>(raw) & bitMask) != 0 ? 1.0 : 0.0;
  // Reads the 16-bit word as signed: 0xFFFF becomes -1 and 0x8000 becomes -32768.
  if (type == "SI" && raw >= 0x8000) return (raw - 0x10000) * scale;
  return raw * scale;
}

bool TChannel::MinMax(double& maximum, double& minimum) const {
  if (SampleCount() == 0) return false;
  if (IsBitType()) {
    maximum = 1.0;
    minimum = 0.0;
    return true;
  }
  maximum = minimum = ScaledValue(0);
  for (int i = 1; i < SampleCount(); ++i) {
    const double value = ScaledValue(i);
    if (value > maximum)
      maximum = value;
    else if (value < minimum)
      minimum = value;
  }
  return true;
}

void TChannel::SaveToText(rtl::TextFileWriter& file, double timeFactor) const {
  file.WriteLine(rtl::FloatToStr(scale));
  file.WriteLine(type);
  file.WriteLine(label);
  file.WriteLine(std::to_string(static_cast<std::int32_t>(bitMask)));
  file.WriteLine(rtl::FloatToStr(timeStep * timeFactor));
  file.WriteLine(rtl::FloatToStr(timeOffset * timeFactor));
  for (int i = 0; i < kFileSamples; ++i) file.WriteLine(std::to_string(Sample(i)));
}

// Everything is parsed into locals first, so a short file or a bad number throws with the channel
// unchanged. The line order must match SaveToText.
void TChannel::LoadFromText(rtl::TextFileReader& file) {
  const double newScale = rtl::StrToFloat(ReadLine(file));
  std::string newType = ReadLine(file);
  std::string newLabel = ReadLine(file);
  const std::int32_t newMask = rtl::StrToInt(ReadLine(file));
  const double newStep = rtl::StrToFloat(ReadLine(file));
  const double newOffset = rtl::StrToFloat(ReadLine(file));
  shell::TDataArray newSamples;
  newSamples.SetRowCount(1);
  newSamples.SetColCount(kFileSamples);
  for (int i = 0; i < kFileSamples; ++i) newSamples.SetValue(i, 0, rtl::StrToInt(ReadLine(file)));
  scale = newScale;
  type = std::move(newType);
  label = std::move(newLabel);
  bitMask = static_cast<std::uint32_t>(newMask);
  timeStep = newStep;
  timeOffset = newOffset;
  samples_ = std::move(newSamples);
}

void TChannel::SetFirstHandler(double x) {
  const double index = (x - timeOffset) / timeStep;
  // The negated test also sends NaN to index 0, as from 0 / 0 with a zero time step. Limiting
  // before Round keeps huge quotients out of the integer conversion.
  if (!(index >= 0.0))
    drawIndex_ = 0;
  else if (index > 32767.0)
    drawIndex_ = 32767;
  else
    drawIndex_ = rtl::Round(index);
  if (drawIndex_ >= SampleCount()) drawIndex_ = std::max(SampleCount() - 1, 0);
}

void TChannel::GetValueHandler(double& x, double& y, bool& valid) {
  valid = false;
  // This also covers an empty channel, where drawIndex_ is 0.
  if (drawIndex_ >= SampleCount() || abort) return;
  valid = true;
  x = drawIndex_ * timeStep + timeOffset;
  y = ScaledValue(drawIndex_);
  ++drawIndex_;
}

}  // namespace dalu::tools
