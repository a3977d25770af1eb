#pragma once

#include <cstdint>
#include <string>

namespace dalu::curves {

// Motor type codes of curves and table columns.
inline constexpr int MotorGeneral = 0;
inline constexpr int MotorStepper = 0x1000;
inline constexpr int MotorMagnet = 0x2000;
inline constexpr int MotorCorvak = 0x3000;
inline constexpr int MotorVoiceCoil = 0x5000;

// Per-type limits and units. Any code outside the table (0 included) raises
// the function's name followed by ": Unknown drive type.".
double GetMinLength(int motorType);
double GetMaxLength(int motorType);
double GetMinSpeed(int motorType);
double GetMaxSpeed(int motorType);
double GetMinAcc(int motorType);
double GetMaxAcc(int motorType);
// Length units (of GetLengthUnit) per controller step.
double GetLengthScale(int motorType);
std::string GetLengthUnit(int motorType);
std::string GetSpeedUnit(int motorType);
std::string GetAccUnit(int motorType);
std::string GetEditTitle(int motorType);
// Knows "General" for code 0 as well.
std::string GetMotTypStr(int motorType);
// The code of a type name, compared exactly; -1 for any other name ("General" too).
int GetMotTypCode(const std::string& name);

// The motor type of the type word of a flash entry.
int NormalizeMotorType(std::uint16_t raw);

// Wizard type numbers 1..5 and their names; "xxx" for any other number, -1
// for any other name (compared exactly).
std::string GetWizardTypeName(int number);
int GetWizardTypeCode(const std::string& name);

}  // namespace dalu::curves
