/*
 * Checks the arithmetic behind the tuning tool and the way its results reach a controller. The
 * first half drives TTuningModel: texts and choices go in, Recalculate parses them and either
 * fills the result texts or returns a fault naming the edit to blame. The second half builds a
 * controller from parameter records, asks which drives can be tuned and applies four values to one
 * of them. The expected writes are compared as address and value pairs in order, so the sequence
 * of writes is part of what is checked.
 */
#include "tools/tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "tests/support/test_env.h"
#include "tests/tools/controller_fixture.h"

namespace dalu::tools {
namespace {

using test::OpenController;

// Builds a model with an empty motor list, where "Other..." is the one choice and the motor data
// are typed. Slider and stator masses are fixed at 250 g and 700 g, so the total shows which one
// was added. Nothing is computed for the caller; Recalculate has to be called.
TTuningModel OtherMotor(const std::string& force, const std::string& load, TAddedMass added, int angle,
                        const std::string& external = "0", const std::string& friction = "0") {
  TTuningModel model{TMotorList()};
  model.Texts.SliderMass = "250";
  model.Texts.StatorMass = "700";
  model.Texts.ForceConstant = force;
  model.Texts.LoadMass = load;
  model.Texts.ExternalForce = external;
  model.Texts.DryFriction = friction;
  model.ChooseAddedMass(added);
  model.SetAngleMode(angle);
  return model;
}

TEST(Tuning, TheFeedForwardValues) {
  struct Case {
    const char* name;
    TTuningModel model;
    const char* totalMass;
    const char* currentOffset;
    const char* friction;
    const char* acc;
    const char* angle;
  };
  // Offset = (mass in kg * 9.81 * sin(angle) - external force) / force constant. With 2 N and 4
  // N/A that is -2 / 4 = -0.5; downwards, 750 + 250 = 1000 g gives -9.81 / 10 = -0.981. Friction
  // is divided by the constant and keeps its sign in either direction: 3 / 10 = 0.3. The stator
  // case is 700.5 / 7 = 100.071. Results are rounded to three decimals.
  Case cases[] = {
      {"1000 g upwards, 10 N/A", OtherMotor("10", "1000", TAddedMass::None, 1), "1000", "0.981", "0", "100", "90"},
      {"external force 2 N, 4 N/A", OtherMotor("4", "0", TAddedMass::None, 0, "2"), "0", "-0.5", "0", "0", "0"},
      {"downwards with the slider", OtherMotor("10", "750", TAddedMass::Slider, -1, "0", "3"), "1000", "-0.981",
       "0.3", "100", "-90"},
      {"with the stator", OtherMotor("7", "0.5", TAddedMass::Stator, 0), "700.5", "0", "0", "100.071", "0"},
      // The results take the total mass as shown: 123.457 / 2, not 123.4567 / 2.
      {"None adds nothing", OtherMotor("2", "123.4567", TAddedMass::None, 0), "123.457", "0", "0", "61.729", "0"},
  };
  // Taken by non-const reference, since Recalculate writes its results into the model.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.model.Recalculate(), std::nullopt);
    EXPECT_EQ(c.model.Texts.TotalMass, c.totalMass);
    EXPECT_EQ(c.model.Texts.CurrentOffset, c.currentOffset);
    EXPECT_EQ(c.model.Texts.FrictionFeedForward, c.friction);
    EXPECT_EQ(c.model.Texts.AccFeedForward, c.acc);
    EXPECT_EQ(c.model.Texts.DecFeedForward, c.acc);
    EXPECT_EQ(c.model.Texts.Angle, c.angle);
    // A typed motor has no known length, so a dash stands there instead of a number.
    EXPECT_EQ(c.model.Texts.SliderLength, "-");
  }
}

TEST(Tuning, BadInputsStopAtTheirEdit) {
  struct Case {
    TTuningModel model;
    std::string message;
    TTuningEdit edit;
  };
  Case cases[] = {
      {OtherMotor("0", "0", TAddedMass::None, 0), "Force constant must be positiv!", TTuningEdit::ForceConstant},
      {OtherMotor("x", "0", TAddedMass::None, 0), "'x' is not a valid floating point value", TTuningEdit::ForceConstant},
      {OtherMotor("5", "-1", TAddedMass::None, 0), "Mass cannot be negativ!", TTuningEdit::LoadMass},
      {OtherMotor("5", "0", TAddedMass::None, 0, "a"), "'a' is not a valid floating point value",
       TTuningEdit::ExternalForce},
      {OtherMotor("5", "0", TAddedMass::None, 0, "0", "-2"), "Friction cannot be negativ!", TTuningEdit::DryFriction},
  };
  for (Case& c : cases) {
    const auto fault = c.model.Recalculate();
    // The fault is dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(fault.has_value()) << c.message;
    EXPECT_EQ(fault->Message, c.message);
    EXPECT_EQ(fault->Edit, c.edit) << c.message;
  }
  TTuningModel model = OtherMotor("5", "0", TAddedMass::None, 0);
  // The stator mass is checked even though None adds neither mass to the total.
  model.Texts.StatorMass = "-3";
  EXPECT_EQ(model.Recalculate()->Edit, TTuningEdit::StatorMass);
  EXPECT_EQ(model.Texts.CurrentOffset, "0") << "later results keep their texts";
}

// The fields are name, slider mass and stator mass in kg, length in m and force constant. The
// model shows grams and millimetres, so 0.110 becomes "110" and 0.084 becomes "84". A third part
// of the name is the variant: "CL-0840-S" is variant "S" of "CL-0840". The last three lines are
// damaged on purpose: a letter for the stator mass, missing fields, and a force constant of 0.
const std::vector<std::string> kMotorLines = {
    "CL-0840,0.110,0.420,0.084,4.2", "CL-0840-S,0.125,0.420,0.084,4.6", "CL-0840-F,0.095,0.380,0.084,3.9",
    "CL-1260,0.180,0.780,0.126,8.8", "CL-1260-F,0.2,0.8,0.126,9",     "CL-2100,0.42,1.65,0.21,17.5",
    "CL-BAD,0.1,x,0.1,4",            "CL-SHORT,0.1,0.2",               "CL-ZERO,0.1,0.2,0.1,0",
};

TEST(Tuning, MotorsFromTheFileWithTheirVariants) {
  TTuningModel model{TMotorList(kMotorLines)};
  // Variants fold into one entry per type, in file order. Damaged lines are still listed; they are
  // refused when they are chosen and calculated.
  EXPECT_EQ(model.MotorTypes(), (std::vector<std::string>{"CL-0840", "CL-1260", "CL-2100", "CL-BAD", "CL-SHORT",
                                                          "CL-ZERO", "Other..."}));
  EXPECT_FALSE(model.MotorEditsEnabled());
  ASSERT_EQ(model.Recalculate(), std::nullopt);
  EXPECT_EQ(model.Variants(), (std::vector<std::string>{"", "S", "F"}));
  EXPECT_TRUE(model.VariantsEnabled());
  EXPECT_EQ(model.Texts.SliderMass, "110");
  EXPECT_EQ(model.Texts.StatorMass, "420");
  EXPECT_EQ(model.Texts.SliderLength, "84");
  EXPECT_EQ(model.Texts.ForceConstant, "4.2");
  // The load is 0 and the slider is the added mass chosen at the start, so the total is the
  // slider's 110 g.
  EXPECT_EQ(model.Texts.TotalMass, "110");

  model.ChooseVariant(2);  // "F"
  ASSERT_EQ(model.Recalculate(), std::nullopt);
  EXPECT_EQ(model.MotorName(), "CL-0840-F");
  EXPECT_EQ(model.Texts.SliderMass, "95");
  // The variant is kept by name, not by position: "F" is third for CL-0840 but second for CL-1260.
  model.ChooseMotorType(1);  // CL-1260 has "F" too: the variant stays
  ASSERT_EQ(model.Recalculate(), std::nullopt);
  EXPECT_EQ(model.Variants(), (std::vector<std::string>{"", "F"}));
  EXPECT_EQ(model.MotorName(), "CL-1260-F");
  // With no "F" to keep, the choice falls back to the plain motor.
  model.ChooseMotorType(2);  // CL-2100 has one line
  ASSERT_EQ(model.Recalculate(), std::nullopt);
  EXPECT_EQ(model.Variants(), std::vector<std::string>{""});
  EXPECT_FALSE(model.VariantsEnabled());
  EXPECT_EQ(model.MotorName(), "CL-2100");
}

TEST(Tuning, DamagedMotorLinesAreRefusedLikeTypedValues) {
  // The numbers are positions in the type list: 3 is CL-BAD, 4 is CL-SHORT, whose missing fields
  // read as empty text, and 5 is CL-ZERO.
  const std::pair<int, const char*> cases[] = {{3, "'x' is not a valid floating point value"},
                                               {4, "'' is not a valid floating point value"},
                                               {5, "Force constant must be positiv!"}};
  for (const auto& [type, message] : cases) {
    TTuningModel model{TMotorList(kMotorLines)};
    model.ChooseMotorType(type);
    const auto fault = model.Recalculate();
    ASSERT_TRUE(fault.has_value()) << message;
    EXPECT_EQ(fault->Message, message);
  }
}

TEST(Tuning, WithoutTheMotorFileOnlyOtherIsOffered) {
  const TMotorList motors = TMotorList::FromProgramDir();
  TTuningModel model(motors);
  EXPECT_EQ(model.MotorTypes(), std::vector<std::string>{"Other..."});
  EXPECT_TRUE(model.MotorEditsEnabled());

  // The file is found whatever the case of its name, and the directory is read again on this
  // second call, so the new file shows up.
  dalu::test::WriteFile("corvak.MDI", "CL-1,0.5,1,0.2,3\r\n");
  EXPECT_EQ(TTuningModel(TMotorList::FromProgramDir()).MotorTypes(), (std::vector<std::string>{"CL-1", "Other..."}));
}

TEST(Tuning, AnActivationResetsWhatIsNotANumber) {
  TTuningModel model{TMotorList()};
  model.Texts.LoadMass = "heavy";
  model.Texts.DryFriction = "";
  model.Texts.FrictionFeedForward = "0.7";
  model.ResetInvalidInputs();
  // An unreadable load resets more than its own edit: the added mass goes to None and the total to
  // 0.
  EXPECT_EQ(model.Texts.LoadMass, "0");
  EXPECT_EQ(model.AddedMass(), TAddedMass::None);
  EXPECT_EQ(model.Texts.TotalMass, "0");
  EXPECT_EQ(model.Texts.DryFriction, "0");
  // The result goes with its input: once friction is reset to 0, the old 0.7 must not stay.
  EXPECT_EQ(model.Texts.FrictionFeedForward, "0");
}

// Four drives: A a stepper, B without a motor kind, C linear, D linear but
// without a name. The tuning parameters of drive C in A (scale 0.001) and
// steps, each stored twice.
std::string DriveRecords() {
  // Like test::Record, but with a second address for the stored copy, so it spells out the whole
  // line. The next argument is the index of the following record.
  const auto twice = [](const char* id, const char* a, const char* b, int type, int unit, const char* flags,
                        const char* low, const char* high, int next, const char* name) {
    return std::string(id) + ",-," + a + "," + b + "," + std::to_string(type) + "," + std::to_string(unit) + "," +
           flags + ",0,0," + low + "," + high + ",1," + std::to_string(next) + "," + name + "\n";
  };
  // Ids step by 0x400 from drive to drive: the motor kind is 0x8000 for A and 0x8800 for C, and
  // 0x8400 for B is left out. Names run from 0xC04A for A to 0xC04C for C; D would need 0xC04D,
  // which is absent.
  return test::Record(0x8000, 0x20, 64, 0, 0x13F, 0, 0xFFFF, 1, "Motor kind A") +
         test::Record(0x8800, 0x22, 64, 0, 0x13F, 0, 0xFFFF, 2, "Motor kind C") +
         test::Record(0x8C00, 0x24, 64, 0, 0x13F, 0, 0xFFFF, 3, "Motor kind D") +
         test::Record(0xC04A, 0, 16, 0, 0x15, 0, 0xFFFF, 4, "Drive A") +
         test::Record(0xC04B, 0, 16, 0, 0x15, 0, 0xFFFF, 5, "Drive B") +
         test::Record(0xC04C, 0, 16, 0, 0x15, 0, 0xFFFF, 6, "Drive C") +
         twice("$8866", "$10", "$4010", 17, 6, "$53F", "$FC18", "$3E8", 7, "Offset C") +
         twice("$8922", "$12", "$4012", 16, 6, "$53F", "0", "$7D0", 8, "Friction C") +
         twice("$8931", "$14", "$4014", 16, 0, "$53F", "0", "$1388", 9, "Acceleration C") +
         twice("$8921", "$16", "$4016", 16, 0, "$50C", "0", "$1388", -1, "Deceleration C");
}

// Fills in the motor kinds once the records are loaded. 0x7000 for C and 0x3000 for D both count
// as linear, while 0x1000 for A is a stepper. The log is cleared last, so it holds just the
// traffic a test causes.
struct DriveController : OpenController {
  explicit DriveController(std::uint16_t writeMask = 0x000A)
      : OpenController(DriveRecords(), "6,0,0,A,0.001\n", "", 0x0005, writeMask) {
    link.Put(0x200020, 0x1000);
    link.Put(0x200022, 0x7000);
    link.Put(0x200024, 0x3000);
    link.SetProgramRunning(true);
    link.ClearLog();
  }
  // Dereferences without a check, so the id has to be one from DriveRecords.
  parameters::TParameter& Parameter(std::uint16_t id) { return *services.Factory()->FindParameter(id); }
};

TEST(Tuning, OnlyLinearDrivesWithANameAreOffered) {
  DriveController c;
  const auto drives = TuningDrives(c.services);
  ASSERT_EQ(drives.size(), 1u);
  // Drives count from 0, so C is 2, and its parameters start at 2 * 0x400 + 0x8000 = 0x8800.
  EXPECT_EQ(drives[0].Drive, 2);
  EXPECT_EQ(drives[0].Name, "Drive C");
  EXPECT_EQ(TuningParameterIds(2), (std::vector<std::uint16_t>{0x8866, 0x8922, 0x8931, 0x8921}));
}

TEST(Tuning, ApplyToDriveCWritesItsFourParametersUnderTheStoreFlag) {
  DriveController c;
  // Starts as the opposite of the expected value, here and in the failing cases, so ApplyTuning
  // has to set it in both outcomes.
  bool written = false;
  // The values are offset, friction, acceleration and deceleration. 100.4 is written as 100.
  EXPECT_EQ(ApplyTuning(c.services, "Drive C", {0.981, 0.5, 100, 100.4}, written), std::nullopt);
  EXPECT_TRUE(written);
  // The flag must be down again afterwards, or later writes would reach the stored copies too.
  EXPECT_FALSE(c.services.StoreFlag());
  // Stored twice: the store flag sends each value to its second address too.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0x200010, 981}, {0x14010, 981}, {0x200012, 500}, {0x14012, 500},
      {0x200014, 100}, {0x14014, 100}, {0x200016, 100}, {0x14016, 100}};
  EXPECT_EQ(c.link.Writes(), expected);
}

TEST(Tuning, ApplyWritesNothingWhenACheckFails) {
  struct Case {
    const char* name;
    std::string drive;
    std::vector<double> values;
    std::uint16_t writeMask;
    std::optional<std::string> message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Limits are compared before rounding: 2.0005 is 2000.5 steps, which would round to the allowed
  // 2000, yet it is refused. NaN counts as too small. The infinite case fails on the fourth value
  // and still writes nothing, so checking has to finish before the first write. Mask 0x02 lacks
  // the bit 0x08 of the default 0x0A. Drive A has a name but no tuning parameters, so its first
  // id, 0x8066, is reported. An unknown or empty drive name gives no message.
  const Case cases[] = {
      {"too small", "Drive C", {-1.5, 0, 0, 0}, 0x0A, "Offset C too small. Min value is -1"},
      {"too big", "Drive C", {0, 2.0005, 0, 0}, 0x0A, "Friction C too big. Max value is 2"},
      {"not a number", "Drive C", {0, 0, nan, 0}, 0x0A, "Acceleration C too small. Min value is 0"},
      {"infinite", "Drive C", {0, 0, 0, INFINITY}, 0x0A, "Deceleration C too big. Max value is 5000"},
      {"no permission", "Drive C", {0, 0, 0, 0}, 0x02, "You don't have permission to change this parameter!"},
      {"absent parameter", "Drive A", {0, 0, 0, 0}, 0x0A, "Parameter $8066 does not exist!"},
      {"not a drive", "Drive E", {0, 0, 0, 0}, 0x0A, std::nullopt},
      {"nothing chosen", "", {0, 0, 0, 0}, 0x0A, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveController controller(c.writeMask);
    bool written = true;
    EXPECT_EQ(ApplyTuning(controller.services, c.drive, c.values, written), c.message);
    EXPECT_FALSE(written);
    // An empty log shows that the values which passed their checks were held back as well.
    EXPECT_TRUE(controller.link.Writes().empty());
    EXPECT_FALSE(controller.services.StoreFlag());
  }
}

TEST(Tuning, WriteScaledRoundsToTheNearestStep) {
  DriveController c;
  // The even neighbour of -12.5 is -12; rounding halves away from zero would give -13.
  WriteScaled(c.Parameter(0x8866), -0.0125);  // -12.5 steps: halves to even
  WriteScaled(c.Parameter(0x8931), 4999.6);
  EXPECT_EQ(c.Parameter(0x8866).GetSigned(), -12);
  EXPECT_EQ(c.Parameter(0x8931).GetWord(), 5000);
  // The negative value reaches the link sign-extended to 32 bits, as 0xFFFFFFF4.
  EXPECT_EQ(c.link.At(0x200010), static_cast<std::uint32_t>(-12));
}

}  // namespace
}  // namespace dalu::tools
