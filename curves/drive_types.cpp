/*
 * Answers questions about motor types from one constant table: limits, scale, units and names are
 * fields of the row whose code matches. The limit and unit getters share a lookup that throws on
 * an unknown code, while the searches by name answer -1 instead. Nothing here changes at run time,
 * so the calls need no order.
 */
#include "curves/drive_types.h"

#include <array>
#include <string_view>

#include "platform/rtl/exception.h"

namespace dalu::curves {

namespace {

// The units within a row need not agree: Corvak lengths are in mm but its speeds in m/s, so a
// speed worked out from lengths has to be scaled before it is compared with maxSpeed.
struct DriveType {
  int code;
  std::string_view name;
  double minLength, maxLength, minSpeed, maxSpeed, minAcc, maxAcc, lengthScale;
  std::string_view lengthUnit, speedUnit, accUnit, editTitle;
};

// The acceleration unit of VoiceCoil is written without the percent sign.
constexpr std::array<DriveType, 4> kDriveTypes{{
    {MotorStepper, "Stepper", -4032, 4032, 0.229, 937.5, 47.688, 73247.5, 0.125, "[Steps]",
     "[Steps/s]", "[Steps/s^2]", "Position [Steps]"},
    {MotorMagnet, "Magnet", -5.967, 5.967, 1, 1e10, 1, 1e10, 0.0234375, "[A]", "[A/s]", "[A/s^2]",
     "Current [A]"},
    {MotorCorvak, "Corvak", -629.959, 629.959, 0.002, 73.6, 0.239, 5859.2, 0.01953, "[mm]", "[m/s]",
     "[m/s^2]", "Position [mm]"},
    {MotorVoiceCoil, "VoiceCoil", 0, 100, 3.907, 39062.5, 12.207, 183105, 0.1, "[%FS]", "[%FS/s]",
     "[FS/s^2]", "Position [%FS]"},
}};

// The reference points into the constant table and so stays valid. `function` serves the error
// text alone.
const DriveType& Lookup(int motorType, std::string_view function) {
  for (const DriveType& type : kDriveTypes) {
    if (type.code == motorType) return type;
  }
  throw rtl::Exception(std::string(function) + ": Unknown drive type.");
}

// The position gives the wizard number: "Manual" at index 0 is 1, "Limited Jerk" at index 4 is 5.
// Reordering the names renumbers them.
constexpr std::array<std::string_view, 5> kWizardNames{"Manual", "Sine", "Point To Point",
                                                       "Minimal Jerk", "Limited Jerk"};

}  // namespace

double GetMinLength(int motorType) { return Lookup(motorType, "GetMinLength").minLength; }
double GetMaxLength(int motorType) { return Lookup(motorType, "GetMaxLength").maxLength; }
double GetMinSpeed(int motorType) { return Lookup(motorType, "GetMinSpeed").minSpeed; }
double GetMaxSpeed(int motorType) { return Lookup(motorType, "GetMaxSpeed").maxSpeed; }
double GetMinAcc(int motorType) { return Lookup(motorType, "GetMinAcc").minAcc; }
double GetMaxAcc(int motorType) { return Lookup(motorType, "GetMaxAcc").maxAcc; }
double GetLengthScale(int motorType) { return Lookup(motorType, "GetLengthScale").lengthScale; }
std::string GetLengthUnit(int motorType) {
  return std::string(Lookup(motorType, "GetLengthUnit").lengthUnit);
}
std::string GetSpeedUnit(int motorType) {
  return std::string(Lookup(motorType, "GetSpeedUnit").speedUnit);
}
std::string GetAccUnit(int motorType) {
  return std::string(Lookup(motorType, "GetAccUnit").accUnit);
}
std::string GetEditTitle(int motorType) {
  return std::string(Lookup(motorType, "GetEditTitle").editTitle);
}

std::string GetMotTypStr(int motorType) {
  // MotorGeneral has no row in the table, so it has to be answered before Lookup, which would
  // throw.
  if (motorType == MotorGeneral) return "General";
  return std::string(Lookup(motorType, "GetMotTypStr").name);
}

int GetMotTypCode(const std::string& name) {
  for (const DriveType& type : kDriveTypes) {
    if (type.name == name) return type.code;
  }
  return -1;
}

// Five words collapse into MotorCorvak, so 0x101 gives 0x3000. An unknown word becomes
// MotorGeneral, for which the limit getters throw.
int NormalizeMotorType(std::uint16_t raw) {
  switch (raw) {
    case 0x100:
    case 0x101:
    case 0x200:
    case 0x300:
    case MotorCorvak:
      return MotorCorvak;
    case MotorStepper:
    case MotorMagnet:
    case MotorVoiceCoil:
      return raw;
    default:
      return MotorGeneral;
  }
}

std::string GetWizardTypeName(int number) {
  // Checked before the subtraction below, since 0 or 6 would index outside the array.
  if (number < 1 || number > static_cast<int>(kWizardNames.size())) return "xxx";
  return std::string(kWizardNames[number - 1]);
}

int GetWizardTypeCode(const std::string& name) {
  for (std::size_t i = 0; i < kWizardNames.size(); ++i) {
    if (kWizardNames[i] == name) return static_cast<int>(i) + 1;
  }
  return -1;
}

}  // namespace dalu::curves
