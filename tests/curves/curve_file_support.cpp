/*
 * Helpers for tests that handle curves and tables as text. CorvakCurve and Lines build the input,
 * and the two Expect functions compare objects value by value, reporting differences at the place
 * where they occur.
 */
#include "tests/curves/curve_file_support.h"

#include <gtest/gtest.h>

namespace dalu::curves::test {

// Each line, the last one included, ends with CR LF; an empty list gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The point lines are appended unchanged after the three header lines, so a test can also pass
// malformed ones. Line ends are left to Lines.
std::vector<std::string> CorvakCurve(const std::string& name,
                                     const std::vector<std::string>& points) {
  std::vector<std::string> lines{"$CURVE," + name, "$TYPE,Corvak", "$TIME,100"};
  lines.insert(lines.end(), points.begin(), points.end());
  return lines;
}

// Numbers are compared exactly, without tolerance. IsValid and IsChanged are not compared.
void ExpectSameCurve(const TCurve& a, const TCurve& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.GetMotorType(), b.GetMotorType());
  EXPECT_EQ(a.Time(), b.Time());
  EXPECT_EQ(a.WizardType(), b.WizardType());
  EXPECT_EQ(a.StartPosition(), b.StartPosition());
  EXPECT_EQ(a.StopPosition(), b.StopPosition());
  EXPECT_EQ(a.Speed(), b.Speed());
  EXPECT_EQ(a.StartAcc(), b.StartAcc());
  EXPECT_EQ(a.StopAcc(), b.StopAcc());
  EXPECT_EQ(a.StartAccLimit(), b.StartAccLimit());
  EXPECT_EQ(a.StopAccLimit(), b.StopAccLimit());
  // A different count ends this function here, before the loop could read past the shorter curve;
  // the calling test goes on.
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (int i = 0; i < a.GetCount(); ++i) EXPECT_EQ(a.GetPoint(i), b.GetPoint(i)) << "point " << i;
}

void ExpectSameTable(const TMulti& a, const TMulti& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.Version(), b.Version());
  EXPECT_EQ(a.InputCount(), b.InputCount());
  EXPECT_EQ(a.InputMask(), b.InputMask());
  EXPECT_EQ(a.TriggerMask(), b.TriggerMask());
  for (int i = 0; i < a.InputCount(); ++i) EXPECT_EQ(a.GetInput(i), b.GetInput(i)) << "input " << i;
  EXPECT_EQ(a.Headers(), b.Headers());
  // Both dimensions must agree before cells are read, as the loops take their bounds from a alone.
  ASSERT_EQ(a.ColumnCount(), b.ColumnCount());
  ASSERT_EQ(a.StateCount(), b.StateCount());
  for (int state = 0; state < a.StateCount(); ++state) {
    for (int col = 0; col < a.ColumnCount(); ++col) {
      EXPECT_EQ(a.GetCell(col, state), b.GetCell(col, state)) << "cell " << col << "," << state;
    }
  }
}

}  // namespace dalu::curves::test
