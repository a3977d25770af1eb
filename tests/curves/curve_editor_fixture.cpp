/*
 * Connects the editor under test to a queue of prepared answers. The constructor installs the
 * value dialog, Open binds the editor to the curve, and Type plays a user's entry. A test that
 * changes the curve directly calls Open again to refresh the controls.
 */
#include "tests/curves/curve_editor_fixture.h"

namespace dalu::curves::test {

CurveEditorTest::CurveEditorTest() {
  editor.AskValue = [this](const TValueRequest& request) -> std::optional<int> {
    // Recorded before the queue is looked at, so requests and countsAsked keep matching indexes
    // even when an unexpected dialog is cancelled.
    requests.push_back(request);
    countsAsked.push_back(curve.GetCount());
    if (values_.empty()) {
      ADD_FAILURE() << "unexpected value dialog: " << request.text;
      return std::nullopt;
    }
    const std::optional<int> value = values_.front();
    values_.pop_front();
    return value;
  };
}

void CurveEditorTest::Open() {
  editor.Init(curve, nullptr);
  editor.UpdateControls();
}

bool CurveEditorTest::Type(TEditControl field, const std::string& text) {
  editor.SetText(field, text);
  return editor.ExitField(field);
}

std::vector<std::int32_t> CurveEditorTest::Points() const {
  std::vector<std::int32_t> points;
  for (int i = 0; i < curve.GetCount(); ++i) points.push_back(curve.GetPoint(i));
  return points;
}

void CurveEditorTest::SetPoints(const std::vector<std::int32_t>& points) {
  curve.ClearPoints();
  for (std::int32_t point : points) curve.AppendPoint(point);
}

}  // namespace dalu::curves::test
