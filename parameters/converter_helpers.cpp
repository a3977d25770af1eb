/*
 * Gives converters their common tools: matching description names, taking drive ids apart, and
 * reading, writing and clamping parameters by id. Drive ids are written in their drive 0 form and
 * combined with a drive number just before each access. Reads and writes go through the
 * parameter's node type and raise if the parameter is missing or of another type. The default
 * writers ask the drive converter which drives take part, so its PrepareConvert must have run
 * first.
 */
#include "parameters/converter_helpers.h"

#include <algorithm>
#include <cctype>

#include "parameters/configuration_file.h"
#include "parameters/converter.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"

namespace dalu::parameters {
namespace {

constexpr uint16_t kSkippedTokens[] = {0x8013, 0x8014, 0x8017, 0x8018, 0x801B, 0x801C,
                                       0x801D, 0x801E, 0x806A, 0x806B, 0x806E};

TParameter& ExistingParameter(TParameterFactory& factory, uint16_t id) {
  TParameter* parameter = factory.FindParameter(id);
  if (parameter == nullptr) throw rtl::Exception("Parameter does not exist!");
  return *parameter;
}

// Cuts at the last dot; a name without a dot stays whole, since rfind then returns npos.
std::string WithoutExtension(const std::string& name) { return name.substr(0, name.rfind('.')); }

}  // namespace

std::string UpperCaseName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void SplitDriveFromId(uint16_t& id, int& drive) {
  // Outside the drive range neither argument changes, so the caller must give drive a starting
  // value. Inside it, 0x8854 becomes drive 2 and id 0x8054.
  if (id < 0x8000 || id > 0x9FFF) return;
  drive = (id >> 10) & 7;
  id &= 0xE3FF;
}

uint16_t ComposeDriveId(uint16_t id, int drive) {
  // The OR needs an id whose drive bits are clear; bits already set would mix with the new drive
  // number.
  return static_cast<uint16_t>(id | (drive << 10));
}

int32_t ReadParameterValue(TParameterFactory& factory, uint16_t id) {
  TParameter& parameter = ExistingParameter(factory, id);
  switch (parameter.NodeType()) {
    case ntWord:
    case ntPlainWord:
      return parameter.GetWord();
    case ntSigned:
      return parameter.GetSigned();
    case ntBitSet:
      return parameter.GetBits();
    default:
      throw rtl::Exception("Wrong node type");
  }
}

void WriteParameterValue(TParameterFactory& factory, uint16_t id, int32_t value) {
  TParameter& parameter = ExistingParameter(factory, id);
  // Only the low 16 bits are stored: -1 becomes 0xFFFF, which the signed case turns back into -1.
  const auto word = static_cast<uint16_t>(value & 0xFFFF);
  switch (parameter.NodeType()) {
    case ntWord:
    case ntPlainWord:
      parameter.SetWord(word);
      break;
    case ntSigned:
      parameter.SetSigned(static_cast<int16_t>(word));
      break;
    case ntBitSet:
      parameter.SetBits(word);
      break;
    default:
      throw rtl::Exception("Wrong node type");
  }
}

void ClampParameterValue(TParameterFactory& factory, uint16_t id, int32_t minimum,
                         int32_t maximum) {
  const int32_t value = ReadParameterValue(factory, id);
  // The maximum is applied last, so it wins if the limits cross.
  WriteParameterValue(factory, id, std::min(std::max(value, minimum), maximum));
}

void ClampDriveParameterValue(TParameterFactory& factory, uint16_t id, int drive, int32_t minimum,
                              int32_t maximum) {
  ClampParameterValue(factory, ComposeDriveId(id, drive), minimum, maximum);
}

bool IsDriveClass(uint16_t idMask, uint16_t idValue) {
  return idMask == 0xFC00 && idValue >= 0x8000 && idValue <= 0x9FFF;
}

bool MatchConversionPair(std::span<const char* const> table, const std::string& from,
                         const std::string& to, uint16_t idMask, uint16_t idValue,
                         bool driveClass) {
  const std::string key = UpperCaseName(WithoutExtension(from) + ":" + WithoutExtension(to));
  if (driveClass && !IsDriveClass(idMask, idValue)) return false;
  // A row may hold several pairs separated by commas. For the key "A:B", the row "X:Y,A:B" fails
  // on its first item and matches on the second. Rows must be upper case and without spaces around
  // the commas, as items are compared exactly.
  for (const char* row : table) {
    std::string rest = row;
    while (rest.find(':') != std::string::npos) {
      const size_t comma = rest.find(',');
      if (rest.substr(0, comma) == key) return true;
      rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
  }
  return false;
}

bool IsSkippedToken(uint16_t id, TConfigReader& file) {
  int drive = 0;
  // Removing the drive lets one table entry cover each drive: 0x8413 is looked up as 0x8013. The
  // value line is consumed only on a match, so after false another handler can still read it.
  SplitDriveFromId(id, drive);
  if (std::find(std::begin(kSkippedTokens), std::end(kSkippedTokens), id) ==
      std::end(kSkippedTokens))
    return false;
  file.NextLine();
  return true;
}

void WriteDriveDefaults4(TParameterFactory& factory, const TDriveConverter& converter) {
  for (int drive = 0; drive < TDriveConverter::kDrives; ++drive) {
    if (!converter.DriveTakesPart(drive)) continue;
    const auto set = [&](uint16_t id, int32_t value) {
      WriteParameterValue(factory, ComposeDriveId(id, drive), value);
    };
    const auto get = [&](uint16_t id) {
      return ReadParameterValue(factory, ComposeDriveId(id, drive));
    };
    set(0x8138, 1);
    set(0x8136, 0);
    // The mask clears bits 0x8308 and keeps the others, so 0x0100 and 0x8000 afterwards depend on
    // 0x8054 alone. From an old value of 0, commutation 0 gives 0x4000, 1 gives 0x4100 and 2 gives
    // 0xC100.
    int32_t selector = (get(0x8200) & 0x7CF7) | 0x4000;
    const int32_t commutation = get(0x8054);
    if (commutation != 0) selector |= 0x0100;
    if (commutation == 2) selector |= 0x8000;
    set(0x8200, selector);
    set(0x813E, 10);
    set(0x8146, 0);
    set(0x8150, 4096);
    set(0x8151, 128);
    set(0x8152, 0);
    set(0x8153, 4096);
    set(0x8154, 4096);
    set(0x8155, 0);
  }
}

void WriteDriveDefaults4b(TParameterFactory& factory, const TDriveConverter& converter) {
  for (int drive = 0; drive < TDriveConverter::kDrives; ++drive) {
    if (!converter.DriveTakesPart(drive)) continue;
    WriteParameterValue(factory, ComposeDriveId(0x8008, drive), 1);
    // The OR keeps bits that are already set, so 0x4100 becomes 0x7940 and a second run changes
    // nothing.
    WriteParameterValue(factory, ComposeDriveId(0x8200, drive),
                        ReadParameterValue(factory, ComposeDriveId(0x8200, drive)) | 0x3840);
  }
}

}  // namespace dalu::parameters
