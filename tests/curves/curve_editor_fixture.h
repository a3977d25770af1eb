#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "curves/curve.h"
#include "curves/curve_editor.h"
#include "platform/forms/scripted_prompts.h"

namespace dalu::curves::test {

// An editor bound to a curve of the test's, with scripted prompts and a
// value dialog that answers queued numbers (nothing: Cancel) and records
// what it was asked and how many points the curve held then.
class CurveEditorTest : public ::testing::Test {
protected:
  CurveEditorTest();

  void Open();
  void AnswerValue(std::optional<int> value) { values_.push_back(value); }
  // Types the text into the field and leaves it.
  bool Type(TEditControl field, const std::string& text);
  std::vector<std::int32_t> Points() const;
  void SetPoints(const std::vector<std::int32_t>& points);

  forms::ScriptedPrompts prompts;
  TCurve curve;
  TCurveEditor editor;
  std::vector<TValueRequest> requests;
  std::vector<int> countsAsked;  // the curve's point count at each request

private:
  std::deque<std::optional<int>> values_;
};

}  // namespace dalu::curves::test
