/*
 * Keeps the state of one oscilloscope set-up and carries out the effect of each choice made in it.
 * Choosing a variable stores its index, rebuilds or blanks the drive list and, where the variable
 * supplies them, stores unit and scale in its selector. The methods share setup, the selectors
 * that point into it and the two channels. Callbacks report changes to the outside and may be
 * unset. DecideActiveChannels has to run before FitView, which relies on the flags it sets.
 */
#include "tools/osci/osci_model.h"

#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/numbers.h"
#include "tools/osci/osci_errors.h"
#include "tools/show_failure.h"
#include "tools/variable_list.h"

namespace dalu::tools {

namespace {

constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint16_t kConditionReadMask = 16;
constexpr std::uint16_t kConditionWriteMask = 32;

}  // namespace

TOsciModel::TOsciModel(parameters::TDeviceServices& services, TVariableList& variables,
                       TOsciSettings settings)
    : services_(services), variables_(variables), settings_(settings) {
  // RefreshVariableBoxes repeats this order and treats slot 4 as the condition. The first four
  // also get a selector with pointers into this object's own setup, so a memberwise copy of the
  // model would go on working on the original's boxes.
  TVariableBox* boxes[] = {&setup.chanA, &setup.chanB, &setup.level, &setup.bit, &setup.cond};
  for (TVariableBox* box : boxes) {
    box->items = {kNoneItem, kEditVarItem};
    box->index = 0;
  }
  TComboChoice* drives[] = {&setup.chanADrive, &setup.chanBDrive, &setup.levelDrive,
                            &setup.bitDrive};
  for (int i = 0; i < 4; ++i) {
    drives[i]->enabled = false;
    selectors_[i].varBox = boxes[i];
    selectors_[i].driveBox = drives[i];
  }
  const TRecorderAddresses& a = settings_.addresses;
  channelA_.SetAddresses({parameters::TDeviceServices::kStatusWordAddress, a.buffLength,
                          a.firstValue, a.chanAMode, a.chanABuffStart});
  channelB_.SetAddresses({parameters::TDeviceServices::kStatusWordAddress, a.buffLength,
                          a.firstValue, a.chanBMode, a.chanBBuffStart});
  channelA_.SetActive(false);
  channelA_.SetColour(kRed);
  channelA_.SetOnY2Axis(false);
  channelB_.SetActive(false);
  channelB_.SetColour(kBlue);
  channelB_.SetOnY2Axis(true);
  std::uint16_t readMask = 0;
  std::uint16_t writeMask = 0;
  services_.GetAccessMasks(readMask, writeMask);
  // Both bits are needed: a read mask of 16 with a write mask of 32 allows the condition, while 32
  // for both does not, as 32 & 16 is 0.
  setup.condAllowed =
      (readMask & kConditionReadMask) != 0 && (writeMask & kConditionWriteMask) != 0;
}

void TOsciModel::RefreshInfo() const {
  if (onInfoChanged) onInfoChanged();
}

void TOsciModel::ClearTraces() {
  if (!channelA_.Active() && !channelB_.Active()) return;
  channelA_.SetActive(false);
  channelB_.SetActive(false);
  if (onTracesCleared) onTracesCleared();
}

void TOsciModel::ClearTracesOf(int selector) {
  // A channel selector clears its own trace and leaves the other channel's in place; the level and
  // bit selectors belong to no channel and clear both.
  TChannel* own = selector == kSelChanA ? &channelA_ : selector == kSelChanB ? &channelB_ : nullptr;
  if (own == nullptr) return ClearTraces();
  if (!own->Active()) return;
  own->SetActive(false);
  if (onTracesCleared) onTracesCleared();
}

bool TOsciModel::HoldsAddress(const TVariableBox& box) const {
  // The order matters: box.index is a row of the variable list just for a variable item, so the
  // fixed entries must be ruled out before the lookup.
  return box.IsVariableItem() && variables_.HasAddress(box.index);
}

bool TOsciModel::HoldsParameter(const TVariableBox& box) const {
  return HoldsAddress(box) && variables_.Kind(box.index) == TVariableKind::Parameter;
}

// Refills the five boxes and decides each selection anew. A box on the edit entry moves to
// lastEditedRow if that row exists; a variable is kept if its name still stands at the same row;
// otherwise the none entry is taken. A variable that moved from row 2 to row 1 therefore loses its
// selection.
void TOsciModel::RefreshVariableBoxes(int lastEditedRow) {
  TVariableBox* boxes[] = {&setup.chanA, &setup.chanB, &setup.level, &setup.bit, &setup.cond};
  for (int b = 0; b < 5; ++b) {
    TVariableBox& box = *boxes[b];
    const std::string text = box.Text();
    const int index = box.index;
    box.Fill(variables_);
    int choice = box.NoneIndex();
    bool react = true;
    if (text == kEditVarItem) {
      if (box.items.size() < 3) {
        choice = 0;
        react = false;
      } else if (lastEditedRow >= 0 && lastEditedRow < variables_.Count()) {
        choice = lastEditedRow;
      }
    } else if (index >= 0 && index < variables_.Count() && variables_.Name(index) == text) {
      choice = index;
      react = false;
    }
    if (!react) {
      box.index = choice;
      continue;
    }
    ShowingFailure([&] {
      if (b == 4)
        SelectConditionVariable(choice);
      else
        SelectVariable(b, choice);
    });
  }
  RefreshInfo();
}

void TOsciModel::SelectVariable(int selector, int index) {
  TVariableBox& box = *selectors_[selector].varBox;
  // The old index is saved before it is overwritten, because the comparison below needs it and
  // VariableBoxChanged goes back to it when editing is cancelled.
  lastVariableIndex_ = box.index;
  box.index = index;
  if (box.index != lastVariableIndex_) ClearTracesOf(selector);
  VariableBoxChanged(selector);
  // For a parameter, VariableBoxChanged fills the drive list but not the unit and scale; this call
  // reads them for the drive now selected, so it has to come second.
  if (HoldsParameter(box) && selectors_[selector].driveBox->enabled) DriveBoxChanged(selector);
}

void TOsciModel::BlankDrive(TSelector& selector) {
  selector.driveBox->Blank();
  selector.driveBox->enabled = false;
  selector.driveList.clear();
}

void TOsciModel::VariableBoxChanged(int index) {
  TSelector& selector = selectors_[index];
  TVariableBox& box = *selector.varBox;
  if (box.Text() == kEditVarItem) {
    const bool ok = onEditVariables && onEditVariables();
    // A cancelled or unavailable editor puts the earlier variable back. After success the index is
    // not changed here; RefreshVariableBoxes moves a box that still stands on the edit entry.
    if (!ok) box.index = lastVariableIndex_;
    return;
  }
  lastDriveIndex_ = selector.driveBox->index;
  if (box.Text() == kNoneItem) {
    BlankDrive(selector);
    // The drive index is put back after blanking, so drive 1 is chosen again if the next parameter
    // also offers at least two drives.
    selector.driveBox->index = lastDriveIndex_;
    lastVariableIndex_ = box.index;
    RefreshInfo();
    return;
  }
  lastVariableIndex_ = box.index;
  if (HoldsAddress(box)) {
    switch (variables_.Kind(box.index)) {
      case TVariableKind::MemoryWord:
        BlankDrive(selector);
        selector.scale = variables_.Scale(box.index);
        selector.unit = variables_.UnitText(box.index);
        break;
      case TVariableKind::MemoryBit:
        BlankDrive(selector);
        break;
      case TVariableKind::Parameter: {
        parameters::TParameterFactory* factory = services_.Factory();
        const auto id = static_cast<std::uint16_t>(variables_.Value(box.index));
        if (factory == nullptr || factory->FindParameter(id) == nullptr) {
          // The box falls back to the none entry before the exception leaves, and the recursive
          // call blanks the drive, so the unknown parameter does not stay selected. The recursion
          // ends in the none branch above.
          box.index = box.NoneIndex();
          VariableBoxChanged(index);
          throw EUnknownToken("Unknown token");
        }
        const parameters::TClassification* own = factory->ClassificationOfId(id);
        const parameters::TClassification* parent =
            own ? factory->ParentClassification(own) : nullptr;
        selector.driveList.clear();
        selector.driveBox->items.clear();
        if (parent != nullptr) {
          for (const parameters::TClassification* child : factory->ChildClassifications(parent)) {
            // The drives offered are the classifications under the same parent with the same
            // import group. Without a classification or a parent the list stays empty and the
            // drive box is disabled.
            if (child->importGroup != own->importGroup) continue;
            selector.driveBox->items.push_back(child->name);
            selector.driveList.push_back(child);
          }
        }
        if (selector.driveList.empty()) {
          selector.driveBox->enabled = false;
          selector.driveBox->index = -1;
        } else {
          selector.driveBox->enabled = true;
          // The earlier drive is kept if its position exists in the new list: index 1 survives in
          // a list of two, index 3 falls back to 0.
          selector.driveBox->index = selector.driveBox->IndexValid() ? lastDriveIndex_ : 0;
          if (!selector.driveBox->IndexValid()) selector.driveBox->index = 0;
        }
        break;
      }
      default:
        break;
    }
  }
  RefreshInfo();
}

void TOsciModel::SelectDrive(int selector, int index) {
  TComboChoice& drive = *selectors_[selector].driveBox;
  // The comparison must precede the assignment. Choosing the same drive again keeps the traces but
  // still reads the unit.
  if (drive.index != index) ClearTracesOf(selector);
  drive.index = index;
  DriveBoxChanged(selector);
}

parameters::TParameter& TOsciModel::FindParameterOrRaise(std::uint16_t id) const {
  parameters::TParameterFactory* factory = services_.Factory();
  parameters::TParameter* parameter = factory ? factory->FindParameter(id) : nullptr;
  if (parameter == nullptr) throw EUnknownToken("Unknown token");
  return *parameter;
}

parameters::TParameter& TOsciModel::ResolveParameter(int index, bool useDrive) {
  TSelector& selector = selectors_[index];
  const auto value = static_cast<std::uint16_t>(variables_.Value(selector.varBox->index));
  if (!useDrive || !selector.driveBox->enabled || selector.driveList.empty())
    return FindParameterOrRaise(value);
  const int drive = selector.driveBox->index;
  if (drive < 0 || drive >= static_cast<int>(selector.driveList.size()))
    throw rtl::Exception("List index out of bounds (" + std::to_string(drive) + ")");
  const parameters::TClassification& entry = *selector.driveList[drive];
  // The bits under the mask come from the drive's entry, the rest from the variable's own id. With
  // value 0x1234, mask 0x0F00 and entry value 0x0500, 0x1034 | 0x0500 gives 0x1534. Bits of
  // entry.value outside the mask would be set as well.
  return FindParameterOrRaise(static_cast<std::uint16_t>((~entry.mask & value) | entry.value));
}

void TOsciModel::DriveBoxChanged(int index) {
  TSelector& selector = selectors_[index];
  if (!HoldsParameter(*selector.varBox)) return;
  parameters::TParameter& parameter = ResolveParameter(index, true);
  services_.Factory()->GetUnit(parameter, selector.unit, 255, selector.scale);
  RefreshInfo();
}

void TOsciModel::SelectConditionVariable(int index) {
  TVariableBox& box = setup.cond;
  lastCondIndex_ = box.index;
  box.index = index;
  if (box.Text() == kEditVarItem) {
    const bool ok = onEditVariables && onEditVariables();
    if (!ok) box.index = lastCondIndex_;
    return;
  }
  lastCondIndex_ = box.index;
}

std::string TOsciModel::ConditionUnit() const {
  return setup.cond.IsVariableItem() ? variables_.UnitText(setup.cond.index) : std::string();
}

void TOsciModel::SetTrigMode(TTrigMode mode) {
  if (mode != setup.trigMode) ClearTraces();
  setup.trigMode = mode;
  if (mode == TTrigMode::Manual) {
    // The tick is remembered before it is cleared, so going from Level with multi-shot on to
    // Manual and back restores it. Pretriggered acquisition rules multi-shot out too, hence the
    // test in the other branch.
    if (setup.multiShot) multiShotRemembered_ = true;
    setup.multiShot = false;
    setup.multiShotEnabled = false;
  } else if (setup.acqMode != TAcqMode::Pretriggered) {
    setup.multiShotEnabled = true;
    setup.multiShot = multiShotRemembered_;
  }
  RefreshInfo();
}

void TOsciModel::SetAcqMode(TAcqMode mode) {
  if (mode != setup.acqMode) ClearTraces();
  setup.acqMode = mode;
  switch (mode) {
    case TAcqMode::Pretriggered:
      setup.multiShot = false;
      setup.multiShotEnabled = false;
      // delPretText serves both percent and microseconds, so each mode brings back its own last
      // value instead of reading the other's.
      setup.delPretText = std::to_string(lastPretrigger_);
      break;
    case TAcqMode::Delayed:
      setup.delPretText = std::to_string(lastDelay_);
      [[fallthrough]];
    case TAcqMode::Normal:
      if (setup.trigMode != TTrigMode::Manual) {
        setup.multiShotEnabled = true;
        setup.multiShot = multiShotRemembered_;
      }
      break;
  }
  RefreshInfo();
}

void TOsciModel::SetMultiShot(bool ticked) {
  setup.multiShot = ticked;
  multiShotRemembered_ = ticked;
}

namespace {

// The value snapped to whole 400 us steps (halves to even), unless that
// gives none.
std::int32_t SnapTo400(std::int32_t value) {
  // Dividing by 400.0 keeps the fraction for rounding: 1000 gives 2.5, rounds to 2 and returns
  // 800, while 1400 gives 3.5 and returns 1600. A value of 200 rounds to 0 steps and comes back
  // unchanged.
  const std::int32_t steps = rtl::Round(value / 400.0);
  return steps > 0 ? steps * 400 : value;
}

}  // namespace

void TOsciModel::CheckSampleRate(bool enterKey) {
  const std::optional<std::int32_t> value = rtl::TryStrToInt(setup.sampleRateText);
  // Text that is not a number is treated like a value that is too small and becomes the minimum.
  if (!value || *value < TOsciSetup::kMinRate) {
    forms::ShowMessage("Min sample rate value is 400 us");
    setup.sampleRateText = std::to_string(TOsciSetup::kMinRate);
  } else if (*value > TOsciSetup::kMaxRate) {
    forms::ShowMessage(enterKey ? "Max sample rate value is 26200000 us"
                                : "Max sample rate value is 26200000us");
    setup.sampleRateText = std::to_string(TOsciSetup::kMaxRate);
  } else {
    setup.sampleRateText = std::to_string(SnapTo400(*value));
  }
}

void TOsciModel::CheckDelayPretrigger() {
  const bool pretriggered = setup.acqMode == TAcqMode::Pretriggered;
  const std::int32_t minimum = pretriggered ? TOsciSetup::kMinPretrigger : TOsciSetup::kMinDelay;
  const std::int32_t maximum = pretriggered ? TOsciSetup::kMaxPretrigger : TOsciSetup::kMaxDelay;
  const std::optional<std::int32_t> typed = rtl::TryStrToInt(setup.delPretText);
  std::int32_t value = typed.value_or(minimum);
  if (typed && value > maximum) {
    forms::ShowMessage(pretriggered ? "Max pretrigger value is 99%"
                                    : "Max delay value is 13100000 us");
    value = maximum;
  } else if (!typed || value < minimum) {
    forms::ShowMessage(pretriggered ? "Min pretrigger value is 1 %" : "Min delay value is 400 us");
    value = minimum;
  }
  if (pretriggered) {
    lastPretrigger_ = value;
  } else {
    // Delays are snapped to 400 us steps, percentages are not. Either way the corrected value is
    // remembered so that SetAcqMode can bring it back.
    value = SnapTo400(value);
    lastDelay_ = value;
  }
  setup.delPretText = std::to_string(value);
  ClearTraces();
  RefreshInfo();
}

void TOsciModel::CheckTriggerLevel() {
  if (!setup.levelText.empty() && !rtl::TryStrToFloat(setup.levelText)) {
    setup.levelText.clear();
    forms::ShowMessage("Invalid level in 'Trigger on level' mode!");
  }
  RefreshInfo();
}

void TOsciModel::DecideActiveChannels() {
  activeA = HoldsAddress(setup.chanA);
  activeB = HoldsAddress(setup.chanB);
}

void TOsciModel::ResetTimeUnit() {
  // Undoes the division by 1000 made in FitView. The guard keeps a second call from multiplying
  // again, and both channels change together because one timeUnit covers both.
  if (timeUnit == 0) return;
  for (TChannel* channel : {&channelA_, &channelB_}) {
    channel->timeStep *= 1000.0;
    channel->timeOffset *= 1000.0;
  }
  timeUnit = 0;
}

bool TOsciModel::FitView() {
  double maxA = 0, minA = 0, maxB = 0, minB = 0;
  const bool hasA = activeA && channelA_.MinMax(maxA, minA);
  const bool hasB = activeB && channelB_.MinMax(maxB, minB);
  if (!hasA && !hasB) return false;
  const int n = view.divCountY;
  TAxisFit fitA, fitB;
  if (hasA && hasB) {
    // Channels with equal scale and label get one common range, so equal values lie at the same
    // height on both axes; otherwise each axis fits its own trace.
    if (channelA_.scale != channelB_.scale || channelA_.label != channelB_.label) {
      fitA = ComputeRange(maxA, minA, n);
      fitB = ComputeRange(maxB, minB, n);
    } else {
      fitA = fitB = ComputeRange(std::max(maxA, maxB), std::min(minA, minB), n);
    }
  } else {
    fitA = fitB = hasA ? ComputeRange(maxA, minA, n) : ComputeRange(maxB, minB, n);
  }
  view.perDivision[kAxisY1] = fitA.perDivision;
  view.origin[kAxisY1] = fitA.origin;
  view.perDivision[kAxisY2] = fitB.perDivision;
  view.origin[kAxisY2] = fitB.origin;
  TChannel& timeChannel = hasA ? channelA_ : channelB_;
  // The time axis goes from milliseconds to seconds when the recording spans more than 32767 ms.
  // With 1000 samples of 42 ms the span is 42000, so the step becomes 0.042 and timeUnit 1.
  if (timeUnit == 0 && sampleCount * timeChannel.timeStep > 32767.0) {
    for (TChannel* channel : {&channelA_, &channelB_}) {
      channel->timeStep /= 1000.0;
      channel->timeOffset /= 1000.0;
    }
    timeUnit = 1;
  }
  view.origin[kAxisX] = timeChannel.timeOffset;
  // Adding 1 after truncation makes the divisions reach past the end of the recording and keeps
  // the value above zero: 42 s over 10 divisions is 4.2, which gives 5 s per division.
  view.perDivision[kAxisX] = std::trunc(sampleCount * timeChannel.timeStep / view.divCountX) + 1.0;
  RefreshInfo();
  return true;
}

}  // namespace dalu::tools
