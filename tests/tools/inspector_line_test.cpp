// How the inspector shows raw values and which values it takes back.

#include "tools/inspector_line.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dalu::tools {
namespace {

TEST(FormatValue, ShowsThreeDecimalsAndRoundsTheRangeEndsInwards) {
  struct Case {
    double scale;
    double value;
    std::int32_t minimum;
    std::int32_t maximum;
    double shown;
  };
  const Case cases[] = {
      {0.1, 123, 0, 1000, 12.3},              // exact
      {0.001, 65535, 0, 65535, 65.535},       // exact at the maximum
      {0.01, -256, -256, 256, -2.56},         // signed, exact at the minimum
      {0.0001, 1, 1, 100, 0.001},             // 0.0001 at the minimum: up to 0.001
      {0.0001, 100, 1, 100, 0.01},            // exact at the maximum
      {0.0004, 5, 0, 5, 0.002},               // 0.002 at the maximum: down, not up to 0.002
      {0.0003, 7, 7, 9, 0.003},               // 0.0021 at the minimum: up to 0.003
      {0.0003, 9, 7, 9, 0.002},               // 0.0027 at the maximum: down to 0.002
      {0.0003, 8, 7, 9, 0.002},               // 0.0024 inside: plainly rounded
      {0.00015, -7, -7, 7, -0.001},           // -0.00105 at the minimum: up to -0.001
      {0.00015, 7, -7, 7, 0.001},             // 0.00105 at the maximum: down to 0.001
      {1.0 / 3, 1, 0, 2, 0.333},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(FormatValue(c.scale, c.value, c.minimum, c.maximum), c.shown)
        << c.scale << " x " << c.value << " in " << c.minimum << ".." << c.maximum;
  }
}

TEST(InwardLimit, IsWhatTheListShowsAtTheRangeEnds) {
  struct Case {
    double scale;
    std::int32_t minimum;
    std::int32_t maximum;
  };
  const Case cases[] = {{0.0003, 7, 9}, {0.00015, -7, 7}, {0.1, -50, 50}, {1.0 / 3, 1, 2}, {0.001, 0, 65535}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(InwardLimit(c.scale, c.minimum, false), FormatValue(c.scale, c.minimum, c.minimum, c.maximum));
    EXPECT_DOUBLE_EQ(InwardLimit(c.scale, c.maximum, true), FormatValue(c.scale, c.maximum, c.minimum, c.maximum));
    // Inwards: the shown limits lie within the range they stand for.
    EXPECT_GE(InwardLimit(c.scale, c.minimum, false), c.minimum * c.scale);
    EXPECT_LE(InwardLimit(c.scale, c.maximum, true), c.maximum * c.scale);
  }
}

}  // namespace
}  // namespace dalu::tools
