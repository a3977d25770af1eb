// The info line below the chart, the axis captions and the print
// description.
#include "tools/osci/osci_model.h"
#include "tools/variable_list.h"

namespace dalu::tools {

namespace {

std::string Bracketed(const std::string& unit) {
  return unit.empty() ? std::string() : "[" + unit + "]";
}

}  // namespace

// Builds the texts afresh from setup, the view and the selectors' units, changing nothing in the
// model. When neither channel holds a variable with an address, the result stays empty, time and
// trigger parts included.
TOsciModel::TInfoText TOsciModel::InfoText() const {
  TInfoText info;
  const bool shownA = HoldsAddress(setup.chanA);
  const bool shownB = HoldsAddress(setup.chanB);
  const auto entry = [&](int channel, const TVariableBox& box, const TChannel& source,
                         bool startsB) {
    const std::string& unit = selectors_[channel].unit;
    info.line1.push_back({channel == 0 ? "Ch-A:" : "Ch-B:", true, source.Colour(), startsB});
    info.line1.push_back(
        {" " + box.Text() + (unit.empty() ? "" : " [" + unit + "]"), false, 0, false});
    info.offsetLabel[channel] = Bracketed(unit);
    // A missing unit becomes 1 here, giving "[1/div]", while the offset label is left empty. With
    // the unit "V" they read "[V/div]" and "[V]".
    info.scaleLabel[channel] = "[" + (unit.empty() ? std::string("1") : unit) + "/div]";
    (channel == 0 ? info.captionY1 : info.captionY2) =
        box.Text() + (unit.empty() ? "" : " [" + unit + "]");
  };
  if (shownA) entry(0, setup.chanA, channelA_, false);
  // The last argument marks channel B's caption just when channel A's entry stands before it; with
  // B alone the mark stays off.
  if (shownB) entry(1, setup.chanB, channelB_, shownA);
  if (!shownA && !shownB) return info;

  // The flag is true for a caption and false for the value after it, as in line1.
  const auto label = [&](const std::string& text) { info.line2.push_back({text, true, 0, false}); };
  const auto value = [&](const std::string& text) {
    info.line2.push_back({text, false, 0, false});
  };
  label("Time: ");
  value(FixedText(view.perDivision[kAxisX], 8) + (timeUnit == 0 ? " ms/div" : " s/div"));
  label("  Trig: ");
  const std::string& levelUnit = selectors_[kSelLevel].unit;
  switch (setup.trigMode) {
    case TTrigMode::Level: {
      std::string text = "On Level";
      // Without an addressed level variable the text stays at "On Level", and neither edge, value
      // nor unit is added.
      if (HoldsAddress(setup.level)) {
        text += std::string(" ") + kEdgeTexts[setup.levelEdge];
        if (!setup.levelText.empty()) text += " " + setup.levelText;
        if (!levelUnit.empty()) text += " [" + levelUnit + "]";
        info.levelUnitLabel = Bracketed(levelUnit);
      }
      value(text);
      break;
    }
    case TTrigMode::Curve:
      value("On Curve " + setup.curveText + " of " + kCurveDriveTexts[setup.curveDrive]);
      break;
    case TTrigMode::Bit:
      value(std::string("On Bit ") + kEdgeTexts[setup.bitEdge]);
      break;
    case TTrigMode::Manual:
      value("Manual");
      break;
  }
  // Both modes share delPretText, so the mode decides whether its number reads as a percentage or
  // as microseconds. Normal mode adds nothing.
  if (setup.acqMode == TAcqMode::Pretriggered) {
    label("  Pretrig:");
    value(setup.delPretText + "%");
  } else if (setup.acqMode == TAcqMode::Delayed) {
    label("  Delay:");
    value(setup.delPretText + "[us]");
  }
  return info;
}

// Returns five lines in a fixed order whatever the setup; a channel without a variable gives an
// empty line rather than one line fewer.
std::vector<std::string> TOsciModel::PrintLines() const {
  const auto withDrive = [](const TVariableBox& box, const TComboChoice& drive) {
    return box.Text() + (drive.enabled ? " - " + drive.Text() : "");
  };
  // IsVariableItem is a weaker test than the HoldsAddress used in InfoText, so a variable without
  // an address is still printed.
  const auto channelLine = [&](const char* head, const TVariableBox& box,
                               const TComboChoice& drive) {
    return box.IsVariableItem() ? head + withDrive(box, drive) : std::string();
  };
  std::vector<std::string> lines;
  lines.push_back(channelLine("Channel A:      ", setup.chanA, setup.chanADrive));
  lines.push_back(channelLine("Channel B:      ", setup.chanB, setup.chanBDrive));
  lines.push_back("Sample rate:    " + setup.sampleRateText + " us");
  // The enumerator's number indexes the text table, as it does for the trigger mode below, so the
  // tables must keep the order of the enumerators.
  std::string acquire =
      std::string("Acquire mode:   ") + kAcqModeTexts[static_cast<int>(setup.acqMode)];
  if (setup.acqMode == TAcqMode::Delayed) acquire += " (Delay " + setup.delPretText + "us" + ")";
  if (setup.acqMode == TAcqMode::Pretriggered)
    acquire += " (Pretrigger " + setup.delPretText + "%" + ")";
  lines.push_back(acquire);
  std::string trigger =
      std::string("Trigger mode:   ") + kTrigModeTexts[static_cast<int>(setup.trigMode)];
  switch (setup.trigMode) {
    case TTrigMode::Curve:
      trigger += " (Curve " + setup.curveText + ", " + kCurveDriveTexts[setup.curveDrive] + ")";
      break;
    case TTrigMode::Level:
      if (setup.level.IsVariableItem()) {
        trigger += " (" + withDrive(setup.level, setup.levelDrive) + ", ";
        // An empty level text drops the unit along with the value: a level of 5 in V prints "5 V,
        // " before the edge, an empty one the edge alone.
        if (!setup.levelText.empty())
          trigger += setup.levelText + " " + selectors_[kSelLevel].unit + ", ";
        trigger += std::string(kEdgeTexts[setup.levelEdge]) + ")";
      }
      break;
    case TTrigMode::Bit:
      if (setup.bit.IsVariableItem())
        trigger +=
            " (" + withDrive(setup.bit, setup.bitDrive) + ", " + kEdgeTexts[setup.bitEdge] + ")";
      break;
    case TTrigMode::Manual:
      break;
  }
  lines.push_back(trigger);
  return lines;
}

}  // namespace dalu::tools
