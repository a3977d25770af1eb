/*
 * Pins the drive type lookups: names, limits, scales and units by code, and the way back from name
 * to code. One parameterized test runs every lookup against a full row for each of the four drive
 * types. The other tests cover what lies outside those rows: unknown codes, raw codes that are
 * mapped to a known type, and the numbered wizard names. Unknown input is answered in different
 * ways, by an exception, by -1, by 0 or by "xxx", depending on the function.
 */
#include "curves/drive_types.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

namespace dalu::curves {
namespace {

struct TypeRow {
  int code;
  const char* name;
  double minLength, maxLength, minSpeed, maxSpeed, minAcc, maxAcc, scale;
  const char *lengthUnit, *speedUnit, *accUnit, *editTitle;
};

class DriveTypeTable : public testing::TestWithParam<TypeRow> {};

// The numbers are compared exactly, without tolerance, so a limit that is rounded or recomputed
// differently in the table fails here.
TEST_P(DriveTypeTable, AnswersItsRow) {
  const TypeRow& row = GetParam();
  EXPECT_EQ(GetMotTypStr(row.code), row.name);
  EXPECT_EQ(GetMotTypCode(row.name), row.code);
  EXPECT_EQ(GetMinLength(row.code), row.minLength);
  EXPECT_EQ(GetMaxLength(row.code), row.maxLength);
  EXPECT_EQ(GetMinSpeed(row.code), row.minSpeed);
  EXPECT_EQ(GetMaxSpeed(row.code), row.maxSpeed);
  EXPECT_EQ(GetMinAcc(row.code), row.minAcc);
  EXPECT_EQ(GetMaxAcc(row.code), row.maxAcc);
  EXPECT_EQ(GetLengthScale(row.code), row.scale);
  EXPECT_EQ(GetLengthUnit(row.code), row.lengthUnit);
  EXPECT_EQ(GetSpeedUnit(row.code), row.speedUnit);
  EXPECT_EQ(GetAccUnit(row.code), row.accUnit);
  EXPECT_EQ(GetEditTitle(row.code), row.editTitle);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriveTypeTable,
    testing::Values(TypeRow{0x1000, "Stepper", -4032, 4032, 0.229, 937.5, 47.688, 73247.5, 0.125,
                            "[Steps]", "[Steps/s]", "[Steps/s^2]", "Position [Steps]"},
                    TypeRow{0x2000, "Magnet", -5.967, 5.967, 1, 1e10, 1, 1e10, 0.0234375, "[A]",
                            "[A/s]", "[A/s^2]", "Current [A]"},
                    TypeRow{0x3000, "Corvak", -629.959, 629.959, 0.002, 73.6, 0.239, 5859.2,
                            0.01953, "[mm]", "[m/s]", "[m/s^2]", "Position [mm]"},
                    TypeRow{0x5000, "VoiceCoil", 0, 100, 3.907, 39062.5, 12.207, 183105, 0.1,
                            "[%FS]", "[%FS/s]", "[FS/s^2]", "Position [%FS]"}),
    [](const testing::TestParamInfo<TypeRow>& info) { return std::string(info.param.name); });

// Gives the exception's message, or "no error" when the call returns, so a missing exception fails
// the comparison with a readable text. Exceptions of other types pass through to the test
// framework.
std::string ErrorOf(auto call) {
  try {
    call();
  } catch (const rtl::Exception& error) {
    return error.what();
  }
  return "no error";
}

TEST(DriveTypes, UnknownCodesNameTheFunction) {
  EXPECT_EQ(ErrorOf([] { GetMinLength(0); }), "GetMinLength: Unknown drive type.");
  EXPECT_EQ(ErrorOf([] { GetLengthScale(0); }), "GetLengthScale: Unknown drive type.");
  EXPECT_EQ(ErrorOf([] { GetAccUnit(0x4000); }), "GetAccUnit: Unknown drive type.");
  EXPECT_EQ(ErrorOf([] { GetEditTitle(-1); }), "GetEditTitle: Unknown drive type.");
  // Uses 0x3001 rather than 0, because 0 has a name here although the limits and scales refuse it.
  EXPECT_EQ(ErrorOf([] { GetMotTypStr(0x3001); }), "GetMotTypStr: Unknown drive type.");
}

// The way back is not symmetric: 0 gives "General", but "General" gives -1. Names must match
// exactly, including case and trailing blanks.
TEST(DriveTypes, GeneralHasANameButNoCode) {
  EXPECT_EQ(GetMotTypStr(0), "General");
  EXPECT_EQ(GetMotTypCode("General"), -1);
  EXPECT_EQ(GetMotTypCode("corvak"), -1);
  EXPECT_EQ(GetMotTypCode("Corvak "), -1);
}

// 0x100, 0x101, 0x200 and 0x300 become 0x3000, the four known codes stay as they are, and the rest
// become 0. Near misses such as 0x3001 are not rounded to a neighbour.
TEST(DriveTypes, NormalizeMotorType) {
  const std::pair<std::uint16_t, int> cases[] = {
      {0x100, 0x3000},  {0x101, 0x3000},  {0x200, 0x3000},  {0x300, 0x3000},
      {0x3000, 0x3000}, {0x1000, 0x1000}, {0x2000, 0x2000}, {0x5000, 0x5000},
      {0, 0},           {0x3001, 0},      {0x4000, 0},      {0xFFFF, 0}};
  for (const auto& [raw, type] : cases) EXPECT_EQ(NormalizeMotorType(raw), type) << raw;
}

// Numbers count from 1, hence names[number - 1]. The placeholder "xxx" is an answer for bad
// numbers, not a name that can be looked up.
TEST(DriveTypes, WizardNamesAndNumbers) {
  const char* names[] = {"Manual", "Sine", "Point To Point", "Minimal Jerk", "Limited Jerk"};
  for (int number = 1; number <= 5; ++number) {
    EXPECT_EQ(GetWizardTypeName(number), names[number - 1]);
    EXPECT_EQ(GetWizardTypeCode(names[number - 1]), number);
  }
  EXPECT_EQ(GetWizardTypeName(0), "xxx");
  EXPECT_EQ(GetWizardTypeName(6), "xxx");
  EXPECT_EQ(GetWizardTypeCode("sine"), -1);
  EXPECT_EQ(GetWizardTypeCode("xxx"), -1);
}

}  // namespace
}  // namespace dalu::curves
