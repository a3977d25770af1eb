#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dalu::parameters {
class TDeviceServices;
class TParameter;
}  // namespace dalu::parameters

namespace dalu::tools {

// One motor of the motor data file: masses in kg, length in m, the force
// constant in N/A, and the force constant's text as the file gives it.
struct TMotorData {
  double SliderMass = 0;
  double StatorMass = 0;
  double SliderLength = 0;
  double ForceConstant = 0;
  std::string ForceText;
};

// The lines of the motor data file Corvak.mdi: one motor a line, fields
// separated by commas, "." as the decimal separator. A name with at most one
// "-" names a motor type; a type's variants are the lines named type + "-S"
// and type + "-F".
class TMotorList {
public:
  static constexpr const char* kFileName = "Corvak.mdi";

  TMotorList() = default;
  explicit TMotorList(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // The file in the program directory; no file gives an empty list.
  static TMotorList FromProgramDir();

  // The names that name a type, in file order.
  std::vector<std::string> TypeNames() const;
  // The variants offered for a type: an empty entry, then "S" and "F" when
  // the file has them.
  std::vector<std::string> Variants(const std::string& type) const;
  // The first line named exactly `name`, its fields checked as the typed
  // motor data are (a number that does not convert, a negative mass or a
  // force constant not above 0 raises its message); nothing without a line.
  std::optional<TMotorData> Find(const std::string& name) const;

private:
  std::optional<std::string> LineNamed(const std::string& name) const;

  std::vector<std::string> lines_;
};

// "Mass cannot be negativ!", "Force constant must be positiv!" and
// "Friction cannot be negativ!": the checks of the typed-in values.
double CheckedMass(double grams);
double CheckedForceConstant(double newtonsPerAmpere);
double CheckedFriction(double newtons);

// The edits of the tuning calculator whose reads can fail; focus goes to
// the one named.
enum class TTuningEdit { None, SliderMass, StatorMass, ForceConstant, LoadMass, ExternalForce, DryFriction };

// What mass of the motor the total mass adds to the load.
enum class TAddedMass { Slider = 0, Stator = 1, None = 2 };

// The texts of the calculator's edits, as they start.
struct TTuningTexts {
  std::string SliderLength = "22";
  std::string ForceConstant = "22";
  std::string SliderMass = "22";
  std::string StatorMass = "22";
  std::string LoadMass = "0";
  std::string TotalMass = "1000";
  std::string DryFriction = "0";
  std::string ExternalForce = "0";
  std::string Angle = "0";
  std::string CurrentOffset = "0";
  std::string FrictionFeedForward = "0";
  std::string AccFeedForward = "0";
  std::string DecFeedForward = "0";
};

// A read of the recalculation that failed: the message shown and the edit
// that gets the focus.
struct TTuningFault {
  std::string Message;
  TTuningEdit Edit = TTuningEdit::None;
};

// The tuning calculator without its window: the motor choice, the texts of
// the edits and the recalculation of the four feed-forward values.
class TTuningModel {
public:
  static constexpr const char* kOtherMotor = "Other...";

  explicit TTuningModel(TMotorList motors);

  // The motor types offered, "Other..." last.
  const std::vector<std::string>& MotorTypes() const { return motorTypes_; }
  int MotorType() const { return motorType_; }
  void ChooseMotorType(int index) { motorType_ = index; }
  bool IsOtherMotor() const;

  // The variants of the chosen type (FillVariants) and the chosen one.
  const std::vector<std::string>& Variants() const { return variants_; }
  int Variant() const { return variant_; }
  void ChooseVariant(int index) { variant_ = index; }
  // Rebuilds the variants of the chosen type, keeping the chosen variant
  // when it is still offered.
  void FillVariants();
  bool VariantsEnabled() const { return variants_.size() >= 2; }
  // The motor edits are typed in only for "Other...".
  bool MotorEditsEnabled() const { return IsOtherMotor(); }
  // The type, or type + "-" + variant.
  std::string MotorName() const;

  TAddedMass AddedMass() const { return addedMass_; }
  void ChooseAddedMass(TAddedMass added) { addedMass_ = added; }
  // 0 horizontal, +1 vertical upwards, -1 vertical downwards.
  int AngleMode() const { return angleMode_; }
  void SetAngleMode(int mode) { angleMode_ = mode; }

  TTuningTexts Texts;

  // The recalculation; a failed read stops it (the later results keep their
  // texts) and is answered.
  std::optional<TTuningFault> Recalculate();
  // What an activation of the form resets: a load mass or a dry friction
  // that is not a number.
  void ResetInvalidInputs();

private:
  std::optional<TTuningFault> TakeMotor();
  std::optional<TTuningFault> TakeLoad();

  TMotorList motors_;
  std::vector<std::string> motorTypes_;
  int motorType_ = 0;
  std::vector<std::string> variants_;
  int variant_ = 0;
  TAddedMass addedMass_ = TAddedMass::Slider;
  int angleMode_ = 0;
  // The last values read, in g and N/A.
  double sliderMass_ = 0;
  double statorMass_ = 0;
  double forceConstant_ = 1;
  double externalForce_ = 0;
};

// The tuning parameters of drive d, in the order they are checked and
// written: current offset, friction, acceleration and deceleration
// feed-forward.
std::vector<std::uint16_t> TuningParameterIds(int drive);

// The drives a tuning can be written to: those whose motor kind ($8000 +
// $400 d) has both bits $3000 set and that have a name ($C04A + d).
struct TTuningDrive {
  int Drive;
  std::string Name;
};
std::vector<TTuningDrive> TuningDrives(parameters::TDeviceServices& services);

// The limit check of one value against its parameter (in the unit of the
// parameter's unit scale): the message shown, or nothing when it passes.
std::optional<std::string> LimitFault(parameters::TParameter& parameter, double value);
// The value in raw steps of its unit scale, rounded to the nearest.
void WriteScaled(parameters::TParameter& parameter, double value);

// Apply: the four values checked against their parameters of the drive
// named `driveName` ("Drive A" to "Drive D") and written in order under the
// store flag. The first fault stops before anything is written and is
// answered; nothing is written for another drive name either. `written`
// tells whether the values were written.
std::optional<std::string> ApplyTuning(parameters::TDeviceServices& services, const std::string& driveName,
                                       const std::vector<double>& values, bool& written);

}  // namespace dalu::tools
