// The recorder set-up that every start writes, and its refusals.
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/numbers.h"
#include "tools/osci/osci_errors.h"
#include "tools/osci/osci_model.h"
#include "tools/variable_list.h"

namespace dalu::tools {

namespace {

constexpr std::uint16_t kNodeUnsigned = 16;
constexpr std::uint16_t kNodeSigned = 17;
constexpr std::uint16_t kNodeBits = 48;

// Values for the trigMode word. Adding 1 to the bit or level code brings in the condition; the
// curve trigger borrows the bit code with condition.
enum TTriggerCode : std::int32_t {
  kBitTrigger = 16,
  kBitTriggerWithCondition = 17,
  kLevelTrigger = 32,
  kLevelTriggerWithCondition = 33,
  kManualTrigger = 48,
};

// Up, Down and Up&Down, indices 0 to 2, become 1 to 3.
std::int32_t EdgeCode(int edgeIndex) { return edgeIndex + 1; }

// Bits 16 to 23 of an address in the high byte of the edge word.
std::int64_t EdgeWord(std::uint32_t address, int edgeIndex) {
  // Address 0x12E006 with index 0 gives 0x1201; an address below 0x10000 leaves just the edge
  // code.
  return static_cast<std::int64_t>(address >> 16) * 256 + EdgeCode(edgeIndex);
}

double NumberOf(const std::string& text) { return rtl::StrToFloat(text); }

}  // namespace

void TOsciModel::WriteWord(std::uint32_t address, std::int64_t value) {
  // Negative values, such as a pretrigger delay of -128, go out in two's complement, here
  // 0xFFFFFF80.
  services_.WriteValue(address, static_cast<std::uint32_t>(value));
}

// Points one recorder channel at its chosen variable and sets the type and scale for its samples.
// An active channel must have a variable selected, since the box index goes straight to the
// variable list.
void TOsciModel::WriteChannelSetup(TChannel& channel, int index, bool active, std::uint32_t readPtr,
                                   std::uint32_t readPtrSeg, const char* name) {
  if (!active) {
    channel.Disable(services_);
    return;
  }
  channel.Enable(services_);
  TSelector& selector = selectors_[index];
  const int variable = selector.varBox->index;
  if (variables_.Kind(variable) != TVariableKind::Parameter) {
    const auto address = static_cast<std::uint32_t>(variables_.Value(variable));
    if ((address & 1) != 0)
      throw ENoValidVariable(std::string("Invalid variable address for channel ") + name);
    // 0x12E006 is split into 0xE006 for the pointer and 0x12 for the segment.
    WriteWord(readPtr, address & 0xFFFF);
    WriteWord(readPtrSeg, address >> 16);
    channel.scale = variables_.ScaleText(variable).empty() ? 1.0 : variables_.Scale(variable);
    selector.unit = variables_.UnitText(variable);
    if (variables_.TypeText(variable).empty()) {
      channel.type = "SI";
    } else {
      channel.type = variables_.TypeText(variable);
      channel.bitMask = std::uint32_t{1} << variables_.BitNumber(variable);
    }
    return;
  }
  // A parameter on the chosen drive, or the variable's own one without a
  // drive box.
  parameters::TParameter& parameter = ResolveParameter(index, true);
  WriteWord(readPtr, parameter.SecondaryAddress());
  // Clears a segment that an earlier memory variable may have left behind.
  WriteWord(readPtrSeg, 0);
  services_.Factory()->GetUnit(parameter, selector.unit, 255, channel.scale);
  switch (parameter.NodeType()) {
    case kNodeUnsigned:
      channel.type = "UI";
      break;
    case kNodeSigned:
      channel.type = "SI";
      break;
    case kNodeBits:
      channel.type = "TBIT";
      channel.bitMask = parameter.GetBits();
      break;
    default:
      break;
  }
}

// Checks and writes alternate, so an exception can come after some words have already been
// written. activeA and activeB must be settled beforehand. Manual mode writes no trigger here
// because ArmManualTrigger does it.
void TOsciModel::WriteAcquisitionSetup() {
  const TRecorderAddresses& a = settings_.addresses;
  WriteChannelSetup(channelA_, kSelChanA, activeA, a.chanAReadPtr, a.chanAReadPtrSeg, "A");
  WriteChannelSetup(channelB_, kSelChanB, activeB, a.chanBReadPtr, a.chanBReadPtrSeg, "B");
  switch (setup.trigMode) {
    case TTrigMode::Level:
      WriteLevelTrigger();
      WriteTriggerCondition();
      break;
    case TTrigMode::Curve:
      WriteCurveTrigger();
      break;
    case TTrigMode::Bit:
      WriteBitTrigger();
      WriteTriggerCondition();
      break;
    case TTrigMode::Manual:
      break;
  }
  if (setup.sampleRateText.empty()) throw ENoEditData("Sampling period not selected");
  const double rate = NumberOf(setup.sampleRateText);
  // Text 800 writes 2 and gives a time step of 0.8 ms.
  WriteWord(a.samplingPeriod, rtl::Round(rate / 400.0));
  const double timeStep = rate / 1000.0;
  double timeOffset = 0.0;
  switch (setup.acqMode) {
    case TAcqMode::Normal:
      WriteWord(a.startDelay, 0);
      break;
    case TAcqMode::Pretriggered: {
      const std::uint32_t length = services_.ReadValue(a.buffLength);
      if (setup.delPretText.empty()) throw ENoEditData("No pretrigger value selected");
      // The entry is a percentage of half the length read from the controller, made negative to
      // start before the trigger: 50 with length 512 gives -128, and at 0.4 ms per sample an
      // offset of -51.2 ms.
      std::int64_t delay = -rtl::Round64(NumberOf(setup.delPretText) / 200.0 * length);
      if (length / 2.0 <= static_cast<double>(delay))
        delay = static_cast<std::int64_t>(length / 2) - 1;
      WriteWord(a.startDelay, delay);
      timeOffset = static_cast<double>(delay) * timeStep;
      break;
    }
    case TAcqMode::Delayed: {
      if (setup.delPretText.empty()) throw ENoEditData("No delay value selected");
      const double delay = NumberOf(setup.delPretText);
      WriteWord(a.startDelay, rtl::Round(delay / 400.0));
      timeOffset = delay / 1000.0;
      break;
    }
  }
  // Both channels share one time base, so an inactive one gets it too.
  for (TChannel* channel : {&channelA_, &channelB_}) {
    channel->timeStep = timeStep;
    channel->timeOffset = timeOffset;
  }
  if (setup.multiShot) WriteWord(a.multiShot, 1);
}

// The level text is in the variable's unit, so the scale must be known before the raw level can be
// written: 10 at scale 0.5 becomes 20.
void TOsciModel::WriteLevelTrigger() {
  const TRecorderAddresses& a = settings_.addresses;
  TSelector& selector = selectors_[kSelLevel];
  if (!HoldsAddress(setup.level))
    throw ENoValidVariable("No or invalid variable selected in 'Trigger on level' mode");
  WriteWord(a.trigMode, setup.condOn ? kLevelTriggerWithCondition : kLevelTrigger);
  const int variable = setup.level.index;
  std::uint32_t address = 0;
  if (variables_.Kind(variable) == TVariableKind::Parameter) {
    parameters::TParameter& parameter = ResolveParameter(kSelLevel, true);
    address = parameter.SecondaryAddress();
    services_.Factory()->GetUnit(parameter, selector.unit, 255, selector.scale);
    variables_.SetScale(variable, selector.scale);
  } else {
    address = static_cast<std::uint32_t>(variables_.Value(variable));
    // A zero scale becomes 1 because the level is divided by it below.
    selector.scale = variables_.Scale(variable) == 0.0 ? 1.0 : variables_.Scale(variable);
    selector.unit = variables_.UnitText(variable);
  }
  if ((address & 1) != 0)
    throw ENoValidVariable("Invalid variable selected in 'Trigger on level' mode");
  WriteWord(a.trigVar, address & 0xFFFF);
  // trigVar takes just the low 16 bits, so the upper part of the address travels with the edge.
  WriteWord(a.trigEdge, EdgeWord(address, setup.levelEdge));
  if (setup.levelText.empty())
    throw ENoEditData("No level variable selected in 'Trigger on level' mode");
  WriteWord(a.trigVarBitLevel, rtl::Round(NumberOf(setup.levelText) / selector.scale));
}

// Builds the curve trigger from a bit trigger with condition: bit 12 (4096) of a drive's word,
// with the curve number as the condition level. It fills the condition words itself, so
// WriteTriggerCondition must not follow, as it could overwrite them.
void TOsciModel::WriteCurveTrigger() {
  const TRecorderAddresses& a = settings_.addresses;
  WriteWord(a.trigMode, kBitTriggerWithCondition);
  WriteWord(a.trigEdge, 1);
  WriteWord(a.trigVarBitLevel, 4096);
  if (setup.curveText.empty()) throw ENoEditData("No curve selected in 'Trigger on curve' mode");
  WriteWord(a.trigCondLevel, rtl::StrToInt(setup.curveText));
  // Drive C, index 2, gives 0xE186 and 0xE1EE below; the clamp turns a negative index into Drive
  // A.
  const std::uint32_t drive = static_cast<std::uint32_t>(std::clamp(setup.curveDrive, 0, 3));
  WriteWord(a.trigVar, 0xE006 + 0xC0 * drive);
  WriteWord(a.trigCondVar, 0xE06E + 0xC0 * drive);
}

void TOsciModel::WriteBitTrigger() {
  const TRecorderAddresses& a = settings_.addresses;
  if (!setup.bit.IsVariableItem())
    throw ENoValidVariable("No or invalid variable selected in 'Trigger on bit' mode");
  WriteWord(a.trigMode, setup.condOn ? kBitTriggerWithCondition : kBitTrigger);
  // A parameter keeps this plain edge code; a memory bit rewrites the word below with its upper
  // address bits.
  WriteWord(a.trigEdge, EdgeCode(setup.bitEdge));
  const int variable = setup.bit.index;
  switch (variables_.Kind(variable)) {
    case TVariableKind::MemoryBit: {
      const auto address = static_cast<std::uint32_t>(variables_.Value(variable));
      if ((address & 1) != 0)
        throw ENoValidVariable("Invalid variable selected in 'Trigger on bit' mode");
      WriteWord(a.trigVar, address & 0xFFFF);
      WriteWord(a.trigEdge, EdgeWord(address, setup.bitEdge));
      WriteWord(a.trigVarBitLevel, std::int64_t{1} << variables_.BitNumber(variable));
      return;
    }
    case TVariableKind::Parameter: {
      parameters::TParameterFactory* factory = services_.Factory();
      const auto id = static_cast<std::uint16_t>(variables_.Value(variable));
      parameters::TParameter* own = factory ? factory->FindParameter(id) : nullptr;
      // The variable's own parameter must be a bit type before ResolveParameter is asked for the
      // one on the chosen drive; without a factory the variable is refused here as well.
      if (own == nullptr || own->NodeType() != kNodeBits)
        throw ENoValidVariable("Invalid variable in 'Trigger on bit' mode");
      parameters::TParameter& parameter = ResolveParameter(kSelBit, true);
      WriteWord(a.trigVar, parameter.SecondaryAddress());
      WriteWord(a.trigVarBitLevel, parameter.GetBits());
      return;
    }
    default:
      throw ENoValidVariable("Invalid variable in 'Trigger on bit' mode");
  }
}

void TOsciModel::WriteTriggerCondition() {
  if (!setup.condOn) return;
  const TRecorderAddresses& a = settings_.addresses;
  if (!HoldsAddress(setup.cond))
    throw ENoValidVariable("Invalid or no variable selected for trigger condition");
  const int variable = setup.cond.index;
  std::uint32_t address = static_cast<std::uint32_t>(variables_.Value(variable));
  // The condition has no drive box, so a parameter is looked up by its own id.
  if (variables_.Kind(variable) == TVariableKind::Parameter)
    address = FindParameterOrRaise(static_cast<std::uint16_t>(address)).SecondaryAddress();
  // The condition's address goes out in a single word with no segment, so it has to fit in 16
  // bits.
  if ((address & 1) != 0 || address >= 0xFFFF)
    throw ENoValidVariable("Invalid trigger condition variable");
  WriteWord(a.trigCondVar, address);
  if (setup.condLevelText.empty()) throw ENoEditData("Invalid trigger condition level");
  // Unlike the trigger level, this one is written without dividing by a scale.
  WriteWord(a.trigCondLevel, rtl::Round(NumberOf(setup.condLevelText)));
}

// The order matters: trigManBuff is cleared first so that the final 1 is a rise from 0, matching
// edge code 1 for Up. Pretriggered mode stops once the trigger is enabled, leaving trigManBuff at
// 0 and the shot for later.
bool TOsciModel::ArmManualTrigger() {
  const TRecorderAddresses& a = settings_.addresses;
  WriteWord(a.trigManBuff, 0);
  WriteWord(a.trigBufferOld, 0);
  WriteWord(a.trigMode, kManualTrigger);
  WriteWord(a.trigEdge, 1);
  WriteWord(a.trigEnable, 1);
  if (setup.acqMode == TAcqMode::Pretriggered) return false;
  WriteWord(a.trigManBuff, 1);
  return true;
}

}  // namespace dalu::tools
