/*
 * Drives the real curve window through Qt: rows are selected on the list widgets, buttons and keys
 * go in with QTest, and the outcome is read back from the widgets and from the form's model. A
 * test fills the model directly through Window, then calls UpdateCurveButtons and shows the form
 * before it works with the lists. The device link is a fake, so no controller takes part.
 */
#include "curves/curve_form.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "curves/curve_windows.h"
#include "curves/drive_types.h"
#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "shell/window_registry.h"
#include "tests/parameters/fake_device_link.h"
#include "tests/support/screenshot.h"

namespace dalu::curves {
namespace {

using B = TInspectorButton;

struct Window {
  // The registry is local because it is needed just to create the form by its class name. The port
  // is opened first, so the form is built on services that already have one.
  Window() {
    services.SetPortOpen(1);
    shell::TWindowRegistry registry;
    RegisterCurveWindows(registry);
    form = static_cast<TMdiCurveForm*>(registry.Create("TMdiCurveForm", nullptr, {&services, nullptr, nullptr}));
  }
  // QPointer turns null when Qt has already destroyed the form, so close is not called on a dead
  // widget.
  ~Window() {
    if (form) form->close();
  }
  void AddCurve(const std::string& name, int points, int motor) {
    auto curve = TCurves::NewCurve();
    curve->ClearPoints();
    for (int i = 0; i < points; ++i) curve->AppendPoint(i);
    curve->SetName(name);
    curve->SetMotorType(motor);
    form->Model().Curves().AddToCurveList(std::move(curve));
  }

  // The link stands before the services because they are built on a reference to it.
  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services{link};
  QPointer<TMdiCurveForm> form;
};

TEST(CurveForm, ShowsBothListsAndMovesWithTheButtonsAndKeys) {
  Window window;
  ASSERT_NE(window.form, nullptr);
  window.AddCurve("Sine move", 200, MotorCorvak);
  window.AddCurve("Lift", 1000, MotorStepper);
  window.AddCurve("Press", 50, MotorMagnet);
  window.form->Model().UpdateCurveButtons();
  window.form->show();
  window.form->Model().ListMouseDown(TInspectorList::Curves);
  QListWidget* curves = window.form->CurveBox();
  ASSERT_EQ(curves->count(), 3);
  EXPECT_EQ(window.form->windowTitle(), "Curve-Inspector");
  EXPECT_EQ(window.form->StatusMemo()->toPlainText(), "Ready");

  curves->item(1)->setSelected(true);
  EXPECT_TRUE(window.form->ButtonOf(B::MoveRight)->isEnabled());
  EXPECT_TRUE(window.form->ButtonOf(B::Edit)->isEnabled());
  // The move leaves no row selected, which disables the button again.
  QTest::mouseClick(window.form->ButtonOf(B::MoveRight), Qt::LeftButton);
  EXPECT_EQ(window.form->SaveBox()->count(), 1);
  EXPECT_EQ(curves->count(), 2);
  EXPECT_FALSE(window.form->ButtonOf(B::MoveRight)->isEnabled());

  // The list now holds "Sine move" and "Press", so row 1 is "Press" and Ctrl+Up brings it to the
  // front. The click goes to the viewport because that is where Qt item views take mouse events.
  QTest::mouseClick(curves->viewport(), Qt::LeftButton, {}, curves->visualItemRect(curves->item(1)).center());
  QTest::keyClick(curves, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(window.form->Model().Curves().CurveList()[0]->GetName(), "Press");
  EXPECT_TRUE(curves->item(0)->isSelected());

  window.form->SaveBox()->item(0)->setSelected(true);
  EXPECT_TRUE(window.form->ButtonOf(B::MoveLeft)->isEnabled());
  test::SaveScreenshot(*window.form, "curve_inspector");
}

TEST(CurveForm, DeleteKeyAsksAndDeletes) {
  forms::ScriptedPrompts prompts;
  Window window;
  window.AddCurve("A", 10, MotorCorvak);
  window.form->Model().UpdateCurveButtons();
  window.form->show();
  window.form->Model().ListMouseDown(TInspectorList::Curves);
  window.form->CurveBox()->item(0)->setSelected(true);
  // The answer is queued before the key press, since the question comes up inside keyClick.
  prompts.Answer(forms::Button::Yes);
  QTest::keyClick(window.form->CurveBox(), Qt::Key_Delete);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Delete curves?"}));
  EXPECT_EQ(window.form->CurveBox()->count(), 0);
}

}  // namespace
}  // namespace dalu::curves
