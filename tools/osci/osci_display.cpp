// The display page: colours, scales and offsets of the two value axes.
#include "platform/forms/prompts.h"
#include "platform/rtl/numbers.h"
#include "tools/osci/osci_model.h"

namespace dalu::tools {

namespace {

constexpr double kMaxOffset = 32767.0;
constexpr double kMinOffset = -32768.0;

int AxisOf(int channel) { return channel == 0 ? kAxisY1 : kAxisY2; }

}  // namespace

void TOsciModel::SetColour(int channel, int index) {
  // An index outside the table is pulled to its nearest end: -1 becomes 0, and the number of
  // colours becomes the last index, so the lookup below stays in range.
  const int colour = std::clamp(index, 0, static_cast<int>(kColourValues.size()) - 1);
  (channel == 0 ? setup.colourA : setup.colourB) = colour;
  (channel == 0 ? channelA_ : channelB_).SetColour(kColourValues[colour]);
  RefreshInfo();
}

void TOsciModel::ApplyScaleText(int channel) {
  std::string& text = setup.scaleText[channel];
  const double offset = rtl::StrToFloat(setup.offsetText[channel]);
  const double value = rtl::StrToFloat(text);
  double perDivision = value;
  if (value < TOsciView::kMinPerDivision || value > TOsciView::kMaxValue) {
    text = savedEditText;
    perDivision = rtl::StrToFloat(savedEditText);
    forms::ShowMessage(value < TOsciView::kMinPerDivision ? "Min value: 0.01!"
                                                          : "Max value: 32767!");
  } else {
    savedEditText = text;
  }
  const int axis = AxisOf(channel);
  view.perDivision[axis] = perDivision;
  // The offset lives in the setup as text. The origin is worked out from it again once the new
  // scale is in the view.
  view.origin[axis] = view.OriginOfOffset(offset, axis);
  RefreshInfo();
}

void TOsciModel::ApplyOffsetText(int channel) {
  std::string& text = setup.offsetText[channel];
  double offset = rtl::StrToFloat(text);
  if (offset > kMaxOffset || offset < kMinOffset) {
    // Decided before offset is read again from the restored text: a typed 40000 would otherwise no
    // longer be known as too high when the message is chosen.
    const bool tooHigh = offset > kMaxOffset;
    text = savedEditText;
    offset = rtl::StrToFloat(savedEditText);
    forms::ShowMessage(tooHigh ? "Max value: 32767!" : "Min value: -32768!");
  }
  savedEditText = text;
  const int axis = AxisOf(channel);
  view.origin[axis] = view.OriginOfOffset(offset, axis);
  RefreshInfo();
}

void TOsciModel::OriginChanged(int channel) {
  // Only the text is limited; the origin that the caller put into the view stays as it is.
  const double offset = std::clamp(view.OffsetOfOrigin(AxisOf(channel)), kMinOffset, kMaxOffset);
  setup.offsetText[channel] = FixedText(offset, 7);
}

// Takes all four texts over without range checks or messages. The form calls it after a resize,
// when the division counts have changed.
void TOsciModel::ApplyDisplaySettings() {
  for (int channel = 0; channel < 2; ++channel) {
    const int axis = AxisOf(channel);
    view.perDivision[axis] = rtl::StrToFloat(setup.scaleText[channel]);
    view.origin[axis] = view.OriginOfOffset(rtl::StrToFloat(setup.offsetText[channel]), axis);
  }
  RefreshInfo();
}

// The way back from ApplyDisplaySettings. It has to follow a zoom or fit, or the next resize would
// return the view to the old texts.
void TOsciModel::ShowViewInEdits() {
  for (int channel = 0; channel < 2; ++channel) {
    const int axis = AxisOf(channel);
    setup.offsetText[channel] = FixedText(view.OffsetOfOrigin(axis), 7);
    setup.scaleText[channel] = FixedText(view.perDivision[axis], 7);
  }
}

}  // namespace dalu::tools
