// The "Tuning Tool" form over the motor file shipped with the program and a
// controller whose drive C is a linear motor.

#include "tools/tuning_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/tools/controller_fixture.h"

namespace dalu::tools {
namespace {

std::string Text(const QLineEdit& edit) { return edit.text().toStdString(); }

// A controller with one drive that can be tuned. The Record arguments run: id, address, type,
// unit, flags, low limit, high limit, index of the next record (-1 ends the chain) and name. Unit
// 6 is ampere in steps of 0.001, so the offset's limits 0xFC18 (-1000) and 0x3E8 (1000) mean -1 to
// 1 A.
struct DriveCController : test::OpenController {
  DriveCController()
      : OpenController(test::Record(0x8800, 0x20, 64, 0, 0x13F, 0, 0xFFFF, 1, "Motor kind C") +
                           test::Record(0xC04C, 0, 16, 0, 0x15, 0, 0xFFFF, 2, "Drive C") +
                           test::Record(0x8866, 0x10, 17, 6, 0x13F, 0xFC18, 0x3E8, 3, "Offset C") +
                           test::Record(0x8922, 0x12, 16, 6, 0x13F, 0, 0x7D0, 4, "Friction C") +
                           test::Record(0x8931, 0x14, 16, 0, 0x13F, 0, 0x1388, 5, "Acceleration C") +
                           test::Record(0x8921, 0x16, 16, 0, 0x13F, 0, 0x1388, -1, "Deceleration C"),
                       "6,0,0,A,0.001\n") {
    // The motor kind record at 0x20 is read from 0x200020; 0x3000 there makes drive C linear.
    link.Put(0x200020, 0x3000);
  }
};

TEST(TuningForm, StartsWithTheShippedMotorsAndWritesDriveC) {
  // The motor file has to be in the program directory before the form is built, as the constructor
  // is given no list and takes the motors from there.
  std::filesystem::copy_file(dalu::test::BinDir() / "Corvak.mdi", dalu::test::ProgramDir() / "Corvak.mdi");
  forms::ScriptedPrompts prompts;
  DriveCController controller;
  TSetFFForm form(nullptr);
  EXPECT_EQ(form.windowTitle().toStdString(), "Tuning Tool");
  EXPECT_EQ(form.size(), QSize(435, 489));
  ASSERT_GT(form.MotTypeCbo().count(), 1);
  EXPECT_EQ(form.MotTypeCbo().itemText(form.MotTypeCbo().count() - 1).toStdString(), "Other...");
  EXPECT_EQ(form.AddMotPartMassCbo().currentText().toStdString(), "Slider Mass");
  EXPECT_FALSE(form.Edit("SdMassEdt").isEnabled());
  EXPECT_FALSE(form.Edit("SdLengthEdt").isEnabled());
  EXPECT_EQ(Text(form.Edit("TotMassEdt")), Text(form.Edit("SdMassEdt"))) << "load 0 plus the slider";

  // Other...: typed motor data, 1000 g moved upwards at 10 N/A.
  form.MotTypeCbo().setCurrentIndex(form.MotTypeCbo().count() - 1);
  EXPECT_TRUE(form.Edit("ForceEdt").isEnabled());
  EXPECT_EQ(Text(form.Edit("SdLengthEdt")), "-");
  form.Edit("ForceEdt").setText("10");
  form.Edit("MassEdt").setText("1000");
  // The third choice adds neither slider nor stator, so the total stays at the typed 1000 g.
  form.AddMotPartMassCbo().setCurrentIndex(2);
  form.AngleButton(1).click();
  EXPECT_EQ(Text(form.Edit("AngleEdt")), "90");
  // 1 kg * 9.81 / 10 N/A = 0.981 A. The acceleration value is grams over force constant, 1000 / 10
  // = 100.
  EXPECT_EQ(Text(form.Edit("IOffEdt")), "0.981");
  EXPECT_EQ(Text(form.Edit("AccEdt")), "100");
  form.Edit("FrictionValueEdt").setText("5");
  // setText does not emit the signals of a finished edit, so a real Return key commits the value:
  // 5 N / 10 N/A = 0.5 A.
  QTest::keyClick(&form.Edit("FrictionValueEdt"), Qt::Key_Return);
  EXPECT_EQ(Text(form.Edit("FrictionEdt")), "0.5");

  int refreshed = 0;
  form.SetDeviceServices(&controller.services);
  form.SetRefreshCallback([&] { ++refreshed; });
  form.show();
  QApplication::processEvents();
  ASSERT_EQ(form.DriveCbo().count(), 1);
  EXPECT_EQ(form.DriveCbo().currentText().toStdString(), "Drive C");
  dalu::test::SaveScreenshot(form, "tuning_tool");
  // Drops the traffic from filling the drive list, so the log holds what Apply writes.
  controller.link.ClearLog();
  form.ApplyBtn().click();
  // The values go out in steps: 0.981 / 0.001 = 981 and 0.5 / 0.001 = 500. Acceleration and
  // deceleration have no scale and are written as 100.
  EXPECT_EQ(controller.link.Writes(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                          {0x200010, 981}, {0x200012, 500}, {0x200014, 100}, {0x200016, 100}}));
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(form.ApplyBtn().isEnabled());
  EXPECT_TRUE(prompts.Events().empty());

  // The inspector closes: the form lets go of its controller.
  form.ForgetDeviceServices(&controller.services);
  EXPECT_EQ(form.DeviceServices(), nullptr);
  EXPECT_FALSE(form.isVisible());
  // Without a controller the click must do nothing; a refresh would raise the count to 2.
  form.ApplyBtn().click();
  EXPECT_EQ(refreshed, 1);
}

TEST(TuningForm, ABadNumberIsShownAndItsEditGetsTheFocus) {
  forms::ScriptedPrompts prompts;
  TSetFFForm form(nullptr, TMotorList());
  form.show();
  form.Edit("MassEdt").setText("-5");
  // Queued first, because Recalculate shows its message before it returns.
  prompts.Answer(forms::Button::Ok);
  form.Recalculate();
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: Mass cannot be negativ! [OK]"}));
  EXPECT_EQ(Text(form.Edit("IOffEdt")), "0") << "the results keep their texts";
  // The bad text is selected whole, so typing replaces it.
  EXPECT_EQ(form.Edit("MassEdt").selectedText().toStdString(), "-5");
}

}  // namespace
}  // namespace dalu::tools
