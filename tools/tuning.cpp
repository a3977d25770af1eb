/*
 * Computes feed-forward values for a motor and writes them to a drive's parameters. The model
 * works on texts: a recalculation settles the variant, takes the motor data from the file or the
 * typed texts, adds up the load, and then derives the results, so each step relies on the one
 * before. Errors thrown while reading a number become a fault that names the edit concerned.
 * Writing is separate: ApplyTuning finds the drive by name, checks all values against their
 * parameters and only then writes them.
 */
#include "tools/tuning.h"

#include <algorithm>
#include <cmath>

#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/program_dir.h"
#include "platform/rtl/text_file.h"
#include "tools/store_flag_scope.h"

namespace dalu::tools {

namespace {

constexpr double kGravity = 0.00981;  // N per g
constexpr std::uint16_t kMotorKind = 0x8000;
constexpr std::uint16_t kLinearMotorBits = 0x3000;
// The name parameters of the drives follow each other directly, while the other ids used here move
// by kDriveStep a drive. Drive 2 therefore has its kind at $8800 and its name at $C04C.
constexpr std::uint16_t kDriveNames = 0xC04A;
constexpr std::uint16_t kDriveStep = 0x400;
constexpr int kDrives = 4;
// At most three decimals, without trailing zeros: 45.4545 shows as 45.455.
constexpr const char* kShownDecimals = "0.###";

// Empty fields are kept, so positions stay fixed: "a,,b" gives "a", "" and "b". The part after the
// last comma is always added, which means the result has at least one entry.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

// A line with too few fields reads as empty text here instead of indexing past the end.
std::string FieldOf(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

// Two dashes mark a variant: "X-1" names a type, "X-1-S" does not.
bool NamesAType(const std::string& name) {
  const std::size_t dash = name.find('-');
  return dash == std::string::npos || name.find('-', dash + 1) == std::string::npos;
}

std::string Shown(double value) { return rtl::FormatFloat(kShownDecimals, value); }

// One guarded read of an edit: the number, checked; a failure names the edit.
std::optional<TTuningFault> ReadEdit(const std::string& text, TTuningEdit edit, double (*check)(double),
                                     double& value) {
  try {
    // When the conversion or the check throws, the assignment never happens and `value` keeps what
    // it held before.
    value = check(rtl::StrToFloat(text));
    return std::nullopt;
  } catch (const std::exception& error) {
    return TTuningFault{error.what(), edit};
  }
}

// The external force goes through no check, since either sign is meaningful: a positive one lowers
// the current offset, a negative one raises it.
double AsIs(double value) { return value; }

}  // namespace

// Only the sign is tested, so Find can use this for kilograms as well.
double CheckedMass(double grams) {
  if (grams < 0) throw rtl::Exception("Mass cannot be negativ!");
  return grams;
}

double CheckedForceConstant(double newtonsPerAmpere) {
  // The negated comparison also rejects a value that is not a number. The recalculation divides by
  // this constant, so zero must not get through.
  if (!(newtonsPerAmpere > 0)) throw rtl::Exception("Force constant must be positiv!");
  return newtonsPerAmpere;
}

double CheckedFriction(double newtons) {
  if (newtons < 0) throw rtl::Exception("Friction cannot be negativ!");
  return newtons;
}

TMotorList TMotorList::FromProgramDir() {
  const std::filesystem::path path = rtl::ProgramFile(kFileName);
  std::vector<std::string> lines;
  if (!std::filesystem::is_regular_file(path)) return TMotorList();
  rtl::TextFileReader file(path);
  for (std::string line; file.ReadLine(line);) lines.push_back(line);
  return TMotorList(std::move(lines));
}

std::vector<std::string> TMotorList::TypeNames() const {
  std::vector<std::string> names;
  for (const std::string& line : lines_) {
    const std::string name = FieldOf(Fields(line), 0);
    if (NamesAType(name)) names.push_back(name);
  }
  return names;
}

// The whole first field must match, and the first matching line wins when a name occurs twice.
std::optional<std::string> TMotorList::LineNamed(const std::string& name) const {
  for (const std::string& line : lines_)
    if (FieldOf(Fields(line), 0) == name) return line;
  return std::nullopt;
}

std::vector<std::string> TMotorList::Variants(const std::string& type) const {
  // The empty entry comes first, so index 0 stands for the plain type and the list is never empty.
  std::vector<std::string> variants{""};
  for (const char* variant : {"S", "F"})
    if (LineNamed(type + "-" + variant)) variants.emplace_back(variant);
  return variants;
}

std::optional<TMotorData> TMotorList::Find(const std::string& name) const {
  const std::optional<std::string> line = LineNamed(name);
  if (!line) return std::nullopt;
  const std::vector<std::string> fields = Fields(*line);
  TMotorData motor;
  motor.SliderMass = CheckedMass(rtl::StrToFloat(FieldOf(fields, 1)));
  motor.StatorMass = CheckedMass(rtl::StrToFloat(FieldOf(fields, 2)));
  motor.SliderLength = rtl::StrToFloat(FieldOf(fields, 3));
  motor.ForceText = FieldOf(fields, 4);
  motor.ForceConstant = CheckedForceConstant(rtl::StrToFloat(motor.ForceText));
  return motor;
}

// The members are initialized in the order of their declaration, so the type names are read from
// motors_ after the list has moved there. With no motor file the "Other..." entry is the only one
// and sits at index 0.
TTuningModel::TTuningModel(TMotorList motors) : motors_(std::move(motors)), motorTypes_(motors_.TypeNames()) {
  motorTypes_.emplace_back(kOtherMotor);
}

// An index outside the list, such as the -1 of a combo box without a selection, counts as
// "Other...". The range tests come first and keep the lookup within bounds.
bool TTuningModel::IsOtherMotor() const {
  return motorType_ < 0 || motorType_ >= static_cast<int>(motorTypes_.size()) ||
         motorTypes_[motorType_] == kOtherMotor;
}

void TTuningModel::FillVariants() {
  // The variant is remembered by its text, because its index can shift: "F" is at 2 in {"", "S",
  // "F"} but at 1 in {"", "F"}. It is copied before the list is replaced. A variant no longer
  // offered falls back to index 0.
  const std::string chosen =
      variant_ >= 0 && variant_ < static_cast<int>(variants_.size()) ? variants_[variant_] : std::string();
  variants_ = IsOtherMotor() ? std::vector<std::string>{""} : motors_.Variants(motorTypes_[motorType_]);
  const auto found = std::find(variants_.begin(), variants_.end(), chosen);
  variant_ = found != variants_.end() ? static_cast<int>(found - variants_.begin()) : 0;
}

std::string TTuningModel::MotorName() const {
  if (IsOtherMotor()) return kOtherMotor;
  // variant_ is used unchecked here; FillVariants is what brings it into the range of the list, so
  // it has to run after a new choice.
  const std::string& variant = variants_.empty() ? std::string() : variants_[variant_];
  return variant.empty() ? motorTypes_[motorType_] : motorTypes_[motorType_] + "-" + variant;
}

// Steps 2 and 3: the motor data from the file, or typed in.
std::optional<TTuningFault> TTuningModel::TakeMotor() {
  if (!IsOtherMotor()) {
    std::optional<TMotorData> motor;
    try {
      motor = motors_.Find(MotorName());
    } catch (const std::exception& error) {
      return TTuningFault{error.what(), TTuningEdit::None};
    }
    if (!motor) return TTuningFault{"No motor data for " + MotorName(), TTuningEdit::None};
    // The file gives kilograms and metres, the edits show grams and millimetres: 0.5 kg becomes
    // 500.
    sliderMass_ = motor->SliderMass * 1000;
    statorMass_ = motor->StatorMass * 1000;
    forceConstant_ = motor->ForceConstant;
    Texts.SliderMass = rtl::FloatToStr(sliderMass_);
    Texts.StatorMass = rtl::FloatToStr(statorMass_);
    Texts.SliderLength = rtl::FloatToStr(motor->SliderLength * 1000);
    // The constant is shown exactly as written in the file, not as the converted number would
    // print.
    Texts.ForceConstant = motor->ForceText;
    return std::nullopt;
  }
  // The length takes no part in the calculation, so a typed-in motor just shows a dash.
  Texts.SliderLength = "-";
  if (auto fault = ReadEdit(Texts.SliderMass, TTuningEdit::SliderMass, CheckedMass, sliderMass_)) return fault;
  if (auto fault = ReadEdit(Texts.StatorMass, TTuningEdit::StatorMass, CheckedMass, statorMass_)) return fault;
  return ReadEdit(Texts.ForceConstant, TTuningEdit::ForceConstant, CheckedForceConstant, forceConstant_);
}

// Steps 4 and 5: the total mass and the external force.
std::optional<TTuningFault> TTuningModel::TakeLoad() {
  double loadMass = 0;
  if (auto fault = ReadEdit(Texts.LoadMass, TTuningEdit::LoadMass, CheckedMass, loadMass)) return fault;
  Texts.LoadMass = Shown(loadMass);
  // Uses the masses that TakeMotor has just read, so it must run first. A load of 500 g with a 250
  // g slider added gives a total of 750.
  const double added = addedMass_ == TAddedMass::Slider   ? sliderMass_
                       : addedMass_ == TAddedMass::Stator ? statorMass_
                                                          : 0.0;
  Texts.TotalMass = Shown(loadMass + added);
  if (auto fault = ReadEdit(Texts.ExternalForce, TTuningEdit::ExternalForce, AsIs, externalForce_)) return fault;
  Texts.Angle = angleMode_ < 0 ? "-90" : angleMode_ > 0 ? "90" : "0";
  return std::nullopt;
}

std::optional<TTuningFault> TTuningModel::Recalculate() {
  FillVariants();
  if (auto fault = TakeMotor()) return fault;
  if (auto fault = TakeLoad()) return fault;
  // The results use the total mass as it is shown.
  const double totalMass = rtl::StrToFloat(Texts.TotalMass);
  // Weight over force constant gives the holding current, with the sign of the angle mode and zero
  // when horizontal. For 1000 g upwards at 22 N/A that is 9.81 / 22, shown as 0.446; an external
  // force of 2.2 N takes off 0.1 and leaves 0.346. It is stored before the friction is read, so a
  // friction fault still leaves the new offset.
  Texts.CurrentOffset = Shown(totalMass * kGravity / forceConstant_ * angleMode_ - externalForce_ / forceConstant_);
  double friction = 0;
  if (auto fault = ReadEdit(Texts.DryFriction, TTuningEdit::DryFriction, CheckedFriction, friction)) return fault;
  Texts.FrictionFeedForward = Shown(friction / forceConstant_);
  // Grams over N/A are already mA per m/s^2, so no factor is needed: 1000 / 22 shows as 45.455.
  Texts.AccFeedForward = Shown(totalMass / forceConstant_);
  Texts.DecFeedForward = Texts.AccFeedForward;
  return std::nullopt;
}

void TTuningModel::ResetInvalidInputs() {
  if (!rtl::TryStrToFloat(Texts.LoadMass)) {
    Texts.LoadMass = "0";
    // Nothing is added any more, so that the total of 0 below agrees with the load of 0.
    addedMass_ = TAddedMass::None;
    Texts.TotalMass = "0";
  }
  if (!rtl::TryStrToFloat(Texts.DryFriction)) {
    Texts.DryFriction = "0";
    Texts.FrictionFeedForward = "0";
  }
}

// Drive 1 gets $8466, $8522, $8531 and $8521. ApplyTuning pairs these with its values by position,
// so a change of order here must be made in the caller too.
std::vector<std::uint16_t> TuningParameterIds(int drive) {
  const auto step = static_cast<std::uint16_t>(kDriveStep * drive);
  return {static_cast<std::uint16_t>(0x8066 + step), static_cast<std::uint16_t>(0x8122 + step),
          static_cast<std::uint16_t>(0x8131 + step), static_cast<std::uint16_t>(0x8121 + step)};
}

std::vector<TTuningDrive> TuningDrives(parameters::TDeviceServices& services) {
  std::vector<TTuningDrive> drives;
  const parameters::TParameterFactory* factory = services.Factory();
  if (factory == nullptr) return drives;
  for (int drive = 0; drive < kDrives; ++drive) {
    parameters::TParameter* kind = factory->FindParameter(static_cast<std::uint16_t>(kMotorKind + kDriveStep * drive));
    parameters::TParameter* name = factory->FindParameter(static_cast<std::uint16_t>(kDriveNames + drive));
    if (kind == nullptr || name == nullptr) continue;
    // Both bits have to be set; a kind with just one of them is skipped.
    if ((kind->GetWord() & kLinearMotorBits) == kLinearMotorBits) drives.push_back({drive, name->Name()});
  }
  return drives;
}

namespace {

// The unit's text is dropped. The scale starts at 1.0, which leaves values unchanged if GetUnit
// sets none.
double UnitScale(parameters::TParameter& parameter) {
  std::string unit;
  double scale = 1.0;
  parameter.Factory().GetUnit(parameter, unit, 255, scale);
  return scale;
}

// The match is exact, including case: "Drive C" gives 2.
std::optional<int> DriveOfName(const std::string& name) {
  for (int drive = 0; drive < kDrives; ++drive)
    if (name == std::string("Drive ") + static_cast<char>('A' + drive)) return drive;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LimitFault(parameters::TParameter& parameter, double value) {
  // The raw limits are brought into the unit of the value. With a raw maximum of 1000 and a scale
  // of 0.01 the limit is 10, which itself passes, while 10.5 is refused.
  const double scale = UnitScale(parameter);
  const double minimum = parameter.MinLong() * scale;
  const double maximum = parameter.MaxLong() * scale;
  // Written so that a value that is not a number fails too.
  if (!(value >= minimum)) return parameter.Name() + " too small. Min value is " + Shown(minimum);
  if (!(value <= maximum)) return parameter.Name() + " too big. Max value is " + Shown(maximum);
  return std::nullopt;
}

void WriteScaled(parameters::TParameter& parameter, double value) {
  // Dividing undoes the scale: 0.446 at a scale of 0.001 is raw 446. Both branches below cut the
  // result to 16 bits, so the value should have passed LimitFault first.
  const std::int32_t raw = rtl::Round(value / UnitScale(parameter));
  if (parameter.NodeType() == 16) {
    parameter.SetWord(static_cast<std::uint16_t>(raw));
  } else {
    parameter.SetSigned(static_cast<std::int16_t>(raw));
  }
}

std::optional<std::string> ApplyTuning(parameters::TDeviceServices& services, const std::string& driveName,
                                       const std::vector<double>& values, bool& written) {
  written = false;
  const std::optional<int> drive = DriveOfName(driveName);
  if (!drive) return std::nullopt;
  // Lives until the function returns, so every write below happens within it.
  StoreFlagScope storeFlag(services);
  const std::vector<std::uint16_t> ids = TuningParameterIds(*drive);
  const parameters::TParameterFactory* factory = services.Factory();
  std::vector<parameters::TParameter*> targets;
  // All targets are checked before the first write, so a fault in the fourth value leaves the
  // first three parameters untouched. values.at throws when there are fewer values than ids, which
  // also keeps the plain indexing in the write loop within range.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    parameters::TParameter* parameter = factory != nullptr ? factory->FindParameter(ids[i]) : nullptr;
    if (parameter == nullptr) return rtl::Format("Parameter $%4.4x does not exist!", ids[i]);
    if (parameter->IsReadOnly()) return std::string("You don't have permission to change this parameter!");
    if (auto fault = LimitFault(*parameter, values.at(i))) return fault;
    targets.push_back(parameter);
  }
  for (std::size_t i = 0; i < targets.size(); ++i) WriteScaled(*targets[i], values[i]);
  // Set after the last write, so it stays false if a write throws.
  written = true;
  return std::nullopt;
}

}  // namespace dalu::tools
