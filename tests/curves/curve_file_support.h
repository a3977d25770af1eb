#pragma once

#include <string>
#include <vector>

#include "curves/curve.h"
#include "curves/multi.h"

namespace dalu::curves::test {

// Lines joined with CR LF, each line ended.
std::string Lines(const std::vector<std::string>& lines);

// A curve section as the writer puts it out, and the points after it.
std::vector<std::string> CorvakCurve(const std::string& name,
                                     const std::vector<std::string>& points);

// Field-by-field comparisons that name the first difference.
void ExpectSameCurve(const TCurve& a, const TCurve& b);
void ExpectSameTable(const TMulti& a, const TMulti& b);

}  // namespace dalu::curves::test
